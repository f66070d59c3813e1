// The real program driven from the desktop's media controls over a private session bus: play
// and pause, the next station, the volume, read back from the bus and from the window's pixels.

#include <gtest/gtest.h>

#include <string>

#include "services/support/PrivateSessionBus.h"
#include "support/RunningProgram.h"

namespace {

using platform::Bitmap32;
using platform::Rect;

constexpr const char* Name = "org.mpris.MediaPlayer2.telvaro";
constexpr const char* Path = "/org/mpris/MediaPlayer2";
constexpr const char* Player = "org.mpris.MediaPlayer2.Player";

class MediaKeysGuiTest : public guitest::RunningProgramTest {
protected:
    servicetest::PrivateSessionBus bus;

    void StartOnTheBus() {
        ASSERT_TRUE(bus.Running()) << "no dbus-daemon";
        StartProgram({}, {bus.Environment()});
        ASSERT_TRUE(WaitForMainWindow());
        ASSERT_TRUE(guitest::WaitFor([&] { return !Get("PlaybackStatus").empty(); }, 10000))
            << "the player is not on the bus";
    }
    // A property of the player as dbus-send prints it; "" when it cannot be read.
    std::string Get(const std::string& property) {
        bool ok = false;
        const std::string reply = bus.Send(
            std::string("--dest=") + Name + " " + Path +
                " org.freedesktop.DBus.Properties.Get string:" + Player + " string:" + property,
            &ok);
        return ok ? reply : std::string();
    }
    bool Call(const std::string& method) {
        bool ok = false;
        bus.Send(std::string("--dest=") + Name + " " + Path + " " + Player + "." + method, &ok);
        return ok;
    }
    bool Shows(const std::string& property, const std::string& text) {
        return guitest::WaitFor([&] { return Get(property).find(text) != std::string::npos; },
                                5000);
    }
    // The test card's colour bars in the video panel (client coordinates).
    Bitmap32 Bars() { return Grab(Rect::FromSize(40, 130, 380, 40)); }
    static bool Dark(const Bitmap32& b) {
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                if ((b.GetPixel(x, y) & 0xC0C0C0) != 0) return false;
        return true;
    }
};

TEST_F(MediaKeysGuiTest, PlayPauseNextAndVolumeFromTheBusDriveTheWindow) {
    StartOnTheBus();
    EXPECT_TRUE(Shows("PlaybackStatus", "\"Stopped\""));
    EXPECT_TRUE(Shows("Metadata", "/org/telvaro/station/1"));

    ASSERT_TRUE(Call("PlayPause"));
    EXPECT_TRUE(Shows("PlaybackStatus", "\"Playing\""));
    EXPECT_TRUE(guitest::WaitFor([&] { return !Dark(Bars()); }, 10000)) << "nothing plays";

    // The volume gauge: its pixels change with the level the bus sets.
    const Rect gauge = Rect::FromSize(164, 296 + 4, 9, 85);
    const Bitmap32 before = Grab(gauge);
    bool ok = false;
    bus.Send(std::string("--dest=") + Name + " " + Path +
                 " org.freedesktop.DBus.Properties.Set string:" + Player +
                 " string:Volume variant:double:0.8",
             &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(Shows("Volume", "double 0.8"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(Same(before, Grab(gauge))) << "the gauge did not move";

    ASSERT_TRUE(Call("Next"));
    EXPECT_TRUE(Shows("Metadata", "/org/telvaro/station/2"));
    ASSERT_TRUE(Call("PlayPause"));
    EXPECT_TRUE(Shows("PlaybackStatus", "\"Stopped\""));
    EXPECT_TRUE(program->Running());
}

}  // namespace
