// What a playlist says of its stations beyond the three lines of the station list: read from the
// playlist, kept in the side file by the import, read back as outside input, and found by the
// model for the stations of whatever list is loaded.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/stations/M3uPlaylist.h"
#include "app/stations/StationDetails.h"
#include "app/stations/StationImport.h"
#include "app/stations/StationPlayer.h"
#include "services/support/TempDir.h"

namespace {

using app::PlaylistDetails;
using app::StationDetails;
using app::TPrg;
using servicetest::ReadFile;
using servicetest::TempDir;
using servicetest::WriteFile;

const std::string Playlist =
    "#EXTM3U url-tvg=\"http://old.example/epg.xml\" x-tvg-url=\"http://guide.example/epg.xml.gz\"\n"
    "#EXTINF:-1 tvg-id=\"ct1.cz\" tvg-name=\"CT 1\" tvg-shift=\"+1\" tvg-chno=\"1\" "
    "tvg-logo=\"http://logos.example/ct1.png\" group-title=\"Zprávy, CZ\",ČT1 HD\n"
    "http://tv.example/ct1.m3u8\n"
    "#EXTINF:-1,Nova\n"
    "#EXTGRP:Filmy\n"
    "http://tv.example/nova.m3u8\n"
    "#EXTINF:-1 group-title=\"Sport\",Bare\n"
    "#EXTGRP:ignored, group-title wins\n"
    "http://tv.example/bare\n"
    "http://tv.example/plain\n";

TEST(StationDetailsTest, ThePlaylistsAttributesAreKeptStationByStation) {
    const app::M3uPlaylist playlist = app::ReadM3uPlaylist(Playlist, "/srv");
    ASSERT_EQ(playlist.Stations.size(), 4u);
    ASSERT_EQ(playlist.Details.size(), 4u);
    EXPECT_EQ(playlist.GuideAddress, "http://guide.example/epg.xml.gz");
    const StationDetails& ct1 = playlist.Details[0];
    EXPECT_EQ(ct1.Group, "Zprávy, CZ");
    EXPECT_EQ(ct1.GuideId, "ct1.cz");
    EXPECT_EQ(ct1.GuideName, "CT 1");
    EXPECT_EQ(ct1.GuideShift, "+1");
    EXPECT_EQ(ct1.Number, "1");
    EXPECT_EQ(ct1.LogoAddress, "http://logos.example/ct1.png");
    EXPECT_EQ(playlist.Stations[0].Logo, "ct1");  // the list's logo line as before
    EXPECT_EQ(playlist.Details[1].Group, "Filmy");
    EXPECT_EQ(playlist.Details[2].Group, "Sport");
    EXPECT_TRUE(playlist.Details[3].Empty());
    // The header's older name counts when it is the only one.
    EXPECT_EQ(app::ReadM3uPlaylist("#EXTM3U url-tvg=\"http://g.example/x\"\nhttp://a\n", "/")
                  .GuideAddress,
              "http://g.example/x");
}

// Whatever a playlist held (tabs, backslashes, line breaks from an #EXTGRP-less attribute) comes
// back as it was, and the key keeps stations of the same name apart.
TEST(StationDetailsTest, TheSideFileGivesBackWhatWasWritten) {
    const std::vector<TPrg> stations = {{"http://a.example/1", "Jedna", "l"},
                                        {"http://a.example/2", "Tab\there", ""},
                                        {"http://a.example/3", "Jedna", ""},
                                        {"http://a.example/4", "Nothing said", ""}};
    std::vector<StationDetails> details(4);
    details[0] = {"Group\\with\\backslashes", "id1", "N", "-2", "7", "file:///logo.png", "", ""};
    details[1] = {"G\r\nline", "", "", "", "", "", "", ""};
    details[2] = {"Other", "id3", "", "", "", "", "", ""};
    const PlaylistDetails read =
        app::ReadStationDetails(app::StationDetailsText(stations, details, "http://g\\x"));
    EXPECT_EQ(read.GuideAddress, "http://g\\x");
    ASSERT_EQ(read.Stations.size(), 3u);  // the fourth said nothing and is left out
    ASSERT_NE(read.Find(stations[0]), nullptr);
    EXPECT_EQ(read.Find(stations[0])->Group, "Group\\with\\backslashes");
    EXPECT_EQ(read.Find(stations[0])->LogoAddress, "file:///logo.png");
    EXPECT_EQ(read.Find(stations[1])->Group, "G\r\nline");
    EXPECT_EQ(read.Find(stations[2])->GuideId, "id3");
    EXPECT_EQ(read.Find(stations[3]), nullptr);
    // Same address, another name: not the same station.
    EXPECT_EQ(read.Find(TPrg{"http://a.example/1", "Renamed", "l"}), nullptr);
}

// The headers a stream wants live on lines of their own after the station's line, which stays
// as the first version of the file wrote it: a reader of that version skips the new lines and
// keeps everything else. A file of that version reads as before.
TEST(StationDetailsTest, HeadersAreKeptOnLinesAnOlderReaderSkips) {
    const std::vector<TPrg> stations = {{"http://a.example/1", "Both", ""},
                                        {"http://a.example/2", "Only headers", ""},
                                        {"http://a.example/3", "None", ""}};
    std::vector<StationDetails> details(3);
    details[0] = {"Sport", "id1", "", "", "", "", "Mozilla/5.0 (X11)", "https://r.example/\\x"};
    details[1].Referrer = "https://portal.example/";
    details[2].GuideId = "id3";
    const std::string text = app::StationDetailsText(stations, details, "");
    EXPECT_EQ(text,
              "#TELVARO-STATION-DETAILS 1\n"
              "station\thttp://a.example/1\tBoth\tSport\tid1\t\t\t\t\n"
              "http\thttp://a.example/1\tBoth\tMozilla/5.0 (X11)\thttps://r.example/\\\\x\n"
              "http\thttp://a.example/2\tOnly headers\t\thttps://portal.example/\n"
              "station\thttp://a.example/3\tNone\t\tid3\t\t\t\t\n");

    const PlaylistDetails read = app::ReadStationDetails(text);
    ASSERT_EQ(read.Stations.size(), 3u);
    const StationDetails* both = read.Find(stations[0]);
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->Group, "Sport");
    EXPECT_EQ(both->UserAgent, "Mozilla/5.0 (X11)");
    EXPECT_EQ(both->Referrer, "https://r.example/\\x");
    const StationDetails* headersOnly = read.Find(stations[1]);
    ASSERT_NE(headersOnly, nullptr);
    EXPECT_FALSE(headersOnly->HasAttributes());
    EXPECT_EQ(headersOnly->UserAgent, "");
    EXPECT_EQ(headersOnly->Referrer, "https://portal.example/");
    EXPECT_FALSE(read.Find(stations[2])->HasHeaders());

