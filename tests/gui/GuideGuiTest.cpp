// The programme guide in the real program under a private X server: the guide the playlist's
// header names is read at the start, the desktop's media controls (a private session bus) name
// the programme on now, the I key shows the banner over the video, and a later start shows the
// guide from its cache with the guide file gone.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/stations/StationImport.h"
#include "services/support/PrivateSessionBus.h"
#include "support/RunningProgram.h"

namespace {

namespace fs = std::filesystem;
using platform::Bitmap32;
using platform::Rect;

// XMLTV's time of a moment, in UTC.
std::string GuideTime(std::time_t t) {
    std::tm utc{};
    ::gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S +0000", &utc);
    return text;
}

// Three channels; the first has a programme on now and one after it.
std::string Guide(std::time_t now) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
    for (int c = 1; c <= 3; ++c)
        xml += "<channel id=\"ch" + std::to_string(c) + ".test\"><display-name>Kanál " +
               std::to_string(c) + "</display-name></channel>\n";
    const auto programme = [&](int channel, std::time_t start, std::time_t stop,
                               const std::string& title) {
        xml += "<programme start=\"" + GuideTime(start) + "\" stop=\"" + GuideTime(stop) +
               "\" channel=\"ch" + std::to_string(channel) + ".test\"><title>" + title +
               "</title><desc>Popis pořadu</desc></programme>\n";
    };
    programme(1, now - 1800, now + 1800, "Večerní zprávy");
    programme(1, now + 1800, now + 5400, "Počasí a sport");
    programme(2, now - 600, now + 600, "Dokument o přírodě");
    return xml + "</tv>\n";
}

std::string Playlist(const fs::path& guide) {
    std::string text = "#EXTM3U x-tvg-url=\"" + guide.string() + "\"\n";
    for (int c = 1; c <= 3; ++c)
        text += "#EXTINF:-1 tvg-id=\"ch" + std::to_string(c) + ".test\",Stanice " +
                std::to_string(c) + "\nhttp://127.0.0.1:9/" + std::to_string(c) + ".ts\n";
    return text;
}

class GuideGuiTest : public guitest::RunningProgramTest {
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
    bool MetadataShows(const std::string& text, int timeoutMs) {
        return guitest::WaitFor([&] { return Metadata().find(text) != std::string::npos; },
                                timeoutMs);
    }
    // The lower part of the video area, where the banner shows.
    Bitmap32 VideoBottom() { return Grab(Rect::FromSize(0, 200, 461, 90)); }
};

TEST_F(GuideGuiTest, TheGuideNamedByThePlaylistIsReadShownAndKeptForTheNextStart) {
    ASSERT_TRUE(bus.Running()) << "no dbus-daemon";
    fs::path guide;
    StartProgram(
        [&](const fs::path& copy) {
            guide = copy / "guide.xml";
            std::ofstream(guide, std::ios::binary) << Guide(std::time(nullptr));
            std::ofstream(copy / "list.m3u", std::ios::binary) << Playlist(guide);
            ASSERT_TRUE(
                app::ImportStationList((copy / "list.m3u").string(), copy.string() + "/").Imported);
        },
        {bus.Environment()});
    ASSERT_TRUE(WaitForMainWindow());
    // Station 1 is the current one: the desktop names its programme, by the station.
    EXPECT_TRUE(MetadataShows("Večerní zprávy", 20000)) << Metadata();
    EXPECT_NE(Metadata().find("Stanice 1"), std::string::npos) << Metadata();

    // I shows the banner over the bottom of the video.
    Pointer(230, 150);
    const Bitmap32 before = VideoBottom();
    ASSERT_TRUE(guitest::RunCommand("xdotool key i"));
    EXPECT_TRUE(guitest::WaitFor([&] { return !Same(before, VideoBottom()); }, 5000))
        << "I showed no banner";

    // A later start shows the guide from its cache, with the guide's file gone.
    const fs::path cache = fs::path(config.Path()) / "telvaro" / "guide" / "guide.cache";
    ASSERT_TRUE(guitest::WaitFor([&] { return fs::exists(cache); }, 10000)) << "no cache written";
    program.reset();
    ASSERT_TRUE(guitest::WaitFor([] { return !WindowShown(Title); }, 10000));
    fs::remove(guide);
    program = std::make_unique<servicetest::ChildProcess>(
        dir / "telvaro", std::vector<std::string>{},
        std::vector<std::string>{"XDG_CONFIG_HOME=" + config.Path(),
                                 "XDG_CACHE_HOME=" + config.Path(), bus.Environment()});
    ASSERT_TRUE(WaitForMainWindow());
    EXPECT_TRUE(MetadataShows("Večerní zprávy", 20000)) << Metadata();
}

}  // namespace
