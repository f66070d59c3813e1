// Downloads into a file against a real HTTP server on the loopback interface.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "os/HttpDownload.h"
#include "support/FileSizeLimit.h"
#include "support/HttpTestServer.h"

namespace {

namespace fs = std::filesystem;
using testsupport::HttpTestServer;

class HttpDownloadTest : public ::testing::Test {
protected:
    fs::path dir;
    HttpTestServer server;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "telvaro-http-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string Target() const { return (dir / "tvstations.txt").string(); }
    void WriteTarget(const std::string& bytes) {
        std::ofstream(Target(), std::ios::binary) << bytes;
    }
    std::string ReadTarget() const {
        std::ifstream in(Target(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // Everything in the directory: a failed or finished download leaves no temporary file.
    std::size_t FilesInDir() const {
        return std::size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }
};

TEST_F(HttpDownloadTest, AWholeBodyReplacesTheFileByteForByte) {
    static constexpr char bytes[] = "Nova\r\nrtsp://x\r\nlogo\r\n\0binary\xff";
    const std::string body(bytes, sizeof bytes - 1);  // with the NUL inside
    server.Serve("/files/tvstations.txt", body);
    WriteTarget("old content that is longer than the new one, so nothing of it may remain");

    os::DownloadResult result =
        os::DownloadToFile(server.Address("/files/tvstations.txt"), Target());

    EXPECT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(result.Error, "");
    EXPECT_EQ(ReadTarget(), body);
    EXPECT_EQ(FilesInDir(), 1u);
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"/files/tvstations.txt"});
}

TEST_F(HttpDownloadTest, MakesTheFileWhenThereIsNoneAndTakesAnEmptyBody) {
    server.Serve("/empty.txt", "");
    ASSERT_TRUE(os::DownloadToFile(server.Address("/empty.txt"), Target()).Ok);
    EXPECT_TRUE(fs::is_regular_file(Target()));
    EXPECT_EQ(ReadTarget(), "");
    EXPECT_EQ(fs::status(Target()).permissions() & fs::perms::owner_read, fs::perms::owner_read);
}

TEST_F(HttpDownloadTest, EveryFailureLeavesTheOldFileAsItWas) {
    const std::string body(4000, 'x');
    struct Case {
        const char* Name;
        HttpTestServer::Route Route;
        bool Refused = false;
    } cases[] = {
        {"not found", {404, "<html>Not Found</html>"}},
        {"server error", {500, "oops"}},
        {"truncated body", {200, body, HttpTestServer::Mode::Truncate}},
        {"truncated error page", {404, body, HttpTestServer::Mode::Truncate}},
        {"never answers", {200, body, HttpTestServer::Mode::Hang}},
        {"connection refused", {}, true},
    };
    const os::HttpTimeouts shortTimeouts{1000, 500};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteTarget("the old list\r\n");
        server.Set("/files/tvstations.txt", c.Route);
        std::string address =
            c.Refused ? "http://127.0.0.1:" + std::to_string(HttpTestServer::UnusedPort()) +
                            "/files/tvstations.txt"
                      : server.Address("/files/tvstations.txt");

        auto start = std::chrono::steady_clock::now();
        os::DownloadResult result = os::DownloadToFile(address, Target(), shortTimeouts);
        auto took = std::chrono::steady_clock::now() - start;

        EXPECT_FALSE(result.Ok);
        EXPECT_NE(result.Error, "");
        EXPECT_EQ(ReadTarget(), "the old list\r\n");
        EXPECT_EQ(FilesInDir(), 1u);
        // A server that never answers holds the caller only until the overall timeout.
        EXPECT_LT(took, std::chrono::seconds(10));
    }
}

// The disk fills up half-way through the body: the download fails with the file's name and
// the reason, and the old file stays as it was.
TEST_F(HttpDownloadTest, AFullDiskFailsTheDownloadAndKeepsTheOldFile) {
    server.Serve("/files/tvstations.txt", std::string(64 * 1024, 'x'));
    WriteTarget("the old list\r\n");
    os::DownloadResult result;
    {
        testsupport::FileSizeLimit full(1024);
        result = os::DownloadToFile(server.Address("/files/tvstations.txt"), Target());
    }
    EXPECT_FALSE(result.Ok);
    EXPECT_NE(result.Error.find(Target()), std::string::npos) << result.Error;
    EXPECT_NE(result.Error.find(std::strerror(EFBIG)), std::string::npos) << result.Error;
    EXPECT_EQ(ReadTarget(), "the old list\r\n");
    EXPECT_EQ(FilesInDir(), 1u);
}

// A transfer another thread gives up (the window closes) ends at once, even while the server
// is silent half-way through the body, and leaves the old file; a cancelled object fails every
// later download before it starts. The same object also lets a whole download through.
TEST_F(HttpDownloadTest, ACancelEndsAStalledTransferAtOnceAndKeepsTheOldFile) {
    const std::string body(64 * 1024, 'x');
    server.Set("/files/stalls.txt", {200, body, HttpTestServer::Mode::Stall});
    server.Serve("/files/whole.txt", "whole\r\n");
    os::DownloadCancel cancel;
    ASSERT_TRUE(os::DownloadToFile(server.Address("/files/whole.txt"), Target(), {}, &cancel).Ok);
    EXPECT_EQ(ReadTarget(), "whole\r\n");

    WriteTarget("the old list\r\n");
    os::DownloadResult result;
    std::thread transfer([&] {
        result = os::DownloadToFile(server.Address("/files/stalls.txt"), Target(),
                                    os::HttpTimeouts{5000, 60000}, &cancel);
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.Requests().size() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // half the body has come
    auto cancelled = std::chrono::steady_clock::now();
    cancel.Cancel();
    transfer.join();
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::milliseconds(500));
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(ReadTarget(), "the old list\r\n");
    EXPECT_EQ(FilesInDir(), 1u);

    EXPECT_FALSE(os::DownloadToFile(server.Address("/files/whole.txt"), Target(), {}, &cancel).Ok);
    EXPECT_EQ(server.Requests().size(), 2u) << "a cancelled object starts nothing";
}

// A body may be as long as the limit and no longer, whether the server announces its length
// (refused before the body is read) or not (stopped as it passes the limit, however much more
// the server would send); a body over the limit leaves the old file.
TEST_F(HttpDownloadTest, ABodyOverTheLimitFailsAndKeepsTheOldFile) {
    constexpr std::int64_t limit = 1000;
    using Mode = HttpTestServer::Mode;
    struct Case {
        const char* Name;
        std::size_t Size;
        Mode How;
        bool Ok;
    } cases[] = {
        {"announced, at the limit", limit, Mode::Serve, true},
        {"announced, one byte over", limit + 1, Mode::Serve, false},
        {"unannounced, at the limit", limit, Mode::NoLength, true},
        {"unannounced, one byte over", limit + 1, Mode::NoLength, false},
        {"unannounced, far over", 8 * 1024 * 1024, Mode::NoLength, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteTarget("the old list\r\n");
        const std::string body(c.Size, 'x');
        server.Set("/files/tvstations.txt", {200, body, c.How});
        os::DownloadResult result = os::DownloadToFile(server.Address("/files/tvstations.txt"),
                                                       Target(), {}, nullptr, limit);
        EXPECT_EQ(result.Ok, c.Ok) << result.Error;
        EXPECT_EQ(ReadTarget(), c.Ok ? body : "the old list\r\n");
        if (!c.Ok) {
            EXPECT_NE(result.Error.find("limit"), std::string::npos) << result.Error;
        }
        EXPECT_EQ(FilesInDir(), 1u);
    }
}

// Without a limit of its own a download may bring 64 MB: a list of that size still comes, one
// byte more does not.
TEST_F(HttpDownloadTest, TheDefaultLimitIsSixtyFourMegabytes) {
    ASSERT_EQ(os::DefaultMaxDownloadBytes, 64 * 1024 * 1024);
    server.Set("/files/tvstations.txt",
               {200, std::string(std::size_t(os::DefaultMaxDownloadBytes) + 1, 'x'),
                HttpTestServer::Mode::NoLength});
    WriteTarget("the old list\r\n");
    EXPECT_FALSE(os::DownloadToFile(server.Address("/files/tvstations.txt"), Target()).Ok);
    EXPECT_EQ(ReadTarget(), "the old list\r\n");
}

TEST_F(HttpDownloadTest, BadAddressesAndUnwritablePlacesFailWithoutThrowing) {
    server.Serve("/a.txt", "a");
    struct Case {
        std::string Address, Path;
    } cases[] = {
        {"", Target()},
        {"not an address at all", Target()},
        {"file:///etc/hostname", Target()},  // only the web is fetched
        {server.Address("/a.txt"), (dir / "no-such-dir" / "a.txt").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Address + " -> " + c.Path);
        os::DownloadResult result = os::DownloadToFile(c.Address, c.Path);
        EXPECT_FALSE(result.Ok);
        EXPECT_NE(result.Error, "");
        EXPECT_EQ(FilesInDir(), 0u);
    }
}

}  // namespace
