// Where a logo's bytes come from: which addresses are fetched at all, and local files read
// within the limits (a FIFO or a device in a logo's place is refused at once).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "../skin/support/SkinFixtures.h"
#include "app/stations/LogoSource.h"
#include "os/FileAddress.h"

namespace {

// Each case pairs an address with whether it is fetched. For fetched local addresses it also gives
// the plain path LocalLogoPath must return; for web addresses that path is empty.
TEST(LogoAddresses, OnlyWebAddressesAndLocalFilesAreFetched) {
    struct Case {
        std::string Address;
        bool Fetched;
        std::string LocalPath;
    };
    // A file address is refused when it names another host, has a cut-short escape such as %2, or
    // holds an escaped NUL. Also refused: a path with no leading slash, a scheme other than http,
    // https and file, an address holding CR LF, an empty one, and one over 5000 bytes long.
    const std::vector<Case> cases = {
        {"http://example.org/a.png", true, ""},
        {"https://example.org/a.png?size=large", true, ""},
        {"/usr/share/logos/a.png", true, "/usr/share/logos/a.png"},
        {"file:///home/me/My%20Logos/%C4%8CT1.png", true, "/home/me/My Logos/\xC4\x8CT1.png"},
        {"file://localhost/srv/a.png", true, "/srv/a.png"},
        {"file://otherhost/srv/a.png", false, ""},
        {"file:///srv/broken%2", false, ""},
        {"file:///srv/nul%00.png", false, ""},
        {"logos/a.png", false, ""},
        {"ftp://example.org/a.png", false, ""},
        {"data:image/png;base64,iVBORw0KGgo=", false, ""},
        {"http://example.org/a.png\r\nX-Injected: 1", false, ""},
        {"", false, ""},
        {"http://example.org/" + std::string(5000, 'a'), false, ""},
    };
    for (const Case& c : cases) {
        // The trace is cut to 60 characters so the 5000-byte case does not flood the failure
        // output.
        SCOPED_TRACE(c.Address.substr(0, 60));
        EXPECT_EQ(app::IsFetchableLogoAddress(c.Address), c.Fetched);
        // LocalLogoPath is checked only for fetched addresses; the test sets no result for refused
        // ones.
        if (c.Fetched) {
            EXPECT_EQ(app::LocalLogoPath(c.Address), c.LocalPath);
        }
    }
}

TEST(LogoSource, ReadsLocalFilesWithinTheLimit) {
    skintest::TempFolder folder;
    folder.Write("a logo.png", skintest::Bytes(100, 7));
    folder.Write("large.png", skintest::Bytes(2000, 7));
    // A FIFO with no writer would block an open or a read, so the timing check at the end catches
    // a fetch that waits on it.
    ASSERT_EQ(::mkfifo((folder.Path() / "fifo.png").c_str(), 0600), 0);
    app::LogoFetchLimits limits;
    // The limit of 1000 falls between the two files: the 100-byte one fits and the 2000-byte one
    // is over.
    limits.MaxBytes = 1000;

    const std::string plain = folder.Prefix() + "a logo.png";
    // The same file is given both as a plain path and as the file address built from it; either
    // form must yield all 100 bytes.
    for (const std::string& address : {plain, os::FileAddress(plain)}) {
        const app::LogoBytes read = app::FetchLogoBytes(address, folder.Prefix(), limits, nullptr);
        EXPECT_TRUE(read.Ok) << address << ": " << read.Error;
        EXPECT_EQ(read.Bytes.size(), 100u);
    }
    // All three refusals together must take under a second, so none of them may block on the FIFO.
    const auto before = std::chrono::steady_clock::now();
    for (const char* name : {"large.png", "fifo.png", "missing.png"}) {
        const app::LogoBytes read =
            app::FetchLogoBytes(folder.Prefix() + name, folder.Prefix(), limits, nullptr);
        EXPECT_FALSE(read.Ok) << name;
        EXPECT_FALSE(read.Error.empty()) << name;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
}

}  // namespace
