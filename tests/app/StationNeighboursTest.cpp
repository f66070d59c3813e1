// Which stations the station player asks its output to open ahead: the neighbours of the one
// that plays (the next, the previous, the one watched before), told at every change while
// playing and taken back when playing ends.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/stations/StationDetails.h"
#include "app/stations/StationOutput.h"
#include "app/stations/StationPlayer.h"

namespace {

using app::StationPlayer;

// The output a test reads back: the plays, the stops and each list of stations ahead.
class AheadOutput : public app::StationOutput {
public:
    std::vector<std::string> Calls;
    void Play(const std::string& address) override { Calls.push_back("play " + address); }
    void PlayWithHeaders(const std::string& address, const app::StreamHeaders& h) override {
        Calls.push_back("play " + address + " " + h.UserAgent);
    }
    void PauseOrStop() override { Calls.push_back("stop"); }
    void SetVolume(int) override {}
    void SetMute(bool) override {}
    void SetAspectRatio(const std::string&) override {}
    void KeepAhead(const std::vector<AheadStation>& stations) override {
        std::string line = "ahead";
        for (const AheadStation& s : stations)
            line +=
                " " + s.Address + (s.Headers.UserAgent.empty() ? "" : "|" + s.Headers.UserAgent);
        Calls.push_back(line);
    }
    std::vector<std::string> Take() { return std::exchange(Calls, {}); }
};

app::TStationTable Stations(int count) {
    app::TStationTable table(1);
    for (int s = 1; s <= count; ++s)
        table.push_back({"udp://s" + std::to_string(s), "Station " + std::to_string(s), "logo"});
    return table;
}

TEST(StationNeighboursTest, TheNextThePreviousAndTheOneWatchedBeforeWithinTheList) {
    struct Case {
        int Current;
        int Before;  // watched before the current one; 0: none
        int Count;
        std::vector<std::int32_t> Expected;
    };
    const Case cases[] = {
        {3, 0, 2, {4, 2}},     // the middle of the list
        {1, 0, 2, {2}},        // the first has no previous
        {5, 0, 2, {4}},        // the last has no next
        {5, 0, 1, {4}},        // one: the next, or the previous where there is no next
        {3, 0, 0, {}},         // none asked for
        {3, 1, 3, {4, 2, 1}},  // three: the one watched before comes last
        {3, 2, 3, {4, 2}},     // ... and never twice
        {3, 1, 2, {4, 2}},     // two leave it out
        {1, 1, 3, {2}},        // never the current one
    };
    for (const Case& c : cases) {
        StationPlayer player;
        player.ReplaceStations(Stations(5));
        if (c.Before != 0) player.Select(c.Before);
        player.Select(c.Current);
        EXPECT_EQ(player.Neighbours(c.Count), c.Expected)
            << "current " << c.Current << ", before " << c.Before << ", count " << c.Count;
    }
}

TEST(StationNeighboursTest, TheOutputHearsThemAtEveryChangeWhilePlayingAndNoneOnceStopped) {
    StationPlayer player;
    AheadOutput output;
    player.ReplaceStations(Stations(3));
    player.SetOutput(&output);
    player.SetAheadCount(2);

    player.Next();  // stopped: nothing opens, nothing ahead
    EXPECT_TRUE(output.Take().empty());
    player.Play();
    EXPECT_EQ(output.Take(),
              (std::vector<std::string>{"play udp://s2", "ahead udp://s3 udp://s1"}));
    player.Next();
    EXPECT_EQ(output.Take(), (std::vector<std::string>{"play udp://s3", "ahead udp://s2"}));
    player.Stop();
    EXPECT_EQ(output.Take(), (std::vector<std::string>{"stop", "ahead"}));
}

TEST(StationNeighboursTest, AStationWhoseServerWantsItsOwnHeadersIsOpenedAheadWithThem) {
    StationPlayer player;
    AheadOutput output;
    app::PlaylistDetails details;
    app::StationDetails withAgent;
    withAgent.UserAgent = "Agent/1";
    details.Stations[app::StationDetailsKey("udp://s2", "Station 2")] = withAgent;
    player.SetPlaylistDetails(std::move(details));
    player.ReplaceStations(Stations(3));
    player.SetOutput(&output);
    player.SetAheadCount(1);
    player.Play();
    EXPECT_EQ(output.Take(), (std::vector<std::string>{"play udp://s1", "ahead udp://s2|Agent/1"}));
}

TEST(StationNeighboursTest, NoneAskedForTellsTheOutputNothing) {
    StationPlayer player;
    AheadOutput output;
    player.ReplaceStations(Stations(3));
    player.SetOutput(&output);
    player.Play();
    player.Next();
    player.Stop();
    EXPECT_EQ(output.Take(), (std::vector<std::string>{"play udp://s1", "play udp://s2", "stop"}));
}

}  // namespace
