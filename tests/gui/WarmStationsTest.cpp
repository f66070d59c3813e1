// Stations kept warm beside the one that plays, with everything real: a private Xvfb, the X11
// backend, libvlc from the Program directory, and live stations on the loopback address that
// each show a colour of their own (support/ColourStations.h). What is checked is what the user
// sees in the video area, and that no libvlc player or window is left behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../os/support/HttpTestServer.h"
#include "app/support/PlayerAspect.h"
#include "framework/Forms.h"
#include "gui/support/ColourStations.h"
#include "gui/support/GuiApp.h"
#include "platform/Bitmap32.h"
#include "playback/LibvlcRuntime.h"
#include "playback/VideoScreen.h"
#include "playback/VlcLibrary.h"
#include "playback/VlcPlayerPanel.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using guitest::ColourStations;
using playback::TVlcPlayer;
using playback::WarmStation;

// Another client of the X server holds it (a server grab) for `holdMs` from its construction:
// no other client's request is served meanwhile, so a libvlc video output being made, which
// asks the server about its window, waits for the whole time. The grab is made and let go on
// a thread of its own (the window thread may wait for the server meanwhile).
class ServerHeld {
public:
    explicit ServerHeld(int holdMs) {
        std::future<bool> made = grabbed_.get_future();
        holder_ = std::thread([this, holdMs] {
            Display* display = XOpenDisplay(nullptr);
            if (display == nullptr) {
                grabbed_.set_value(false);
                return;
            }
            XGrabServer(display);
            XSync(display, False);
            grabbed_.set_value(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            XUngrabServer(display);
            XCloseDisplay(display);
        });
        held_ = made.get();
    }
    // Waits until the server is let go.
    ~ServerHeld() { holder_.join(); }
    ServerHeld(const ServerHeld&) = delete;
    ServerHeld& operator=(const ServerHeld&) = delete;

    bool Held() const { return held_; }

private:
    std::promise<bool> grabbed_;
    std::thread holder_;
    bool held_ = false;
};

class WarmStationsTest : public guitest::GuiApp {
protected:
    std::optional<playback::LibvlcRuntime> libvlc;
    std::vector<std::string> calls;
    std::optional<ColourStations> stations;
    fs::path programDir = TELVARO_PROGRAM_DIR;
    framework::TForm* form = nullptr;
    TVlcPlayer* player = nullptr;

    void SetUp() override {
        GuiApp::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(fs::exists(programDir / playback::LibvlcFileName))
            << "build the telvaro_data target first: " << programDir;
        playback::PlaybackServices services{programDir.string()};
        services.CallLog = &calls;
        libvlc.emplace(std::move(services));
        stations.emplace();
    }
    void TearDown() override {
        GuiApp::TearDown();
        libvlc.reset();
        stations.reset();
    }

    // A shown form with the panel, keeping `warm` stations warm.
    void MakePanel(int warm) {
        form = new framework::TForm(app.get());
        form->SetBounds(100, 100, 360, 300);
        player = new TVlcPlayer(form);
        player->SetParent(form);
        player->SetWarmStations(warm);
        form->Show();
        ASSERT_TRUE(PumpUntil(
            [&] { return player->HandleAllocated() && ws->IsWindowVisible(player->Handle()); }));
    }

    // What the station player does at a change: play the station, then name its neighbours.
    void Tune(int station) {
        player->Play(stations->Url(station));
        std::vector<WarmStation> neighbours;
        for (int n : {station + 1, station - 1})
            if (n >= 0 && n < ColourStations::Count) neighbours.push_back({stations->Url(n), {}});
        player->KeepWarm(neighbours);
    }

    // The station's colour at three of five points across the upper part of the picture (the
    // white bar may cover one).
    bool Shows(int station) {
        platform::Bitmap32 shot = ws->GetBackend().GrabScreen(ws->GetWindowRect(player->Handle()));
        const guitest::StationColour want = ColourStations::Colours[station];
        int hits = 0;
        for (int i = 0; i < 5; ++i) {
            const platform::Pixel p = shot.GetPixel(20 + i * 70, shot.Height() / 4);
            const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            hits +=
                std::abs(r - want.R) < 50 && std::abs(g - want.G) < 50 && std::abs(b - want.B) < 50;
        }
        return hits >= 3;
    }