    // Written before the headers were kept: read as it always was.
    const PlaylistDetails old = app::ReadStationDetails(
        "#TELVARO-STATION-DETAILS 1\nguide\thttp://g.example/epg.xml\n"
        "station\thttp://a.example/1\tBoth\tSport\tid1\t\t\t\t\n");
    EXPECT_EQ(old.GuideAddress, "http://g.example/epg.xml");
    ASSERT_NE(old.Find(stations[0]), nullptr);
    EXPECT_EQ(old.Find(stations[0])->GuideId, "id1");
    EXPECT_FALSE(old.Find(stations[0])->HasHeaders());
}

// The side file is anyone's to write: a header value read from it goes out only when it could
// have come from a playlist, whatever the line's order.
TEST(StationDetailsTest, HeaderValuesReadBackAreCheckedAgain) {
    const TPrg station{"http://a", "A", ""};
    struct Case {
        const char* what;
        std::string lines;
        std::string userAgent;
        std::string referrer;
    };
    const std::vector<Case> cases = {
        {"headers before the station's line",
         "http\thttp://a\tA\tAgent\tRef\nstation\thttp://a\tA\tG\t\t\t\t\t\n", "Agent", "Ref"},
        {"an escaped line break drops its value only",
         "http\thttp://a\tA\tAgent\\r\\nX-Evil: 1\tRef\n", "", "Ref"},
        {"a raw control character", "http\thttp://a\tA\tAg\x01nt\tRef\n", "", "Ref"},
        {"a value over the limit",
         "http\thttp://a\tA\tAgent\t" + std::string(app::MaxHeaderValueBytes + 1, 'r') + "\n",
         "Agent", ""},
        {"bytes that are no UTF-8", "http\thttp://a\tA\t\xFF\xFE\tRef\n", "", "Ref"},
        {"too many fields", "http\thttp://a\tA\tAgent\tRef\textra\n", "", ""},
        {"too few fields", "http\thttp://a\tA\tAgent\n", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlaylistDetails read =
            app::ReadStationDetails("#TELVARO-STATION-DETAILS 1\n" + c.lines);
        const StationDetails* found = read.Find(station);
        EXPECT_EQ(found ? found->UserAgent : "", c.userAgent);
        EXPECT_EQ(found ? found->Referrer : "", c.referrer);
        if (c.lines.find("station") != std::string::npos) {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->Group, "G");  // the station's line keeps its own fields
        }
    }
}

