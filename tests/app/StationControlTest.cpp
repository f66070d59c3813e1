// Station switching, the stall watchdog, volume, mute and picture format of the main window,
// with the real player panel. The stations point at files that do not exist, so libvlc opens
// nothing and reports no playback time: every time report here is one the test makes, except
// in the watchdog's test against a live stream server of the test's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "../os/support/HttpTestServer.h"
#include "../playback/support/ToneWav.h"
#include "framework/Menus.h"
#include "framework/Panel.h"
#include "framework/Timer.h"
#include "playback/LibvlcRuntime.h"
#include "playback/VlcLibrary.h"
#include "skinctl/TsBitBtn.h"
#include "skinctl/TsComboBox.h"
#include "skinctl/TsGauge.h"
#include "support/FormTVFixture.h"
#include "support/PlayerAspect.h"
#include "support/StreamServer.h"

namespace {

using apptest::FormTVFixture;
using playback::TVlcPlayer;

class StationControlTest : public FormTVFixture {
protected:
    // This test's libvlc runtime: where libvlc comes from and who hears of the panels' calls.
    std::optional<playback::LibvlcRuntime> libvlc;
    std::vector<std::string> calls;
    int reportsSeen = 0;

    void SetUp() override {
        FormTVFixture::SetUp();
        // The real libvlc, from this test's own program directory.
        libvlc.emplace(playback::PlaybackServices{dir.string()});
        std::string list;
        for (int s = 1; s <= 3; ++s)
            list += (dir / ("missing" + std::to_string(s) + ".avi")).string() + "\r\nStation " +
                    std::to_string(s) + "\r\nnologo" + std::to_string(s) + "\r\n";
        WriteData("tvstations.txt", list);
        WriteData("mems.txt", Repeat("0\r\n", 20));
        StartProgram();
        ASSERT_TRUE(errorBoxes.empty()) << errorBoxes.front();
        ClearCalls();
        libvlc->Services().CallLog = &calls;
    }
    void TearDown() override {
        FormTVFixture::TearDown();
        libvlc.reset();
    }

    static std::string Repeat(const std::string& text, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += text;
        return out;
    }
    // The player thread notes its calls too: the log is read and cleared once it is idle.
    const std::vector<std::string>& Calls() {
        form->Player->WaitForCommands();
        return calls;
    }
    void ClearCalls() {
        form->Player->WaitForCommands();
        calls.clear();
    }
    int Plays() {
        const std::vector<std::string>& log = Calls();
        return int(std::count(log.begin(), log.end(), "libvlc_media_player_play"));
    }
    void Report() { form->PlayerMediaPlayerTimeChanged(form->Player, 0); }
    // Points a station of the table somewhere else.
    void SetAddress(int station, const std::string& address) {
        app::TStationTable table = form->Model.Stations();
        table[std::size_t(station)].Address = address;
        form->Model.ReplaceStations(std::move(table));
    }
    // Waits (at most ten seconds, pumping) for libvlc to reach a state.
    bool WaitForState(const std::function<bool(playback::PlayerState)>& wanted) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!wanted(form->Player->GetState())) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    // Waits (pumping, at most `timeoutMs`) for a time report from libvlc newer than the last
    // one this saw; false when none came.
    bool WaitForReport(int timeoutMs = 10000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (form->Model.TimeTicks() == reportsSeen) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        reportsSeen = form->Model.TimeTicks();
        return true;
    }
    // Waits (pumping, at most ten seconds of real time, the clock standing) until the player
    // waits to retry the station for the `retry`th time.
    bool WaitForRetry(int retry) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            const app::StreamStatus& stream = form->Model.Stream();
            if (stream.State == app::StreamState::Reconnecting && stream.Try == retry) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // One watchdog period on the hand-driven clock.
    void Tick() { Advance(1000, 50); }
    std::string AspectRatio() { return apptest::PlayerAspectRatio(*form->Player); }
};