    // The colours Shows reads, for a failure's message.
    std::string Seen() {
        platform::Bitmap32 shot = ws->GetBackend().GrabScreen(ws->GetWindowRect(player->Handle()));
        std::string seen;
        char text[32];
        for (int i = 0; i < 5; ++i) {
            std::snprintf(text, sizeof text, " %06x",
                          unsigned(shot.GetPixel(20 + i * 70, shot.Height() / 4) & 0xFFFFFF));
            seen += text;
        }
        return seen;
    }

    // Where the white bar is on the row the colour is read from: it moves once the picture does.
    int BarAt() {
        platform::Bitmap32 shot = ws->GetBackend().GrabScreen(ws->GetWindowRect(player->Handle()));
        for (int x = 0; x < shot.Width(); ++x) {
            const platform::Pixel p = shot.GetPixel(x, shot.Height() / 4);
            if (((p >> 16) & 0xFF) > 0xD0 && ((p >> 8) & 0xFF) > 0xD0 && (p & 0xFF) > 0xD0)
                return x;
        }
        return -1;
    }

    bool WarmsAll(int count) {
        return PumpUntil([&] { return player->Warm() && player->Warm()->Warming() == count; },
                         10000);
    }

    int Calls(const std::string& name) const {
        return int(std::count(calls.begin(), calls.end(), name));
    }

    // How the player that warms `key` draws: 0 fitted to the window, 1 at the picture's own
    // size; -1 when no player warms it.
    float ScaleOf(const std::string& key) const {
        playback::LibvlcMediaPlayer* warm = player->Warm()->PlayerOf(key);
        if (warm == nullptr) return -1.0f;
        using Get = float (*)(playback::LibvlcMediaPlayer*);
        return reinterpret_cast<Get>(playback::Libvlc().libvlc_video_get_scale)(warm);
    }