TEST(StationDetailsTest, BadLinesAreSkippedAndTheRestKept) {
    const std::string good = "station\thttp://a\tA\tG\t\t\t\t\t\n";
    struct Case {
        const char* what;
        std::string text;
        std::size_t kept;
    };
    const std::vector<Case> cases = {
        {"another file's first line", "hello\n" + good, 0},
        {"too few fields", "#TELVARO-STATION-DETAILS 1\nstation\thttp://b\tB\tG\n" + good, 1},
        {"too many fields",
         "#TELVARO-STATION-DETAILS 1\nstation\thttp://b\tB\tG\t\t\t\t\t\textra\n" + good, 1},
        {"an unknown escape",
         "#TELVARO-STATION-DETAILS 1\nstation\thttp://b\tB\t\\q\t\t\t\t\t\n" + good, 1},
        {"a stray backslash at the end",
         "#TELVARO-STATION-DETAILS 1\nstation\thttp://b\tB\t\t\t\t\t\t\\\n" + good, 1},
        {"a line over the limit",
         "#TELVARO-STATION-DETAILS 1\nstation\thttp://b\tB\t" +
             std::string(app::MaxDetailsLineBytes, 'x') + "\t\t\t\t\t\n" + good,
         1},
        {"an unknown tag and CR LF ends", "#TELVARO-STATION-DETAILS 1\r\nfuture\tthing\r\n" + good,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlaylistDetails read = app::ReadStationDetails(c.text);
        EXPECT_EQ(read.Stations.size(), c.kept);
        if (c.kept > 0) {
            EXPECT_NE(read.Find(TPrg{"http://a", "A", ""}), nullptr);
        }
    }
}

TEST(StationDetailsTest, OnlyARegularFileOfBoundedSizeIsRead) {
    TempDir dir;
    const std::string path = dir.Path() + "/details.txt";
    EXPECT_TRUE(app::LoadStationDetails(path).Stations.empty());  // missing
    std::filesystem::create_directory(path);
    EXPECT_TRUE(app::LoadStationDetails(path).Stations.empty());  // a folder
    std::filesystem::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_TRUE(app::LoadStationDetails(path).Stations.empty());  // returns at once
    std::filesystem::remove(path);
    std::string big = "#TELVARO-STATION-DETAILS 1\nstation\thttp://a\tA\tG\t\t\t\t\t\n";
    big.resize(app::MaxDetailsBytes + 1, '\n');
    WriteFile(path, big);
    EXPECT_TRUE(app::LoadStationDetails(path).Stations.empty());
    big.resize(app::MaxDetailsBytes);
    WriteFile(path, big);
    EXPECT_EQ(app::LoadStationDetails(path).Stations.size(), 1u);
}

// The import keeps the details beside the list; the model finds them for the stations loaded,
// by address and name, so a list replaced since (here: edited by hand) never borrows another
// station's details.
TEST(StationDetailsTest, TheImportKeepsThemAndTheModelFindsThemByStation) {
    TempDir dir;
    const std::string data = dir.Path() + "/";
    WriteFile(data + "list.m3u", Playlist);
    ASSERT_TRUE(app::ImportStationList(data + "list.m3u", data).Imported);
    ASSERT_TRUE(std::filesystem::exists(data + app::StationDetailsName));

    app::StationPlayer model;
    model.SetPlaylistDetails(app::LoadStationDetails(data + app::StationDetailsName));
    model.LoadStations(data + "tvstations.txt");
    EXPECT_EQ(model.GuideAddress(), "http://guide.example/epg.xml.gz");
    ASSERT_NE(model.DetailsOf(1), nullptr);
    EXPECT_EQ(model.DetailsOf(1)->GuideId, "ct1.cz");
    EXPECT_EQ(model.DetailsOf(4), nullptr);
    EXPECT_EQ(model.DetailsOf(0), nullptr);
    EXPECT_EQ(model.DetailsOf(99), nullptr);
    EXPECT_EQ(model.Groups(), (std::vector<std::string>{"Zprávy, CZ", "Filmy", "Sport"}));

    // The user swaps the first two stations' names by hand: neither keeps the other's details.
    WriteFile(data + "tvstations.txt",
              "http://tv.example/ct1.m3u8\r\nNova\r\n\r\nhttp://tv.example/nova.m3u8\r\nČT1 "
              "HD\r\n\r\nhttp://tv.example/bare\r\nBare\r\n\r\n");
    model.LoadStations(data + "tvstations.txt");
    EXPECT_EQ(model.DetailsOf(1), nullptr);
    EXPECT_EQ(model.DetailsOf(2), nullptr);
    ASSERT_NE(model.DetailsOf(3), nullptr);
    EXPECT_EQ(model.Groups(), std::vector<std::string>{"Sport"});

    // The same playlist again changes nothing in the list but keeps the details all the same.
    std::filesystem::remove(data + app::StationDetailsName);
    WriteFile(data + "tvstations.txt",
              app::StationListText(app::ReadM3uPlaylist(Playlist, data).Stations));
    ASSERT_TRUE(app::ImportStationList(data + "list.m3u", data).Imported);
    EXPECT_EQ(app::LoadStationDetails(data + app::StationDetailsName).Stations.size(), 3u);
}

}  // namespace
