// The station browser of the real program under a private X server, with a large imported
// playlist: Ctrl+F opens it over the video, typing part of a name finds the station, Enter plays
// it, and the desktop's media controls (on a private session bus) name the station that plays.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/stations/StationImport.h"
#include "services/support/PrivateSessionBus.h"
#include "support/RunningProgram.h"

namespace {

namespace fs = std::filesystem;
using platform::Bitmap32;
using platform::Rect;

// 3 000 stations in twenty groups, with long and Czech names; one of them is the name to find.
std::string LargePlaylist() {
    std::string text = "#EXTM3U\n";
    for (int i = 1; i <= 3000; ++i) {
        std::string name = i == 2345
                               ? "Žluťoučká Šumava Regionální"
                               : (i % 3 == 0 ? "Česká stanice " : "Station ") + std::to_string(i) +
                                     (i % 5 == 0 ? " — with a long subtitle, cut short" : "");
        text += "#EXTINF:-1 group-title=\"Skupina " + std::to_string((i - 1) / 150 + 1) + "\"," +
                name + "\nhttp://127.0.0.1:9/" + std::to_string(i) + ".ts\n";
    }
    return text;
}

class StationBrowserGuiTest : public guitest::RunningProgramTest {
protected:
    servicetest::PrivateSessionBus bus;

    std::string Metadata() {
        bool ok = false;
        const std::string reply = bus.Send(
            "--dest=org.mpris.MediaPlayer2.telvaro /org/mpris/MediaPlayer2 "
            "org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player "
            "string:Metadata",
            &ok);
        return ok ? reply : std::string();
    }
    static void Keys(const std::string& xdotool) {
        ASSERT_TRUE(guitest::RunCommand("xdotool " + xdotool));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    // The upper part of the video area, which the browser covers while it is open.
    Bitmap32 VideoTop() { return Grab(Rect::FromSize(0, 0, 461, 120)); }
};

TEST_F(StationBrowserGuiTest, CtrlFTypingAndEnterPlayTheStationFound) {
    ASSERT_TRUE(bus.Running()) << "no dbus-daemon";
    StartProgram(
        [](const fs::path& copy) {
            std::ofstream(copy / "large.m3u", std::ios::binary) << LargePlaylist();
            ASSERT_TRUE(app::ImportStationList((copy / "large.m3u").string(), copy.string() + "/")
                            .Imported);
        },
        {bus.Environment()});
    ASSERT_TRUE(WaitForMainWindow());
    ASSERT_TRUE(guitest::WaitFor([&] { return !Metadata().empty(); }, 10000))
        << "the player is not on the bus";
    Pointer(100, 60);
    const Bitmap32 closed = VideoTop();

    Keys("key ctrl+f");
    ASSERT_TRUE(guitest::WaitFor([&] { return !Same(closed, VideoTop()); }, 5000))
        << "Ctrl+F showed nothing over the video";
    const Bitmap32 open = VideoTop();
    Keys("type --delay 60 'zlutoucka sum'");
    EXPECT_FALSE(Same(open, VideoTop())) << "typing did not change the browser";
    Keys("key Return");
    EXPECT_TRUE(guitest::WaitFor(
        [&] {
            const std::string metadata = Metadata();
            return metadata.find("/org/telvaro/station/2345") != std::string::npos &&
                   metadata.find("Šumava") != std::string::npos;
        },
        10000))
        << Metadata();
    EXPECT_TRUE(program->Running());
}

}  // namespace
