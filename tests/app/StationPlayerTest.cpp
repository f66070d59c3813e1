// The station player on its own, without a window: what each operation does to the state, what
// it asks of the output, and what it tells the listeners. The watchdog's one-second tick and the
// stream's time reports are driven by the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/stations/StationOutput.h"
#include "app/stations/StationPlayer.h"
#include "services/support/TempDir.h"

namespace {

using app::StationPlayer;
using Change = StationPlayer::Change;

// The output a test reads back: each call as a line.
class RecordedOutput : public app::StationOutput {
public:
    std::vector<std::string> Calls;
    void Play(const std::string& address) override { Calls.push_back("play " + address); }
    void PauseOrStop() override { Calls.push_back("stop"); }
    void SetVolume(int level) override { Calls.push_back("volume " + std::to_string(level)); }
    void SetMute(bool muted) override { Calls.push_back(muted ? "mute" : "unmute"); }
    void SetAspectRatio(const std::string& ratio) override { Calls.push_back("ratio " + ratio); }
    std::vector<std::string> Take() { return std::exchange(Calls, {}); }
};

app::TStationTable ThreeStations() {
    app::TStationTable table(1);
    for (int s = 1; s <= 3; ++s)
        table.push_back({"udp://s" + std::to_string(s), "Station " + std::to_string(s), "logo"});
    return table;
}

class StationPlayerTest : public testing::Test {
protected:
    StationPlayer player;
    RecordedOutput output;
    std::vector<std::pair<Change, int>> told;

    void SetUp() override {
        player.SetOutput(&output);
        player.ReplaceStations(ThreeStations());
        player.AddListener([this](Change c, int preset) { told.emplace_back(c, preset); });
    }
    std::vector<std::pair<Change, int>> Told() { return std::exchange(told, {}); }
};

TEST_F(StationPlayerTest, PlayStopAndSwitchingTellTheOutputAndTheListeners) {
    EXPECT_FALSE(player.Playing());
    player.Next();  // stopped: only the selection moves
    EXPECT_EQ(player.Current(), 2);
    EXPECT_TRUE(output.Take().empty());
    EXPECT_EQ(Told(), (std::vector<std::pair<Change, int>>{{Change::Station, 0}}));

    player.TogglePlay();
    EXPECT_TRUE(player.Playing());
    EXPECT_EQ(output.Take(), std::vector<std::string>{"play udp://s2"});
    EXPECT_EQ(Told(),
              (std::vector<std::pair<Change, int>>{{Change::Stream, 0}, {Change::Playing, 0}}));
    player.Play();  // already playing: nothing happens
    EXPECT_TRUE(output.Take().empty());

    player.Next();
    player.Next();  // the last station: stays
    player.Previous();
    EXPECT_EQ(player.Current(), 2);
    EXPECT_EQ(output.Take(), (std::vector<std::string>{"play udp://s3", "play udp://s2"}));
    player.Previous();
    player.Previous();  // the first: stays
    EXPECT_EQ(player.Current(), 1);

    player.TogglePlay();
    EXPECT_FALSE(player.Playing());
    EXPECT_EQ(output.Take(), (std::vector<std::string>{"play udp://s1", "stop"}));
    player.Stop();
    EXPECT_TRUE(output.Take().empty()) << "stopping twice";
}

TEST_F(StationPlayerTest, PresetsTuneOnlyToStationsOfTheTable) {
    player.Select(3);
    player.StorePreset(4);
    EXPECT_EQ(player.Preset(4), 3);
    EXPECT_EQ(Told().back(), std::make_pair(Change::Preset, 4));
    std::array<std::int32_t, StationPlayer::PresetCount + 1> presets{};
    presets[1] = 2;
    presets[2] = 9;   // past the end of the table
    presets[3] = -1;  // never a station
    player.SetPresets(presets);
    EXPECT_EQ(Told(), (std::vector<std::pair<Change, int>>{{Change::Preset, 0}}));
    EXPECT_EQ(player.Preset(4), 0) << "all twenty are replaced";

    player.Play();
    output.Take();
    for (int k : {2, 3, 5}) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(player.TunePreset(k));
        EXPECT_EQ(player.Current(), 3);
    }
    EXPECT_TRUE(output.Take().empty());
    EXPECT_TRUE(player.TunePreset(1));
    EXPECT_EQ(player.Current(), 2);
    EXPECT_EQ(output.Take(), std::vector<std::string>{"play udp://s2"});
}

