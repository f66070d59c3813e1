// What the stream does, told as it happens: the main window on a private Xvfb with the real
// libvlc, playing live stations from a loopback server that breaks them the ways broadcasters
// do (tests/playback/support/LiveTsServer.h), and the shipped test card running out.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/form/DesktopControls.h"
#include "app/form/Main.h"
#include "app/form/MainWindowClasses.h"
#include "app/stations/StreamTexts.h"
#include "framework/ClassRegistry.h"
#include "gui/support/GuiApp.h"
#include "platform/Bitmap32.h"
#include "playback/LibvlcRuntime.h"
#include "playback/VlcPlayerPanel.h"
#include "playback/support/LiveTsServer.h"
#include "skin/SkinManager.h"
#include "skinctl/TsStreamMessage.h"

namespace {

namespace fs = std::filesystem;
using app::StreamState;
using playbacktest::LiveTsServer;
using Fault = LiveTsServer::Fault;
using Clock = std::chrono::steady_clock;

double SecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

playbacktest::ts::Clip BarsClip() {
    std::ifstream in(fs::path(TELVARO_TEST_DATA_DIR) / "stream" / "bars.ts", std::ios::binary);
    return playbacktest::ts::ReadClip(std::string(std::istreambuf_iterator<char>(in), {}), 0x100);
}

class StreamHealthGuiTest : public guitest::GuiApp {
protected:
    std::optional<playback::LibvlcRuntime> libvlc;
    fs::path dir;
    app::TFormTV* form = nullptr;
    // Every state the model went through, with when.
    std::vector<std::pair<Clock::time_point, app::StreamStatus>> states;