// A station that never played (here a missing file, which libvlc ends at once) is opened again
// after the first wait of 2 s and then after 4 s, whatever was watched before (T reports);
// the end may reach the window a tick after the opening. A new grace follows each reopening.
TEST_F(StationControlTest, AStationThatNeverPlayedIsReopenedAfterGrowingWaits) {
    for (int reportsBefore : {0, 1, 5, 3600}) {
        for (int i = 0; i < reportsBefore; ++i) Report();
        const int counted = form->Model.TimeTicks();
        form->btnPlayClick(form->btnPlay);
        ASSERT_EQ(Plays(), 1);
        // The waits count from the failure, which libvlc tells on its own time: the clock stands
        // until it is known.
        ASSERT_TRUE(WaitForRetry(1)) << "libvlc never told the opening failed";
        int tick = 0;
        while (Plays() == 1 && tick < 100) ++tick, Tick();
        EXPECT_EQ(tick, 2) << "after " << counted << " reports";
        EXPECT_EQ(form->Model.StallCounter(), counted - 9);
        ASSERT_TRUE(WaitForRetry(2)) << "libvlc never told the second opening failed";
        int next = 0;
        while (Plays() == 2 && next < 100) ++next, Tick();
        EXPECT_EQ(next, 4) << "after " << counted << " reports";
        form->btnPlayClick(form->btnPlay);  // stop
        EXPECT_FALSE(form->TimerERROR->Enabled());
        ClearCalls();
    }
}

TEST_F(StationControlTest,
       WatchdogRestartsOnTheThirdTickAfterTheLastReportAndNeverWhileReportsCome) {
    form->btnPlayClick(form->btnPlay);
    for (int i = 0; i < 30; ++i) {
        Report();
        Tick();
    }
    EXPECT_EQ(Plays(), 1) << "a stream that keeps reporting is never restarted";
    Report();
    Tick();
    Tick();
    EXPECT_EQ(Plays(), 1);
    Tick();
    EXPECT_EQ(Plays(), 2) << "restart on the third tick after the last report";
    EXPECT_EQ(form->Model.StallCounter(), form->Model.TimeTicks() - 9);
}

// The same against real playback: a live stream server on the loopback address, libvlc's time
// reports as the stream plays, and the watchdog's ticks on the test's clock. A stream that keeps
// sending is never asked for again, however long past the grace it plays; one that stalls
// half-way is asked for again once its reports stop.
TEST_F(StationControlTest, WatchdogRequestsAStalledStreamAgainButNeverOneThatKeepsSending) {
    // 32 000 bytes a second: the server sends faster than that, and the stalling half (six
    // seconds) is more than libvlc buffers before it starts to play.
    apptest::StreamServer server(playbacktest::ToneWav(12, 16000));
    SetAddress(1, server.Url("/steady"));
    SetAddress(2, server.Url("/stall"));
    form->btnPlayClick(form->btnPlay);
    ASSERT_TRUE(WaitForReport()) << "the steady stream never played";
    // Past the grace and the three silent ticks a restart takes, each tick after a report, as
    // a second of a playing stream brings one.
    for (int tick = 0; tick < 16; ++tick) {
        ASSERT_TRUE(WaitForReport()) << "the steady stream stopped reporting at tick " << tick;
        Tick();
    }
    EXPECT_EQ(Plays(), 1) << "a stream that keeps sending was restarted";
    EXPECT_EQ(server.Requests("/steady"), 1);

    form->btnNextClick(form->btnNext);  // the station that stalls half-way
    ASSERT_EQ(Plays(), 2);
    ASSERT_TRUE(WaitForReport()) << "the stalling stream never played";
    // A tick for every report while the buffered half plays; once the reports stop, a tick
    // for every half second of silence.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (Plays() == 2 && std::chrono::steady_clock::now() < deadline) {
        WaitForReport(500);
        Tick();
    }
    EXPECT_EQ(Plays(), 3) << "the stalled stream was not opened again";
    auto requested = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.Requests("/stall") < 2 && std::chrono::steady_clock::now() < requested)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(server.Requests("/stall"), 2) << "the stalled stream was not requested again";
    EXPECT_EQ(server.Requests("/steady"), 1);
}