    int ScreensOf(TVlcPlayer& panel) {
        int count = 0;
        for (framework::TComponent* component : panel.Components())
            if (dynamic_cast<playback::TVideoScreen*>(component) != nullptr) ++count;
        return count;
    }
};

TEST_F(WarmStationsTest, AChangeToAWarmStationShowsItsOwnMovingPictureAndKeepsTheOldOneWarm) {
    MakePanel(2);
    Tune(0);
    ASSERT_TRUE(PumpUntil([&] { return Shows(0); }, 15000)) << "the first station never showed";
    ASSERT_TRUE(WarmsAll(1)) << "station 1 is not kept warm";
    // The warm player's own pictures are coming (into its hidden window).
    PumpFor(1500);
    int timeReports = 0;
    player->OnMediaPlayerTimeChanged = [&](framework::TObject*, std::int64_t) { ++timeReports; };

    Tune(1);
    EXPECT_TRUE(player->LastPlayWasWarm());
    ASSERT_TRUE(PumpUntil([&] { return Shows(1); }, 2000))
        << "the warm station did not show:" << Seen();
    const int bar = BarAt();
    EXPECT_GE(bar, 0) << "no bar on the picture";
    EXPECT_TRUE(PumpUntil([&] { return BarAt() != bar; }, 1000)) << "its picture stands still";
    // The warm window follows the panel's size (full screen): the picture fills the larger area.
    player->SetBounds(0, 0, 352, 280);
    EXPECT_TRUE(PumpUntil(
        [&] {
            platform::Bitmap32 shot =
                ws->GetBackend().GrabScreen(ws->GetWindowRect(player->Handle()));
            const platform::Pixel p = shot.GetPixel(345, shot.Height() / 4);
            return ((p >> 8) & 0xFF) > 0x90 && ((p >> 16) & 0xFF) < 0x60;
        },
        3000))
        << "the picture did not grow with the panel";
    // The panel hears the new front player's events, and only its.
    EXPECT_TRUE(PumpUntil([&] { return timeReports >= 2; }, 3000));
    // The old station is a neighbour of the new one: it stays warm, it is not opened again.
    ASSERT_TRUE(WarmsAll(2));
    EXPECT_EQ(stations->Opened(0), 1);
    EXPECT_EQ(stations->Opened(2), 1);

    // Back to it: the panel's own player, under the other windows, shows again, fitted to the
    // window (a warm player draws its pictures at their own size), in the aspect ratio the user
    // chose while the other station played.
    PumpFor(500);
    player->SetAspectRatio("4:3");
    Tune(0);
    EXPECT_TRUE(player->LastPlayWasWarm());
    EXPECT_TRUE(PumpUntil([&] { return Shows(0); }, 2000))
        << "the first station did not show:" << Seen();
    EXPECT_EQ(apptest::PlayerAspectRatio(*player), "4:3");
    EXPECT_EQ(stations->Opened(0), 1);
    EXPECT_TRUE(errorBoxes.empty());
}

// libvlc has one log for all its players: a neighbour kept warm that cannot be had says nothing
// of the station that plays, while the station's own failure is still heard.
TEST_F(WarmStationsTest, OnlyTheStationThatPlaysIsHeardInTheLog) {
    MakePanel(2);
    std::vector<std::string> log;
    player->OnLogMessage = [&](framework::TObject*, const std::string& m) { log.push_back(m); };
    auto logged = [&](const char* part) {
        return std::any_of(log.begin(), log.end(), [part](const std::string& m) {
            return m.find(part) != std::string::npos;
        });
    };
    Tune(0);
    ASSERT_TRUE(PumpUntil([&] { return Shows(0); }, 15000));
    const std::string closed =
        "http://127.0.0.1:" + std::to_string(testsupport::HttpTestServer::UnusedPort()) + "/1.ts";
    player->KeepWarm({{stations->DeadUrl(3), {}}, {closed, {}}});
    // Both fail warm and are given up.
    ASSERT_TRUE(PumpUntil(
        [&] { return player->Warm() != nullptr && player->Warm()->Players() > 0; }, 10000));
    ASSERT_TRUE(PumpUntil([&] { return player->Warm()->Warming() == 0; }, 10000));
    PumpFor(500);
    EXPECT_FALSE(logged("404")) << testing::PrintToString(log);
    EXPECT_FALSE(logged("Connection refused")) << testing::PrintToString(log);

    player->Play(stations->DeadUrl(3));
    EXPECT_FALSE(player->LastPlayWasWarm());
    EXPECT_TRUE(PumpUntil([&] { return logged("404"); }, 10000))
        << "the station's own failure was not heard: " << testing::PrintToString(log);
}

TEST_F(WarmStationsTest, RapidChangesEndOnTheLastStationWithNoPlayerOrWindowLeftBehind) {
    MakePanel(2);
    Tune(0);
    ASSERT_TRUE(PumpUntil([&] { return Shows(0); }, 15000));
    ASSERT_TRUE(WarmsAll(1));
    PumpFor(1000);
    // ">>" held down: ten changes a second, up and down the list.
    int station = 0;
    for (int change = 0; change < 30; ++change) {
        station = (change / 5) % 2 == 0 ? std::min(station + 1, ColourStations::Count - 1)
                                        : std::max(station - 1, 0);
        Tune(station);
        PumpFor(100);
    }
    ASSERT_TRUE(PumpUntil([&] { return Shows(station); }, 10000))
        << "the last station, " << station << ", does not show:" << Seen();
    EXPECT_LE(player->Warm()->Players(), 2);
    EXPECT_LE(ScreensOf(*player), 3);
    player->WaitForCommands();

    delete form;
    form = nullptr;
    // Every media player made was released, every media too.
    EXPECT_GT(Calls("libvlc_media_player_new"), 1);
    EXPECT_EQ(Calls("libvlc_media_player_new"), Calls("libvlc_media_player_release"));
    EXPECT_EQ(Calls("libvlc_media_new_location"), Calls("libvlc_media_release"));
}

// libvlc's video output takes its player's drawing (a picture at its own size, or fitted to
// the window) when it is made, and hears of a change only once its player lists it, a moment
// later. A warm station swapped in while its output was still being made must show fitted to
// the window all the same: the server held keeps the output of the station just warmed being
// made while the swap asks for the front's drawing.
TEST_F(WarmStationsTest, AStationSwappedInWhileItsOutputIsMadeShowsFittedToTheWindow) {
    MakePanel(2);
    Tune(0);
    ASSERT_TRUE(PumpUntil([&] { return Shows(0); }, 15000));
    player->KeepWarm({{stations->Url(1), {}}});
    ASSERT_TRUE(WarmsAll(1));
    PumpFor(500);
    {
        ServerHeld held(1500);
        ASSERT_TRUE(held.Held()) << "the X server could not be held";
        // The warm player takes station 2 instead; its first picture comes in well before the
        // server is let go, and its output waits for the server.
        player->KeepWarm({{stations->Url(2), {}}});
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        player->Play(stations->Url(2));
        EXPECT_TRUE(player->LastPlayWasWarm());
    }
    // Drawn at its own size, the picture stays off the points read for as long as it plays:
    // the wait is long enough for a start under the thread sanitizer on a busy machine.
    EXPECT_TRUE(PumpUntil([&] { return Shows(2); }, 10000))
        << "the station shows at its own size, or not at all:" << Seen();
}

// A stream that starts shows its first picture as soon as it is decoded and holds it until
// libvlc's buffer has filled, a second or so later: a drawing changed in that time would show
// only with the next picture. So a warm station is drawn fitted to the window until its stream
// runs, and a station swapped in before then shows at once; once it runs it is drawn at its own
// size, which costs less.
TEST_F(WarmStationsTest, AWarmStationIsDrawnFittedUntilItsStreamRunsAndShowsAtOnceBefore) {
    MakePanel(2);
    Tune(0);
    ASSERT_TRUE(PumpUntil([&] { return Shows(0); }, 15000));
    player->KeepWarm({{stations->Url(1), {}}});
    ASSERT_TRUE(WarmsAll(1));
    // Its first picture is in by now (every picture of these stations is a whole one).
    PumpFor(400);
    ASSERT_TRUE(player->Warm()->RunningKeys().empty())
        << "the warm station ran already: this machine is too slow for the check";
    EXPECT_EQ(ScaleOf(playback::WarmKey(stations->Url(1), {})), 0.0f)
        << "a warm station that starts is not drawn fitted to the window";
    bool filled = false;
    player->OnMediaPlayerBuffering = [&](framework::TObject*) {
        if (player->Buffered() >= 100.0f) filled = true;
    };
    player->Play(stations->Url(1));
    ASSERT_TRUE(player->LastPlayWasWarm());
    ASSERT_TRUE(PumpUntil([&] { return Shows(1) || filled; }, 5000)) << "nothing came";
    EXPECT_FALSE(filled) << "the station showed only once its stream ran:" << Seen();
    const int bar = BarAt();
    EXPECT_TRUE(PumpUntil([&] { return BarAt() != bar; }, 3000)) << "its picture stands still";

    const std::string next = playback::WarmKey(stations->Url(2), {});
    player->KeepWarm({{stations->Url(2), {}}});
    EXPECT_TRUE(PumpUntil(
        [&] {
            return player->Warm()->RunningKeys() == std::vector<std::string>{next} &&
                   ScaleOf(next) == 1.0f;
        },
        10000))
        << "a warm station that runs is not drawn at its own size";
}

TEST_F(WarmStationsTest, WithNoneToKeepWarmNothingMoreIsOpened) {
    MakePanel(0);
    Tune(0);
    ASSERT_TRUE(PumpUntil([&] { return Shows(0); }, 15000));
    PumpFor(2000);
    Tune(1);
    EXPECT_FALSE(player->LastPlayWasWarm());
    ASSERT_TRUE(PumpUntil([&] { return Shows(1); }, 15000));
    PumpFor(1000);
    EXPECT_EQ(player->Warm(), nullptr);
    EXPECT_EQ(ScreensOf(*player), 0);
    EXPECT_EQ(stations->Opened(2), 0);
    player->WaitForCommands();
    EXPECT_EQ(Calls("libvlc_media_player_new"), 1);
}

TEST_F(WarmStationsTest, WarmingStopsWhenStoppedMinimisedOrItsStreamFails) {
    MakePanel(2);
    Tune(2);
    ASSERT_TRUE(PumpUntil([&] { return Shows(2); }, 15000));
    ASSERT_TRUE(WarmsAll(2));

    player->PauseOrStop();
    EXPECT_EQ(player->Warm()->Warming(), 0);
    Tune(2);
    ASSERT_TRUE(WarmsAll(2)) << "a new play does not warm again";

    ws->Minimize(form->Handle());
    EXPECT_TRUE(WarmsAll(0)) << "a minimised window keeps warming";
    ws->Restore(form->Handle());
    EXPECT_TRUE(WarmsAll(2)) << "warming does not come back with the window";

    // A neighbour that cannot be had is given up warm; the other stays.
    player->KeepWarm({{stations->DeadUrl(3), {}}, {stations->Url(1), {}}});
    EXPECT_TRUE(PumpUntil(
        [&] {
            const std::vector<std::string> keys = player->Warm()->WarmKeys();
            return keys == std::vector<std::string>{playback::WarmKey(stations->Url(1), {})};
        },
        10000));
    // Changing to it then opens it cold, as any station.
    player->Play(stations->DeadUrl(3));
    EXPECT_FALSE(player->LastPlayWasWarm());
    EXPECT_TRUE(errorBoxes.empty());
}

}  // namespace