    void SetUp() override {
        GuiApp::SetUp();
        if (HasFatalFailure()) return;
        static const bool registered = [] {
            app::RegisterMainWindowClasses(framework::ClassRegistry::Default());
            return true;
        }();
        (void)registered;
        std::string pattern = (fs::temp_directory_path() / "telvaro-health-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fs::copy(TELVARO_PROGRAM_DIR, dir / "program",
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            ::setenv(name, (dir / name).c_str(), 1);
        libvlc.emplace(playback::PlaybackServices{(dir / "program").string()});
    }
    void TearDown() override {
        GuiApp::TearDown();
        libvlc.reset();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // The main window with one station, playing it.
    void PlayStation(const std::string& address) {
        std::ofstream(dir / "program" / "tvstations.txt", std::ios::binary)
            << address << "\r\nStation\r\nnologo\r\n";
        app::ProgramServices services;
        services.ProgramDir = (dir / "program").string() + "/";
        form = app->CreateForm<app::TFormTV>(services);
        form->Model.AddListener([this](app::StationPlayer::Change change, int) {
            if (change == app::StationPlayer::Change::Stream)
                states.emplace_back(Clock::now(), form->Model.Stream());
        });
        form->Show();
        ASSERT_TRUE(PumpUntil([&] { return ws->IsWindowVisible(form->Player->Handle()); }));
        form->Model.Play();
    }

    const app::StreamStatus& Stream() const { return form->Model.Stream(); }
    bool WaitForState(StreamState state, int timeoutMs) {
        return PumpUntil([&] { return Stream().State == state; }, timeoutMs);
    }
    // When the model first reached the state with the reason, if it did.
    std::optional<Clock::time_point> Reached(StreamState state, const std::string& reason) const {
        for (const auto& [at, status] : states)
            if (status.State == state && status.Reason == reason) return at;
        return std::nullopt;
    }

    skinctl::TsStreamMessage* MessageControl() const {
        for (framework::TComponent* c : form->Components())
            if (auto* message = dynamic_cast<skinctl::TsStreamMessage*>(c)) return message;
        return nullptr;
    }
    std::string MessageShown() const {
        const skinctl::TsStreamMessage* message = MessageControl();
        if (message == nullptr) return "(no message control)";
        return message->Visible() ? message->Message() : "";
    }
    // The message's strip over the video is painted: light text on it.
    bool MessageIsOnTheScreen() {
        skinctl::TsStreamMessage* message = MessageControl();
        if (message == nullptr || !message->HandleAllocated()) return false;
        const platform::Bitmap32 strip =
            ws->GetBackend().GrabScreen(ws->GetWindowRect(message->Handle()));
        int light = 0;
        for (int y = 0; y < strip.Height(); ++y)
            for (int x = 0; x < strip.Width(); ++x)
                if ((strip.GetPixel(x, y) & 0x808080) == 0x808080) ++light;
        return light > 50;
    }

    platform::Bitmap32 Video() {
        return ws->GetBackend().GrabScreen(ws->GetWindowRect(form->Player->Handle()));
    }
    // Some of the video area is lit: a picture shows, not the panel's black.
    bool PictureShows() {
        platform::Bitmap32 shot = Video();
        int lit = 0;
        for (int y = 0; y < shot.Height(); y += 8)
            for (int x = 0; x < shot.Width(); x += 8)
                if ((shot.GetPixel(x, y) & 0xC0C0C0) != 0) ++lit;
        return lit > 20;
    }
    // The block of the bars moves a step every picture: two looks a few pictures apart differ.
    bool PictureMoves() {
        platform::Bitmap32 first = Video();
        PumpFor(400);
        platform::Bitmap32 second = Video();
        if (first.Width() != second.Width() || first.Height() != second.Height()) return true;
        for (int y = 0; y < first.Height(); y += 2)
            for (int x = 0; x < first.Width(); x += 2)
                if (first.GetPixel(x, y) != second.GetPixel(x, y)) return true;
        return false;
    }
};

// The picture's packets stop three seconds in while the sound's and the clock go on: the
// picture stands, libvlc's time runs on, and only the displayed-picture count tells. The
// station is restarted as "The picture froze" five seconds after the picture stood, once, and
// plays on with a moving picture.
TEST_F(StreamHealthGuiTest, AFrozenPictureIsToldAndRestarted) {
    LiveTsServer server(BarsClip(), {Fault::VideoStops, 3000, 1});
    PlayStation(server.Url());
    ASSERT_TRUE(WaitForState(StreamState::Playing, 15000));
    EXPECT_TRUE(PumpUntil([&] { return PictureShows() && PictureMoves(); }, 5000));

    const std::string froze = app::StreamTexts::PictureFroze();
    ASSERT_TRUE(
        PumpUntil([&] { return Reached(StreamState::Reconnecting, froze).has_value(); }, 20000))
        << "state " << int(Stream().State) << " " << Stream().Reason;
    EXPECT_EQ(MessageShown(), "Reconnecting (1)\u2026 The picture froze");
    // What the desktop's media controls are told meanwhile.
    services::MediaPlayerState desktop = app::DesktopControls::StateOf(*form);
    EXPECT_EQ(desktop.PlaybackStatus, services::MediaPlayerState::Status::Paused);
    EXPECT_EQ(desktop.Comment, "Reconnecting (1)\u2026 The picture froze");
    EXPECT_TRUE(PumpUntil([&] { return MessageIsOnTheScreen(); }, 2000));
    // The window as the user sees it now, for the documentation when asked for.
    if (const char* shot = std::getenv("TELVARO_STREAM_SCREENSHOT")) {
        PumpFor(300);
        platform::SavePng(ws->GetBackend().GrabScreen(ws->GetWindowRect(form->Handle())), shot);
    }

    ASSERT_TRUE(WaitForState(StreamState::Playing, 15000));
    EXPECT_TRUE(PumpUntil([&] { return PictureMoves(); }, 5000));
    EXPECT_EQ(MessageShown(), "");
    EXPECT_EQ(app::DesktopControls::StateOf(*form).PlaybackStatus,
              services::MediaPlayerState::Status::Playing);
    PumpFor(2000);
    const std::vector<Clock::time_point> requests = server.RequestTimes();
    ASSERT_EQ(requests.size(), 2u) << "one restart, no more";
    ASSERT_TRUE(server.FaultAt().has_value());
    // From the last picture the server sent: libvlc's buffer (a second and more) still shows
    // pictures, then five seconds of a standing picture, then at most a sample's second.
    const double restartedAfter = SecondsBetween(*server.FaultAt(), requests[1]);
    EXPECT_GE(restartedAfter, 5.0);
    EXPECT_LE(restartedAfter, 10.0);
    std::printf("picture froze: last picture sent, restart requested %.1f s later\n",
                restartedAfter);
    EXPECT_TRUE(errorBoxes.empty());
}

// The time stamps jump back by a pass of the clip once, as at a careless splice. Whatever
// libvlc makes of it, the picture moves again within seconds: by itself, or restarted as a
// picture that froze; never more than one restart.
TEST_F(StreamHealthGuiTest, AStreamWhoseTimeJumpsBackPlaysOn) {
    LiveTsServer server(BarsClip(), {Fault::TimestampsJumpBack, 0, 1});
    PlayStation(server.Url());
    ASSERT_TRUE(WaitForState(StreamState::Playing, 15000));
    const auto playing = Clock::now();
    // The jump comes four seconds into the stream; libvlc shows it a buffer's time later.
    PumpFor(6000);
    EXPECT_TRUE(
        PumpUntil([&] { return Stream().State == StreamState::Playing && PictureMoves(); }, 15000))
        << "state " << int(Stream().State) << " " << Stream().Reason;
    const std::vector<Clock::time_point> requests = server.RequestTimes();
    EXPECT_LE(requests.size(), 2u);
    for (const auto& [at, status] : states)
        if (at > playing && status.State != StreamState::Playing)
            std::printf("after the jump: %s at %.1f s\n",
                        app::StreamTexts::OverlayText(status).c_str(), SecondsBetween(playing, at));
    std::printf("time jumped back: %zu request(s)\n", requests.size());
}

// The test card is a file of six seconds. At its end the stream has ended (the sound output
// that cannot reach its server logs "Connection refused" of its own, which is not the
// stream's), and the watchdog plays it again.
TEST_F(StreamHealthGuiTest, TheEndOfTheTestCardIsTheEndOfTheStream) {
    const char* given = std::getenv("PULSE_SERVER");
    const std::string before = given != nullptr ? given : "";
    ::setenv("PULSE_SERVER", ("unix:" + (dir / "no-sound-server").string()).c_str(), 1);
    PlayStation((dir / "program" / "testcard.avi").string());
    if (before.empty())
        ::unsetenv("PULSE_SERVER");
    else
        ::setenv("PULSE_SERVER", before.c_str(), 1);
    ASSERT_TRUE(WaitForState(StreamState::Playing, 15000));

    // Asked three seconds in, long after the decoder dropped the container's frame rate: the
    // rate is the one the pictures are shown at.
    std::optional<playback::StreamInfo> info;
    auto shown = form->Player->OnStreamInfo;
    form->Player->OnStreamInfo = [&](framework::TObject* sender, const playback::StreamInfo& i) {
        info = i;
        shown(sender, i);
    };
    PumpFor(3000);
    form->Player->QueryStreamInfo();
    ASSERT_TRUE(PumpUntil([&] { return info.has_value(); }, 3000));
    EXPECT_NEAR(info->FrameRate, 10.0, 0.01) << "pictures shown " << info->DisplayedPictures;

    const std::string ended = app::StreamTexts::StreamEnded();
    ASSERT_TRUE(PumpUntil([&] { return Reached(StreamState::Stalled, ended).has_value(); }, 15000))
        << "state " << int(Stream().State) << " " << Stream().Reason;
    EXPECT_EQ(MessageShown(), ended);
    for (const auto& [at, status] : states)
        EXPECT_EQ(status.Reason.find("Cannot connect"), std::string::npos) << status.Reason;
    EXPECT_TRUE(WaitForState(StreamState::Playing, 20000)) << "played again";
}

// --- measurements, run by bench/measure-stream-health.sh (not by the test command) -----------

int FromEnvironment(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

// A live station that stalls every 3 s: every connection stops sending 3 s into the stream and
// stays open. Each stall counts as recovered when the pictures move again on the connection
// the watchdog opened after it. TELVARO_SOAK_SECONDS long (150 s by default).
TEST_F(StreamHealthGuiTest, DISABLED_MeasureTheStallSoak) {
    const int seconds = FromEnvironment("TELVARO_SOAK_SECONDS", 150);
    LiveTsServer server(BarsClip(), {Fault::SendingStops, 3000});
    PlayStation(server.Url());
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    int recovered = 0;
    int lastMoving = 0;  // the connection whose pictures were last seen moving
    std::vector<double> recoveries;
    while (Clock::now() < end) {
        PumpFor(100);
        const int connection = server.Requests();
        if (connection > lastMoving && Stream().State == StreamState::Playing && PictureMoves()) {
            if (connection > 1) {
                ++recovered;
                recoveries.push_back(SecondsBetween(server.RequestTimes().back(), Clock::now()));
            }
            lastMoving = connection;
        }
    }
    // The last connection may still be opening when the time is up.
    const int stalls = server.Requests() - 1;
    std::sort(recoveries.begin(), recoveries.end());
    std::printf("stall soak %d s: %d stalls, %d recovered", seconds, stalls, recovered);
    if (!recoveries.empty())
        std::printf("; request to moving pictures: median %.1f s, worst %.1f s",
                    recoveries[recoveries.size() / 2], recoveries.back());
    std::printf("\n");
    EXPECT_GT(stalls, 0);
    EXPECT_GE(recovered, stalls - 1);
}

// The server goes down while the station plays, for 4, 7, 10, 13 and 16 s in turn (the
// watchdog's phase differs each round), and comes up again: the seconds from its coming back
// until the pictures move again. TELVARO_COMEBACK_ROUNDS rounds (5 by default).
TEST_F(StreamHealthGuiTest, DISABLED_MeasurePlaybackComingBack) {
    const int rounds = FromEnvironment("TELVARO_COMEBACK_ROUNDS", 5);
    LiveTsServer server(BarsClip());
    PlayStation(server.Url());
    ASSERT_TRUE(
        PumpUntil([&] { return Stream().State == StreamState::Playing && PictureMoves(); }, 20000));
    double worst = 0;
    for (int round = 0; round < rounds; ++round) {
        PumpFor(3000);
        const int downSeconds = 4 + 3 * (round % 5);
        server.GoDown();
        PumpFor(downSeconds * 1000);
        server.ComeUp();
        const auto up = Clock::now();
        const bool back = PumpUntil(
            [&] { return Stream().State == StreamState::Playing && PictureMoves(); }, 60000);
        const double after = SecondsBetween(up, Clock::now());
        std::printf(
            "round %d: down %d s, pictures move again %.1f s after the server came up "
            "(%s)\n",
            round + 1, downSeconds, after, app::StreamTexts::OverlayText(Stream()).c_str());
        EXPECT_TRUE(back);
        worst = std::max(worst, after);
    }
    std::printf("coming back: worst %.1f s over %d rounds\n", worst, rounds);
}

}  // namespace