TEST_F(StationControlTest, PlayButtonStartsAfreshAndStopsTheWatchdog) {
    EXPECT_TRUE(form->pnlINFO->Visible());
    form->btnPlayClick(form->btnPlay);
    EXPECT_EQ(form->btnPlay->Caption(), "ll");
    EXPECT_FALSE(form->pnlINFO->Visible());
    EXPECT_TRUE(form->TimerERROR->Enabled());
    EXPECT_EQ(form->Model.StallCounter(), -10);
    form->btnPlayClick(form->btnPlay);
    EXPECT_EQ(form->btnPlay->Caption(), ">");
    EXPECT_FALSE(form->TimerERROR->Enabled());
    form->btnPlayClick(form->btnPlay);
    EXPECT_EQ(Plays(), 2) << "play after a stop opens the stream again";
    EXPECT_FALSE(form->pnlINFO->Visible());
}

// A server that takes the request and never answers keeps the stream opening for as long as
// the test likes. Stop must end it there, not leave it to start playing later.
TEST_F(StationControlTest, StopWhileOpeningStopsTheStream) {
    testsupport::HttpTestServer server;
    server.Set("/live", {200, "", testsupport::HttpTestServer::Mode::Hang});
    SetAddress(1, server.Address("/live"));
    form->btnPlayClick(form->btnPlay);
    ASSERT_TRUE(WaitForState([](playback::PlayerState s) {
        return s == playback::PlayerState::Opening;
    })) << "the stream never started opening";
    ClearCalls();
    form->btnPlayClick(form->btnPlay);
    EXPECT_EQ(form->btnPlay->Caption(), ">");
    EXPECT_FALSE(form->TimerERROR->Enabled());
    const std::vector<std::string>& log = Calls();
    EXPECT_EQ(std::count(log.begin(), log.end(), "libvlc_media_player_stop"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "libvlc_media_player_pause"), 0);
    EXPECT_TRUE(WaitForState([](playback::PlayerState s) {
        return s == playback::PlayerState::Stopped || s == playback::PlayerState::NothingSpecial;
    }));
}

// The stop button pressed right after a station change, while the old stream's stop is still
// under way in libvlc (held here): the old stream still reads as playing, but by the time the
// press comes to run the new stream is only opening, and it is stopped, not left to play.
TEST_F(StationControlTest, StopRightAfterAStationChangeStopsTheNewStream) {
    WriteData("one.wav", playbacktest::ToneWav(5));
    WriteData("two.wav", playbacktest::ToneWav(5));
    SetAddress(1, (dir / "one.wav").string());
    SetAddress(2, (dir / "two.wav").string());
    form->btnPlayClick(form->btnPlay);
    ASSERT_TRUE(WaitForState([](playback::PlayerState s) {
        return s == playback::PlayerState::Playing;
    })) << "the first station never played";

    ClearCalls();
    std::mutex mutex;
    std::condition_variable released;
    bool hold = true;
    libvlc->Services().BeforeCall = [&](const std::string& name) {
        std::unique_lock lock(mutex);
        if (name == "libvlc_media_player_stop")
            released.wait_for(lock, std::chrono::seconds(10), [&] { return !hold; });
    };
    form->btnNextClick(form->btnNext);
    EXPECT_EQ(form->Player->GetState(), playback::PlayerState::Playing) << "the old stream";
    form->btnPlayClick(form->btnPlay);
    {
        std::lock_guard lock(mutex);
        hold = false;
    }
    released.notify_all();
    const std::vector<std::string>& log = Calls();
    libvlc->Services().BeforeCall = nullptr;
    EXPECT_EQ(std::count(log.begin(), log.end(), "libvlc_media_player_pause"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "libvlc_media_player_stop"), 2);
    EXPECT_EQ(form->btnPlay->Caption(), ">");
    EXPECT_TRUE(WaitForState([](playback::PlayerState s) {
        return s == playback::PlayerState::Stopped || s == playback::PlayerState::NothingSpecial;
    }));
}

