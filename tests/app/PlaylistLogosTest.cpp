// The playlist's logos fetched from a real loopback server: pictures scaled into the cache and a
// reason noted for every kind of failure, a failure not asked again for a while, the cache
// serving a later start without the network, asked-for logos before the list's own with a cap
// per start, and a stop that ends a stalled transfer at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../framework/support/HeadlessApp.h"
#include "../os/support/HttpTestServer.h"
#include "../skin/support/SkinFixtures.h"
#include "app/stations/PlaylistLogos.h"

namespace {

using testsupport::HttpTestServer;

constexpr platform::Pixel Green = 0xFF00C000u;

// Serve takes the body as a std::string, so the encoded picture's bytes are copied into one
// unchanged.
std::string Text(const skintest::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A note that was never written reads as an empty string, so the find below fails and the message
// shows "".
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Each test gets its own loopback server, its own temporary folder for the cache, and settings it
// may change before calling Start.
class PlaylistLogosTest : public testsupport::HeadlessApp {
protected:
    HttpTestServer server;
    skintest::TempFolder folder;
    app::PlaylistLogoSettings settings;
    // Addresses reported through OnLogo, in the order they were reported.
    std::vector<std::string> arrived;

    void SetUp() override {
        HeadlessApp::SetUp();
        // The cache lies under the temporary folder, so every test starts with it empty and a
        // later Start in the same test sees what an earlier one left.
        settings.CacheFolder = folder.Prefix() + "logos/";
        // The two widths the tests ask pictures for: Picture and PictureFile are called with 21
        // and 16.
        settings.Sides = {21, 16};
        settings.Fetch.Timeouts = {2000, 4000};
        // A wide green bar: scaled, it touches the sides and leaves bands above and below.
        server.Serve("/wide.png", Text(skintest::EncodePng(platform::Bitmap32(64, 32, Green))));
        // A 40 x 40 JPEG of grey value 200, which is 0xC8, so its centre is checked against
        // 0xFFC8C8C8.
        server.Serve("/grey.jpg", Text(skintest::EncodeJpeg(40, 40, 200)));
    }

    // The service hands its calls to ws->PostTo with their owner's LifeWatch, so they run only
    // when the test pumps; arrival callbacks go into arrived.
    std::unique_ptr<app::PlaylistLogos> Start() {
        auto logos = std::make_unique<app::PlaylistLogos>(
            [this](platform::LifeWatch owner, std::function<void()> call) {
                ws->PostTo(std::move(owner), std::move(call));
            },
            settings);
        logos->OnLogo = [this](const std::string& address) { arrived.push_back(address); };
        return logos;
    }

    // Real time: the transfers are real.
    void WaitUntilIdle(app::PlaylistLogos& logos) {
        // Polls every 2 ms for up to 20 seconds, pumping each time so the posted calls run and
        // Idle can become true.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!logos.Idle() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Pump();
        }
        // An ASSERT in a void helper ends only the helper, so the calling test goes on and reports
        // its own expectations as well.
        ASSERT_TRUE(logos.Idle()) << "the logos were not all fetched in time";
    }

    // Requests holds the paths the server was asked for; repeats count, so a second fetch of the
    // same path shows as 2.
    long RequestsOf(const std::string& path) const {
        const auto requests = server.Requests();
        return std::count(requests.begin(), requests.end(), path);
    }

    // A fresh LogoCache on the same folder gives the note's path without going through the
    // service.
    std::filesystem::path FailureNote(const std::string& address) const {
        return app::LogoCache(settings.CacheFolder).FailurePath(address);
    }
};

TEST_F(PlaylistLogosTest, KeepsEachPictureScaledAndNotesWhyTheOthersFailed) {
    server.Set("/missing.png", {404, "<html>Not Found</html>"});
    // (1 << 20) + 1 is 1048577 bytes, one byte past 1 MiB.
    server.Serve("/large.png", std::string((1 << 20) + 1, 'x'));
    // Three MiB sent with no length header, so the size is known only while reading.
    server.Set("/endless.png", {200, std::string(3 << 20, 'x'), HttpTestServer::Mode::NoLength});
    // Only the header claims 60000 x 60000; the reason is expected to name the limit.
    server.Serve("/huge.png", Text(skintest::PngClaiming(60000, 60000)));
    server.Serve("/page.png", "<!DOCTYPE html><html><body>logo</body></html>");
    struct Case {
        std::string Path;
        const char* Reason;  // "" for a picture
    };
    const std::vector<Case> cases = {
        {"/wide.png", ""},
        {"/grey.jpg", ""},
        {"/missing.png", "404"},
        {"/large.png", "limit"},
        {"/endless.png", "limit"},
        {"/huge.png", "over the limit"},
        {"/page.png", "not a PNG or JPEG"},
    };
    auto logos = Start();
    for (const Case& c : cases) logos->Want(server.Address(c.Path));
    WaitUntilIdle(*logos);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        const std::string address = server.Address(c.Path);
        const platform::Bitmap32* picture = logos->Picture(address, 21);
        // An empty Reason marks a case that must end as a picture.
        if (*c.Reason == '\0') {
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->Width(), 21);
            EXPECT_FALSE(std::filesystem::exists(FailureNote(address)));
            // A picture is kept at both sizes, so the 16 file exists as well as the 21 one.
            EXPECT_FALSE(logos->PictureFile(address, 16).empty());
            EXPECT_NE(std::find(arrived.begin(), arrived.end(), address), arrived.end());
        } else {
            EXPECT_EQ(picture, nullptr);
            EXPECT_TRUE(logos->PictureFile(address, 21).empty());
            EXPECT_NE(ReadFile(FailureNote(address)).find(c.Reason), std::string::npos)
                << ReadFile(FailureNote(address));
        }
    }
    // The bar fills the width, centred between transparent bands (64 x 32 into 21: 21 x 11).
    const platform::Bitmap32& wide = *logos->Picture(server.Address("/wide.png"), 21);
    // Columns 0 and 20 are the bar's two ends and rows 10 and 14 lie inside its 11 rows; rows 4
    // and 16 fall in the transparent bands above and below it.
    EXPECT_EQ(wide.GetPixel(0, 10), Green);
    EXPECT_EQ(wide.GetPixel(20, 14), Green);
    EXPECT_EQ(wide.GetPixel(10, 4), 0u);
    EXPECT_EQ(wide.GetPixel(10, 16), 0u);
    EXPECT_EQ(logos->Picture(server.Address("/grey.jpg"), 16)->GetPixel(8, 8), 0xFFC8C8C8u);
    // Nothing of the transfers is left about.
    for (const auto& entry : std::filesystem::directory_iterator(settings.CacheFolder))
        EXPECT_EQ(entry.path().string().find(".download"), std::string::npos) << entry.path();
}

