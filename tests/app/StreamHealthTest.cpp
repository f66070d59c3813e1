// The stream's state in the station player, without a window: the retries of a station that
// never played, the reasons read from libvlc's log, the frozen picture, and the message the
// state shows. Time is the test's clock; the watchdog's tick comes once a clock second.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/stations/StationOutput.h"
#include "app/stations/StationPlayer.h"
#include "app/stations/StreamTexts.h"

namespace {

using app::StationPlayer;
using app::StreamState;
using app::StreamStatus;
using Change = StationPlayer::Change;

class CountedOutput : public app::StationOutput {
public:
    std::vector<std::string> Calls;
    void Play(const std::string& address) override { Calls.push_back("play " + address); }
    void PauseOrStop() override { Calls.push_back("stop"); }
    void SetVolume(int) override {}
    void SetMute(bool) override {}
    void SetAspectRatio(const std::string&) override {}
};

class StreamHealthTest : public testing::Test {
protected:
    StationPlayer player;
    CountedOutput output;
    std::int64_t now = 1'000'000;
    // When each "play" call came, in clock seconds since the test began.
    std::vector<double> playTimes;
    std::vector<StreamStatus> states;

    void SetUp() override {
        app::TStationTable table(1);
        table.push_back({"http://dead.example:8080/live.ts", "Dead", "logo"});
        table.push_back({"http://other.example/tv", "Other", "logo"});
        player.ReplaceStations(std::move(table));
        player.SetOutput(&output);
        player.SetClock([this] { return now; });
        player.AddListener([this](Change change, int) {
            if (change == Change::Stream) states.push_back(player.Stream());
        });
    }
    // Runs the clock on, a watchdog tick a second; `each` runs before every tick.
    template <typename Each>
    void RunSeconds(int seconds, Each each) {
        for (int s = 0; s < seconds; ++s) {
            each();
            now += 1000;
            player.WatchdogTick();
            NotePlays();
        }
    }
    void RunSeconds(int seconds) {
        RunSeconds(seconds, [] {});
    }
    void NotePlays() {
        for (const std::string& call : std::exchange(output.Calls, {}))
            if (call.rfind("play ", 0) == 0) playTimes.push_back(double(now - 1'000'000) / 1000);
    }
    // The opening fails at once, as a closed port does: libvlc logs, then ends the input.
    void RefuseAttempt() {
        player.StreamOpening();
        player.StreamLog("connection failed: Connection refused");
        player.StreamLog("cannot connect to dead.example:8080");
        player.StreamEnded();
    }
};

// A closed port: every attempt fails at once; the retries come after 2, 4, 8, 16 and 30 s, and
// after the fifth the player gives up: stopped, the play button back, the reason kept.
TEST_F(StreamHealthTest, AStationThatNeverPlaysIsRetriedWithGrowingWaitsAndGivenUp) {
    player.Play();
    NotePlays();
    RefuseAttempt();
    EXPECT_EQ(player.Stream(), (StreamStatus{StreamState::Reconnecting, 0, 1,
                                             "Cannot connect to dead.example:8080"}));
    std::size_t seen = playTimes.size();
    RunSeconds(120, [&] {
        // Each new attempt fails as it opens.
        if (playTimes.size() != seen) {
            seen = playTimes.size();
            RefuseAttempt();
        }
    });
    EXPECT_EQ(playTimes, (std::vector<double>{0, 2, 6, 14, 30, 60}));
    EXPECT_FALSE(player.Playing());
    EXPECT_EQ(player.Stream(),
              (StreamStatus{StreamState::Failed, 0, 0, "Cannot connect to dead.example:8080"}));
    EXPECT_EQ(app::StreamTexts::OverlayText(player.Stream()),
              "Station not available: Cannot connect to dead.example:8080");
    EXPECT_EQ(states[1].Try, 1);
    EXPECT_EQ(states.back().Try, 0);

    // A press of play starts afresh, with all its tries.
    player.TogglePlay();
    NotePlays();
    EXPECT_EQ(player.Stream().State, StreamState::Opening);
    EXPECT_EQ(playTimes.size(), 7u);
    RefuseAttempt();
    EXPECT_EQ(player.Stream().Try, 1);
}

// A server that accepts and never answers: no error comes, the watchdog's grace ends each
// attempt; the two minutes end the whole before the tries do. A station change while waiting
// for a retry starts afresh with the other station.
TEST_F(StreamHealthTest, AStationThatNeverAnswersIsGivenUpAfterTheTime) {
    player.Play();
    NotePlays();
    RunSeconds(130);
    EXPECT_FALSE(player.Playing());
    EXPECT_EQ(player.Stream().State, StreamState::Failed);
    EXPECT_EQ(player.Stream().Reason.rfind("No data for ", 0), 0u) << player.Stream().Reason;
    ASSERT_GE(playTimes.size(), 2u);
    EXPECT_LE(playTimes.back(), 120);
    EXPECT_EQ(playTimes[1] - playTimes[0], 12 + 2) << "the grace, then the first wait";

    player.SetRetrySettings({2, 600});
    player.Play();
    RunSeconds(12);
    EXPECT_EQ(player.Stream().State, StreamState::Reconnecting);
    output.Calls.clear();
    player.Next();
    EXPECT_EQ(output.Calls, std::vector<std::string>{"play http://other.example/tv"});
    EXPECT_EQ(player.Stream().State, StreamState::Opening);
    player.TimeReported();
    EXPECT_EQ(player.Stream().State, StreamState::Playing);
}

TEST_F(StreamHealthTest, BufferingIsShownUntilThePictureComes) {
    player.Play();
    player.StreamOpening();
    player.StreamBuffering(12.4f);
    EXPECT_EQ(player.Stream(), (StreamStatus{StreamState::Buffering, 12, 0, ""}));
    EXPECT_EQ(app::StreamTexts::OverlayText(player.Stream()), "Buffering 12 %");
    player.TimeReported();
    player.StreamBuffering(100.0f);  // libvlc reports its buffer while playing too
    EXPECT_EQ(player.Stream().State, StreamState::Playing);
    EXPECT_EQ(app::StreamTexts::OverlayText(player.Stream()), "");
    player.Stop();
    EXPECT_EQ(player.Stream().State, StreamState::Stopped);
}

// A stream that played and then ends (a file, a server that closed) has ended, whatever the
// log said while it opened; the watchdog takes it up again in its own rhythm.
TEST_F(StreamHealthTest, AStreamThatEndsAfterPlayingHasEnded) {
    player.Play();
    player.StreamOpening();
    player.StreamLog("connection failed: Connection refused");  // the first of two addresses
    player.TimeReported();
    EXPECT_EQ(player.Stream().State, StreamState::Playing);
    player.StreamEnded();
    EXPECT_EQ(player.Stream(), (StreamStatus{StreamState::Stalled, 0, 0, "The stream ended"}));
    NotePlays();
    RunSeconds(StationPlayer::StallGrace + 2);
    EXPECT_EQ(playTimes.size(), 2u) << "the start, and one restart";
    EXPECT_EQ(player.Stream(), (StreamStatus{StreamState::Reconnecting, 0, 1, "The stream ended"}));
}

// A station that played whose server goes down: each restart is refused at once. They come
// two seconds apart, so the station is back within seconds of its server, for QuickRetries in
// a row; then the watchdog's own rhythm. A restart that plays starts the count afresh.
TEST_F(StreamHealthTest, AStationThatPlayedIsTriedSoonAgainWhileItsServerIsDown) {
    player.Play();
    NotePlays();
    RunSeconds(5, [&] { player.TimeReported(); });
    player.StreamEnded();  // the server went down under the playing stream
    const int quick = StationPlayer::QuickRetries;
    std::size_t seen = playTimes.size();
    RunSeconds(2 * quick + 40, [&] {
        if (playTimes.size() != seen) {
            seen = playTimes.size();
            RefuseAttempt();
        }
    });
    ASSERT_GE(playTimes.size(), std::size_t(quick) + 4);
    EXPECT_LE(playTimes[1] - 5, 3) << "the first restart, in the watchdog's rhythm";
    for (int n = 2; n <= quick + 1; ++n) EXPECT_EQ(playTimes[n] - playTimes[n - 1], 2) << n;
    EXPECT_GE(playTimes[quick + 2] - playTimes[quick + 1], 11) << "then the rhythm again";
    EXPECT_TRUE(player.Playing()) << "a station that played is never given up";
    EXPECT_EQ(player.Stream().State, StreamState::Stalled);

    // The server is back: the next restart plays, and a later outage is tried soon again.
    seen = playTimes.size();
    RunSeconds(15, [&] {
        if (playTimes.size() != seen) {
            seen = playTimes.size();
            player.StreamOpening();
            player.TimeReported();
        }
        if (player.Stream().State == StreamState::Playing) player.TimeReported();
    });
    EXPECT_EQ(player.Stream().State, StreamState::Playing);
    player.StreamEnded();
    seen = playTimes.size();
    RunSeconds(8, [&] {
        if (playTimes.size() != seen) {
            seen = playTimes.size();
            RefuseAttempt();
        }
    });
    ASSERT_GE(playTimes.size(), seen);
    EXPECT_EQ(playTimes.back() - playTimes[playTimes.size() - 2], 2);
}

// The frozen picture: the displayed-picture count stands while the input (bytes or sound) goes
// on. Samples come once a second.
TEST_F(StreamHealthTest, APictureThatStandsWhileTheInputGoesOnIsRestarted) {
    struct Case {
        const char* Name;
        int DisplayedStep, BytesStep, AudioStep;
        bool Restarted;
    } const cases[] = {
        {"frozen picture, data goes on", 0, 1000, 0, true},
        {"frozen picture, sound goes on", 0, 0, 10, true},
        {"a still image the stream really sends", 1, 1000, 10, false},
        {"nothing arrives: the watchdog's, not this", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        player.Play();
        player.TimeReported();
        app::PictureCounts counts{100, 5000, 50};
        player.PictureSampled(counts);
        output.Calls.clear();
        int restartedAfter = 0;
        for (int s = 1; s <= 8 && restartedAfter == 0; ++s) {
            now += 1000;
            counts.Displayed += c.DisplayedStep;
            counts.DemuxBytes += c.BytesStep;
            counts.PlayedAudio += c.AudioStep;
            player.PictureSampled(counts);
            if (!output.Calls.empty()) restartedAfter = s;
        }
        EXPECT_EQ(restartedAfter != 0, c.Restarted);
        if (c.Restarted) {
            EXPECT_EQ(restartedAfter, 5);
            EXPECT_EQ(player.Stream(),
                      (StreamStatus{StreamState::Reconnecting, 0, 1, "The picture froze"}));
        }
        player.Stop();
    }
    // A stream without pictures (a radio station) has nothing to freeze.
    player.Play();
    player.TimeReported();
    output.Calls.clear();
    for (int s = 0; s < 8; ++s) {
        now += 1000;
        player.PictureSampled({0, 1000 * s, 10 * s});
    }
    EXPECT_TRUE(output.Calls.empty());
}

// The lines are libvlc 3's own, as it logs the failures reproduced in the playback tests.
TEST(StreamTextsTest, ReasonsComeFromLibvlcsLog) {
    const std::string address = "http://user:pw@tv.example:8000/ch1?x=1";
    struct Case {
        const char* Message;
        const char* Reason;  // null: the message gives none
    } const cases[] = {
        {"connection failed: Connection refused", "Cannot connect to tv.example:8000"},
        {"cannot connect to tv.example:8000", "Cannot connect to tv.example:8000"},
        {"HTTP 404 error", "The server says the stream does not exist (404)"},
        {"error: HTTP/1.0 404 Not Found", "The server says the stream does not exist (404)"},
        {"HTTP 503 error", "The server refused the stream (503)"},
        {"cannot resolve tv.example port 80 : Name or service not known", "Host not found"},
        {"HTTP connection failure", nullptr},
        {"Your input can't be opened", nullptr},
        {"HTTP 2000 error", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        const auto reason = app::StreamTexts::ReasonFromLog(c.Message, address);
        if (c.Reason == nullptr)
            EXPECT_FALSE(reason.has_value());
        else
            EXPECT_EQ(reason.value_or("(none)"), c.Reason);
    }
    EXPECT_EQ(app::StreamTexts::HostOf("udp://@239.0.0.1:1234"), "239.0.0.1:1234");
    EXPECT_EQ(app::StreamTexts::HostOf("clip.ts"), "clip.ts");
    EXPECT_EQ(app::StreamTexts::OverlayText({StreamState::Reconnecting, 0, 2, "No data for 15 s"}),
              "Reconnecting (2)\u2026 No data for 15 s");
}

}  // namespace