TEST_F(StationControlTest, PreviousAndNextStopAtTheEndsAndRestartOnlyWhilePlaying) {
    form->btnPrevClick(form->btnPrev);
    EXPECT_EQ(form->Model.Current(), 1);
    form->btnNextClick(form->btnNext);
    EXPECT_EQ(form->Model.Current(), 2);
    EXPECT_EQ(form->comboStats->ItemIndex(), 1);
    EXPECT_EQ(Plays(), 0) << "stopped: only the selection changes";
    form->btnPlayClick(form->btnPlay);
    form->btnNextClick(form->btnNext);
    EXPECT_EQ(form->Model.Current(), 3);
    EXPECT_EQ(form->comboStats->ItemIndex(), 2);
    EXPECT_EQ(Plays(), 2);
    form->btnNextClick(form->btnNext);  // the last station
    EXPECT_EQ(form->Model.Current(), 3);
    EXPECT_EQ(Plays(), 2);
    form->btnPrevClick(form->btnPrev);
    EXPECT_EQ(form->Model.Current(), 2);
    EXPECT_EQ(Plays(), 3);
    EXPECT_NE(std::string(form->Player->Caption()), "");
}

// The opt-in trace the measuring script reads: a line per station change, with how long the
// handler held the window thread and by when the window had painted, counted from its start.
TEST_F(StationControlTest, StationTraceNotesEveryChangeWhenAskedFor) {
    const std::string trace = (dir / "trace.txt").string();
    form->btnNextClick(form->btnNext);  // not asked for: nothing is written
    ::setenv("TELVARO_STATION_TRACE", trace.c_str(), 1);
    form->btnPlayClick(form->btnPlay);
    form->btnNextClick(form->btnNext);
    form->btnPrevClick(form->btnPrev);
    ::unsetenv("TELVARO_STATION_TRACE");
    Pump();
    Pump();
    std::ifstream in(trace);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines) {
        long long handler = -1;
        long long painted = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "station-change handler_us=%lld painted_us=%lld",
                              &handler, &painted),
                  2)
            << line;
        EXPECT_GE(handler, 0);
        EXPECT_GE(painted, handler);
    }
}

TEST_F(StationControlTest, ListSelectionChangesTheStationAndRestartsEvenTheSameOne) {
    form->comboStats->SetItemIndex(2);
    form->comboStatsSelect(form->comboStats);
    EXPECT_EQ(form->Model.Current(), 3);
    EXPECT_EQ(Plays(), 0);
    form->btnPlayClick(form->btnPlay);
    form->comboStatsSelect(form->comboStats);  // the station already playing
    EXPECT_EQ(Plays(), 2);
}

TEST_F(StationControlTest, GaugeRowsGiveTheVolumeTableWithHalvesToEven) {
    const std::pair<int, int> table[] = {{0, 100}, {10, 88}, {20, 77}, {30, 66}, {40, 54},
                                         {50, 42}, {60, 31}, {70, 20}, {80, 8},  {84, 3},
                                         {1, 99},  {41, 53}, {70, 20}, {83, 5}};
    for (auto [row, volume] : table) EXPECT_EQ(app::TFormTV::VolumeAtGaugeRow(row), volume) << row;
    // Halves: 11.5 -> 12, 34.5 -> 34, 57.5 -> 58, 80.5 -> 80.
    EXPECT_EQ(app::TFormTV::VolumeAtGaugeRow(10), 88);
    EXPECT_EQ(app::TFormTV::VolumeAtGaugeRow(30), 66);
    EXPECT_EQ(app::TFormTV::VolumeAtGaugeRow(50), 42);
    EXPECT_EQ(app::TFormTV::VolumeAtGaugeRow(70), 20);

    // A real press on the gauge sets the volume, the gauge and the player's level.
    for (auto [row, volume] : {std::pair{0, 100}, {84, 3}, {50, 42}}) {
        ClickAt(form->gaugeVolume->ClientToScreen({4, row}));
        EXPECT_EQ(form->Model.Volume(), volume) << row;
        EXPECT_EQ(form->gaugeVolume->Progress(), volume);
        EXPECT_EQ(form->Player->WantedVolume(), 2 * volume);
    }
}

