// What the desktop's media widget is told of the stream: playing only once pictures or sound
// come, and otherwise what the stream does instead.

#include <gtest/gtest.h>

#include "app/form/DesktopControls.h"
#include "app/stations/StationOutput.h"
#include "app/stations/StationPlayer.h"
#include "app/stations/StreamTexts.h"

namespace {

using Status = services::MediaPlayerState::Status;

class SilentOutput : public app::StationOutput {
public:
    void Play(const std::string&) override {}
    void PauseOrStop() override {}
    void SetVolume(int) override {}
    void SetMute(bool) override {}
    void SetAspectRatio(const std::string&) override {}
};

TEST(DesktopStatusTest, PlayingOnlyOncePicturesComeAndStoppedOnceGivenUp) {
    app::StationPlayer player;
    SilentOutput output;
    std::int64_t now = 0;
    app::TStationTable table(1);
    table.push_back({"http://127.0.0.1:9/live.ts", "Live", ""});
    player.ReplaceStations(std::move(table));
    player.SetOutput(&output);
    player.SetClock([&] { return now; });
    EXPECT_EQ(app::DesktopControls::StatusOf(player), Status::Stopped);

    player.Play();
    player.StreamOpening();
    EXPECT_EQ(app::DesktopControls::StatusOf(player), Status::Paused)
        << "pressed, nothing shown yet";
    player.TimeReported();
    EXPECT_EQ(app::DesktopControls::StatusOf(player), Status::Playing);

    // The stream goes and never comes back: reconnecting is not playing, giving up is stopped.
    player.Stop();
    player.Play();
    for (int second = 0; second < 200 && player.Playing(); ++second) {
        player.StreamOpening();
        player.StreamLog("connection failed: Connection refused");
        player.StreamEnded();
        if (player.Stream().State == app::StreamState::Reconnecting) {
            EXPECT_EQ(app::DesktopControls::StatusOf(player), Status::Paused);
        }
        now += 1000;
        player.WatchdogTick();
    }
    EXPECT_EQ(player.Stream().State, app::StreamState::Failed);
    EXPECT_EQ(app::DesktopControls::StatusOf(player), Status::Stopped);
    EXPECT_NE(app::StreamTexts::OverlayText(player.Stream()).find("Cannot connect"),
              std::string::npos)
        << app::StreamTexts::OverlayText(player.Stream());
}

}  // namespace