TEST_F(StationPlayerTest, VolumeMuteAndPictureFormat) {
    struct Case {
        std::int32_t Asked, Kept;
    } const cases[] = {{66, 66}, {-5, 0}, {140, 100}, {0, 0}};
    for (const Case& c : cases) {
        player.SetVolume(c.Asked);
        EXPECT_EQ(player.Volume(), c.Kept);
        EXPECT_EQ(output.Take(), std::vector<std::string>{"volume " + std::to_string(2 * c.Kept)});
    }
    player.StreamOpening();
    EXPECT_EQ(output.Take(), std::vector<std::string>{"volume 0"}) << "the new stream's level";

    player.ToggleMute();
    player.ToggleMute();
    EXPECT_EQ(output.Take(), (std::vector<std::string>{"mute", "unmute"}));

    // The button alternates on its own, whatever the menu chose in between.
    player.ToggleAspectRatio();
    player.SetAspectRatio("4:3");
    player.ToggleAspectRatio();
    player.ToggleAspectRatio();
    EXPECT_EQ(output.Take(),
              (std::vector<std::string>{"ratio 16:9", "ratio 4:3", "ratio 4:3", "ratio 16:9"}));
}

// A stream that played and then stopped reporting is opened again at the watchdog's old rhythm:
// at the third silent tick, then after a grace of ten ticks counted from the reports seen so
// far; one that keeps reporting is left alone. The state says what happens meanwhile.
TEST_F(StationPlayerTest, TheWatchdogRestartsAStreamThatPlayedAndStoppedReporting) {
    std::int64_t now = 0;
    player.SetClock([&now] { return now; });
    player.Play();
    output.Take();
    auto restartsAfter = [&](int ticks, bool reporting) {
        int restarts = 0;
        for (int t = 0; t < ticks; ++t) {
            if (reporting) player.TimeReported();
            now += 1000;
            player.WatchdogTick();
            for (const std::string& call : output.Take()) restarts += call == "play udp://s1";
        }
        return restarts;
    };
    EXPECT_EQ(restartsAfter(60, true), 0) << "a stream that advances";
    EXPECT_EQ(player.Stream().State, app::StreamState::Playing);
    EXPECT_EQ(restartsAfter(1, false), 0);
    EXPECT_EQ(player.Stream(),
              (app::StreamStatus{app::StreamState::Stalled, 0, 0, "No data for 2 s"}));
    EXPECT_EQ(restartsAfter(1, false), 1) << "stopped advancing";
    EXPECT_EQ(player.Stream(),
              (app::StreamStatus{app::StreamState::Reconnecting, 0, 1, "No data for 3 s"}));
    EXPECT_EQ(restartsAfter(StationPlayer::StallGrace, false), 0) << "a new grace";
    EXPECT_EQ(restartsAfter(1, false), 1) << "and again, for as long as it takes";
    EXPECT_EQ(player.Stream().Try, 2);
    EXPECT_TRUE(player.Playing()) << "a stream that played is never given up";
    EXPECT_EQ(restartsAfter(1, true), 0);
    EXPECT_EQ(player.Stream().State, app::StreamState::Playing) << "back";

    // libvlc's own end of a stream that played: the reason stays for the watchdog's restart.
    player.StreamEnded();
    EXPECT_EQ(player.Stream(),
              (app::StreamStatus{app::StreamState::Stalled, 0, 0, "The stream ended"}));
    EXPECT_EQ(restartsAfter(2, false), 1);
    EXPECT_EQ(player.Stream(),
              (app::StreamStatus{app::StreamState::Reconnecting, 0, 1, "The stream ended"}));
}

TEST_F(StationPlayerTest, AStationFileThatCannotBeReadKeepsTheTableAndListsWhatWasRead) {
    servicetest::TempDir dir;
    const std::filesystem::path file = std::filesystem::path(dir.Path()) / "tvstations.txt";
    EXPECT_ANY_THROW(player.LoadStations(dir / "missing.txt"));
    EXPECT_EQ(player.Stations().size(), 4u) << "the table stays";
    EXPECT_EQ(player.ListedCount(), 0) << "the list is empty";
    EXPECT_EQ(Told().back(), std::make_pair(Change::Stations, 0));
    player.Select(1);
    player.Next();
    EXPECT_EQ(player.Current(), 1) << "no listed station to go on to";

    std::ofstream(file, std::ios::binary) << "udp://a\r\nA\r\nlogo\r\nudp://b\r\n";
    EXPECT_ANY_THROW(player.LoadStations(file.string()));
    EXPECT_EQ(player.ListedNames(), std::vector<std::string>{"A"});

    std::ofstream(file, std::ios::binary) << "udp://a\r\nA\r\nlogo\r\nudp://b\r\nB\r\nlogo\r\n";
    player.LoadStations(file.string());
    EXPECT_EQ(player.ListedNames(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(player.StationOf(2)->Address, "udp://b");
    EXPECT_EQ(player.StationOf(3), nullptr);
}

TEST_F(StationPlayerTest, AListenerMayRemoveItselfWhileItIsTold) {
    int calls = 0;
    int id = 0;
    id = player.AddListener([&](Change, int) {
        ++calls;
        player.RemoveListener(id);
    });
    player.SetVolume(10);
    player.SetVolume(20);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(told.size(), 2u) << "the other listener hears both";
}

}  // namespace