// libvlc reports on its own thread; the window's handlers hear of it on the window thread:
// the opening hands the volume to the player, and a batch of time reports counts once.
TEST_F(StationControlTest, PlayerEventsReachTheHandlersOnTheWindowThread) {
    form->Model.SetVolume(30);
    // The panel holds another level than the model's until the opening hands it over.
    form->Player->SetVolume(132);
    ClearCalls();
    const int ticks = form->Model.TimeTicks();
    std::thread libvlcThread([&] {
        playback::LibvlcEvent event{};
        event.Type = playback::LibvlcEventType::MediaPlayerOpening;
        TVlcPlayer::PlayerEventCallback(&event, form->Player);
        event.Type = playback::LibvlcEventType::MediaPlayerTimeChanged;
        for (int report = 0; report < 5; ++report)
            TVlcPlayer::PlayerEventCallback(&event, form->Player);
    });
    libvlcThread.join();
    EXPECT_TRUE(Calls().empty()) << "first call: " << calls.front();
    EXPECT_EQ(form->Player->WantedVolume(), 132);
    EXPECT_EQ(form->Model.TimeTicks(), ticks);
    Pump();
    EXPECT_EQ(form->Player->WantedVolume(), 60);
    const std::vector<std::string>& log = Calls();
    EXPECT_EQ(std::count(log.begin(), log.end(), "libvlc_audio_set_volume"), 1);
    EXPECT_EQ(form->Model.TimeTicks(), ticks + 1) << "five reports in one batch count as one";
    EXPECT_EQ(form->Model.StallCounter(), ticks);
}

TEST_F(StationControlTest, MuteTogglesWithTheButtonsLookAndRatioKeepsItsOwnAlternation) {
    form->btnMuteClick(form->btnMute);
    EXPECT_TRUE(form->Model.Muted());
    EXPECT_TRUE(form->btnMute->Down());
    EXPECT_EQ(form->Player->WantedMute(), 1);
    form->btnMuteClick(form->btnMute);
    EXPECT_FALSE(form->Model.Muted());
    EXPECT_FALSE(form->btnMute->Down());
    EXPECT_EQ(form->Player->WantedMute(), 0);

    auto* menu43 = dynamic_cast<framework::TMenuItem*>(form->FindComponent("N431"));
    auto* menu169 = dynamic_cast<framework::TMenuItem*>(form->FindComponent("N1691"));
    ASSERT_NE(menu43, nullptr);
    ASSERT_NE(menu169, nullptr);
    menu43->OnClick(menu43);
    EXPECT_EQ(AspectRatio(), "4:3");
    form->btnRatio->OnClick(form->btnRatio);
    EXPECT_EQ(AspectRatio(), "16:9") << "first press after start";
    menu169->OnClick(menu169);
    form->btnRatio->OnClick(form->btnRatio);
    EXPECT_EQ(AspectRatio(), "4:3");
    EXPECT_TRUE(form->Model.RatioToggle());
}

TEST_F(StationControlTest, BindingsReachTheHandlers) {
    ClickAt(form->btnPlay->ClientToScreen({10, 10}));
    Pump();
    EXPECT_EQ(form->btnPlay->Caption(), "ll");
    ClickAt(form->btnNext->ClientToScreen({10, 10}));
    Pump();
    EXPECT_EQ(form->Model.Current(), 2);
    ClickAt(form->btnMute->ClientToScreen({10, 10}));
    Pump();
    EXPECT_TRUE(form->Model.Muted());
    ASSERT_TRUE(form->Player->OnMediaPlayerTimeChanged);
    form->Player->OnMediaPlayerTimeChanged(form->Player, 0);
    EXPECT_EQ(form->Model.TimeTicks(), 1);
    ASSERT_TRUE(form->Player->OnMediaPlayerOpening);
}

}  // namespace