TEST_F(PlaylistLogosTest, AFailureIsNotAskedAgainUntilItsTimeHasPassed) {
    const std::string address = server.Address("/missing.png");
    // The second start finds the failure note from the first and does not ask the server.
    for (int start = 1; start <= 2; ++start) {
        auto logos = Start();
        logos->Want(address);
        WaitUntilIdle(*logos);
    }
    EXPECT_EQ(RequestsOf("/missing.png"), 1);

    // Half a day later the server is asked again, and now it has the logo.
    std::filesystem::last_write_time(
        FailureNote(address),
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(13));
    // The server now has an 8 x 8 PNG at the path that failed.
    server.Serve("/missing.png", Text(skintest::EncodePng(platform::Bitmap32(8, 8, Green))));
    auto logos = Start();
    logos->Want(address);
    WaitUntilIdle(*logos);
    EXPECT_EQ(RequestsOf("/missing.png"), 2);
    EXPECT_NE(logos->Picture(address, 21), nullptr);
    // A success removes the old failure note.
    EXPECT_FALSE(std::filesystem::exists(FailureNote(address)));
}

TEST_F(PlaylistLogosTest, TheCacheServesALaterStartWithoutTheNetwork) {
    const std::string address = server.Address("/wide.png");
    {
        auto logos = Start();
        logos->Want(address);
        WaitUntilIdle(*logos);
    }
    // With the path removed, any new request could not give the picture, so a picture here came
    // from the cache.
    server.Remove("/wide.png");
    auto logos = Start();
    const platform::Bitmap32* picture = logos->Picture(address, 21);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetPixel(10, 10), Green);
    logos->Want(address);
    // Want on a cached logo starts no transfer, so the service is idle at once.
    EXPECT_TRUE(logos->Idle()) << "a logo in the cache is not fetched again";
    EXPECT_EQ(RequestsOf("/wide.png"), 1);

    // A file in the cache that is not one of ours is no logo.
    std::ofstream(logos->PictureFile(address, 16), std::ios::binary | std::ios::trunc) << "junk";
    auto third = Start();
    EXPECT_EQ(third->Picture(address, 16), nullptr);
}

