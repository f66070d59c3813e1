// The real program driven from the desktop's media controls over a private session bus: play
// and pause, the next station, the volume, read back from the bus and from the window's pixels.

#include <gtest/gtest.h>

#include <systemd/sd-bus.h>

#include <chrono>
#include <cstdio>
#include <fstream>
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

// The wheel over the gauge and over the playing video sets the volume the bus reads: the
// wheel goes through the same player as the media keys. The video is libvlc's own window
// inside the panel; the wheel over it still reaches the program.
TEST_F(MediaKeysGuiTest, TheWheelOverTheGaugeAndTheVideoSetsTheVolumeTheBusReads) {
    StartOnTheBus();
    EXPECT_TRUE(Shows("Volume", "double 0.3"));
    Pointer(168, 340, "click 4");  // a notch away from the user over the gauge
    EXPECT_TRUE(Shows("Volume", "double 0.36"));
    ASSERT_TRUE(Call("PlayPause"));
    EXPECT_TRUE(guitest::WaitFor([&] { return !Dark(Bars()); }, 10000)) << "nothing plays";
    Pointer(230, 150, "click 5 click 5");  // two notches towards the user over the video
    EXPECT_TRUE(Shows("Volume", "double 0.24"));
    EXPECT_TRUE(Shows("Metadata", "/org/telvaro/station/1"));
}

// 10 000 Next in one burst over a long list while playing, then Quit: the window closes at
// once instead of working through a station change a call on the player thread.
TEST_F(MediaKeysGuiTest, QuitAfterABurstOfNextClosesAtOnce) {
    ASSERT_TRUE(bus.Running()) << "no dbus-daemon";
    StartProgram(
        [](const std::filesystem::path& copy) {
            std::ofstream list(copy / "tvstations.txt", std::ios::binary);
            for (int i = 1; i <= 300; ++i) list << "testcard.avi\r\nStanice " << i << "\r\n\r\n";
        },
        {bus.Environment()});
    ASSERT_TRUE(WaitForMainWindow());
    ASSERT_TRUE(guitest::WaitFor([&] { return !Get("PlaybackStatus").empty(); }, 10000));
    ASSERT_TRUE(Call("PlayPause"));
    EXPECT_TRUE(Shows("PlaybackStatus", "\"Playing\""));

    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
    sd_bus* client = nullptr;
    ASSERT_GE(sd_bus_open_user(&client), 0);
    auto send = [&](const char* method) {
        sd_bus_message* m = nullptr;
        sd_bus_message_new_method_call(client, &m, Name, Path, Player, method);
        sd_bus_message_set_expect_reply(m, 0);
        sd_bus_send(client, m, nullptr);
        sd_bus_message_unref(m);
    };
    for (int i = 0; i < 10000; ++i) send("Next");
    sd_bus_flush(client);
    // Every call has reached the window: the list's end is the station now.
    EXPECT_TRUE(guitest::WaitFor(
        [&] { return Get("Metadata").find("/org/telvaro/station/300") != std::string::npos; },
        20000));
    const auto quit = std::chrono::steady_clock::now();
    bool ok = false;
    bus.Send(std::string("--dest=") + Name + " " + Path + " org.mpris.MediaPlayer2.Quit", &ok);
    EXPECT_TRUE(ok);
    const bool ended = program->Wait(20000);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - quit);
    sd_bus_flush_close_unref(client);
    ASSERT_TRUE(ended);
    EXPECT_EQ(program->ExitCode(), 0);
    std::printf("closed %lld ms after Quit behind 10 000 Next\n", (long long)took.count());
    EXPECT_LT(took, std::chrono::seconds(5));
}

}  // namespace