TEST_F(PlaylistLogosTest, AskedForLogosComeBeforeTheListsAndAStartFetchesItsShare) {
    // One transfer at a time and three fetches per start: six list logos plus one asked-for logo
    // is more than one start fetches.
    settings.Transfers = 1;
    settings.MaxFetchesPerStart = 3;
    std::vector<std::string> list;
    for (int n = 1; n <= 6; ++n) {
        const std::string path = "/list" + std::to_string(n) + ".png";
        server.Serve(path, Text(skintest::EncodePng(platform::Bitmap32(4, 4, Green))));
        list.push_back(server.Address(path));
    }
    auto logos = Start();
    logos->WantInTurn(list);
    logos->Want(server.Address("/wide.png"));
    WaitUntilIdle(*logos);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u) << "one start fetches three at most here";
    // The one asked for goes first, unless the list's first was on its way already.
    const auto asked = std::find(requests.begin(), requests.end(), "/wide.png");
    ASSERT_NE(asked, requests.end());
    // Index 0 or 1: with a single transfer, the list's first may have been on its way before Want
    // was called.
    EXPECT_LE(asked - requests.begin(), 1);
    // The sixth list logo is past this start's share of three.
    EXPECT_EQ(logos->Picture(list[5], 21), nullptr);
}

TEST_F(PlaylistLogosTest, WhatAKilledRunLeftHalfWrittenGoes) {
    const std::filesystem::path logos = settings.CacheFolder;
    std::filesystem::create_directories(logos);
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
    for (const char* name :
         {"0123456789abcdef-21.png.tmpAb12Cd", "0123456789abcdef.download.tmpQwErTy",
          "fedcba9876543210-16.png.tmpZz99Yy"}) {
        std::ofstream(logos / name) << "half";
        // Only the two names starting with '0' are backdated five minutes; the 'f' one keeps its
        // current time, as a file being written now would.
        if (name[0] == '0') std::filesystem::last_write_time(logos / name, old);
    }
    auto service = Start();
    service->Want(server.Address("/wide.png"));
    WaitUntilIdle(*service);
    EXPECT_FALSE(std::filesystem::exists(logos / "0123456789abcdef-21.png.tmpAb12Cd"));
    EXPECT_FALSE(std::filesystem::exists(logos / "0123456789abcdef.download.tmpQwErTy"));
    EXPECT_TRUE(std::filesystem::exists(logos / "fedcba9876543210-16.png.tmpZz99Yy"))
        << "one being written now stays";
}

TEST_F(PlaylistLogosTest, StoppingEndsAStalledTransferAtOnceAndBlamesNoOne) {
    // The second timeout is 60000, far beyond the one-second bound below, so ending in time has to
    // come from Stop.
    settings.Fetch.Timeouts = {2000, 60000};
    server.Set("/stalled.png", {200, std::string(4000, 'x'), HttpTestServer::Mode::Stall});
    const std::string address = server.Address("/stalled.png");
    auto logos = Start();
    logos->Want(address);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits up to ten seconds for the request to reach the server; the transfer has then started.
    while (RequestsOf("/stalled.png") == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(RequestsOf("/stalled.png"), 1);
    // A short pause so the transfer is stalled mid-body when Stop is called.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    const auto before = std::chrono::steady_clock::now();
    logos->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    // A stopped transfer is not a failure, so no note blames the address.
    EXPECT_FALSE(std::filesystem::exists(FailureNote(address)));
    logos->Want(server.Address("/wide.png"));
    // One pump runs anything the stopped service may have posted, and no request for the new logo
    // may follow.
    Pump();
    EXPECT_EQ(RequestsOf("/wide.png"), 0) << "nothing starts once stopped";
}

}  // namespace
