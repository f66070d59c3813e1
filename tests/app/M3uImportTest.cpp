// Turning M3U/M3U8 playlists into the station list: the reading of small fixture lists, the
// import into a program directory, and the real program's --import command.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/stations/LegacyText.h"
#include "app/stations/M3uPlaylist.h"
#include "app/stations/StationDetails.h"
#include "app/stations/StationImport.h"
#include "app/stations/StationList.h"
#include "services/support/TempDir.h"

namespace {

using app::TPrg;
using servicetest::ReadFile;
using servicetest::TempDir;
using servicetest::WriteFile;

// The one backup of the station list in a data folder.
std::string OnlyBackup(const std::string& dataDir) {
    // directory_iterator throws when the backups folder is missing, so this is only called where a
    // backup is expected.
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir + "/backups"))
        found.push_back(entry.path());
    // An empty result gives an empty path; the caller's ReadFile then fails its comparison instead
    // of the test crashing here.
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? std::string() : found.front().string();
}

// One playlist text with the stations expected from it. The two counts default to 0, so only the
// cases that leave out entries or convert lines set them.
struct PlaylistCase {
    const char* what;
    std::string text;
    // Each expected station is braced as address, name, logo, in the order the test compares them.
    std::vector<TPrg> stations;
    int withoutAddress = 0;
    int linesConverted = 0;
};

std::vector<PlaylistCase> PlaylistCases() {
    // A few worked cases. "  Nova  " is trimmed to "Nova". The logo is the last part of tvg-logo
    // without extension or query, so "nova.svg?v=3" gives "nova". With no name,
    // "sport.m3u8?token=9" gives "sport", and a bare host gives "tv.example:8080".
    // "../other/b.mp4" read in "/home/u/lists" becomes "/home/u/other/b.mp4". The Windows-1250
    // case converts 2 lines because both its name and its path hold 8-bit bytes.
    return {
        {"entries with attributes, a comma inside a quoted group title",
         "#EXTM3U x-tvg-url=\"http://guide.example/epg.xml\"\n"
         "#EXTINF:-1 tvg-id=\"ct1.cz\" tvg-name=\"CT 1\" "
         "tvg-logo=\"http://logos.example/img/ct1hd.png\" group-title=\"News, Sport\",ČT1 HD\n"
         "http://tv.example/ct1.m3u8\n"
         "#EXTINF:0 tvg-logo=\"https://cdn.example/a/nova.svg?v=3\" ,  Nova  \n"
         "#EXTVLCOPT:network-caching=1000\n"
         "  rtsp://tv.example/nova  \n",
         {{"http://tv.example/ct1.m3u8", "ČT1 HD", "ct1hd"},
          {"rtsp://tv.example/nova", "Nova", "nova"}}},
        {"attributes without blanks between them",
         "#EXTINF:-1 tvg-id=\"a\"tvg-logo=\"logos/prima.png\",Prima\nhttp://tv.example/p\n",
         {{"http://tv.example/p", "Prima", "prima"}}},
        {"names missing: tvg-name, then the address's last part, then its host",
         "#EXTINF:-1 tvg-name=\"Óčko\",\nudp://@239.1.1.1:1234\n"
         "#EXTINF:-1,\nhttp://tv.example/live/sport.m3u8?token=9\n"
         "http://tv.example:8080/\n",
         {{"udp://@239.1.1.1:1234", "Óčko", ""},
          {"http://tv.example/live/sport.m3u8?token=9", "sport", ""},
          {"http://tv.example:8080/", "tv.example:8080", ""}}},
        {"CR LF and CR line breaks, no header, no break after the last line",
         "#EXTINF:-1,One\r\nrtsp://a/one\r\n#EXTINF:-1,Two\rrtsp://a/two",
         {{"rtsp://a/one", "One", ""}, {"rtsp://a/two", "Two", ""}}},
        {"a byte-order mark before the first address",
         "\xEF\xBB\xBFhttp://tv.example/first.ts\n#EXTINF:-1,Zprávy\nhttp://tv.example/z\n",
         {{"http://tv.example/first.ts", "first", ""}, {"http://tv.example/z", "Zprávy", ""}}},
        {"Latin-1 names",
         "#EXTINF:-1,Caf\xE9 T\xE9l\xE9\nhttp://tv.example/c\n",
         {{"http://tv.example/c", "Café Télé", ""}},
         0,
         1},
        {"Windows-1250 names",
         "#EXTINF:-1,\xC8T24 zpr\xE1vy \x9Ailen\xFD \x8Aum\n/srv/tv/\xE8t24.ts\n",
         {{"/srv/tv/čt24.ts", "ČT24 zprávy šilený Šum", ""}},
         0,
         2},
        {"a UTF-8 list with one stray 8-bit byte: only that line is read as Windows-1250",
         "#EXTM3U\n#EXTINF:-1 tvg-name=\"ČT1\",Česká televize\nhttp://tv.example/ct1\n"
         "#EXTINF:-1,Ve\xE8"
         "er\nhttp://tv.example/vecer\n#EXTINF:-1,Šlágr\nhttp://tv.example/s\n",
         {{"http://tv.example/ct1", "Česká televize", ""},
          {"http://tv.example/vecer", "Večer", ""},
          {"http://tv.example/s", "Šlágr", ""}},
         0,
         1},
        {"control characters in names and logos become blanks",
         "#EXTINF:-1 tvg-logo=\"http://l.example/ct\x01"
         "1.png\",\tČT\x0B"
         "1\x1B HD\x7F\n"
         "http://tv.example/1\n"
         "#EXTINF:-1 tvg-name=\"\x0CNova\xC2\x85"
         "Cinema\xE2\x80\xA8\",\x07\nhttp://tv.example/2\n",
         {{"http://tv.example/1", "ČT 1  HD", "ct 1"}, {"http://tv.example/2", "Nova Cinema", ""}}},
        {"relative addresses from the list's folder, absolute ones and URLs kept",
         "#EXTINF:-1,Here\nclips/news.ts\n#EXTINF:-1,Up\n../other/b.mp4\n"
         "#EXTINF:-1,Abs\n/srv/tv/c.mkv\n#EXTINF:-1,File\nfile:///srv/d.ts\n",
         {{"/home/u/lists/clips/news.ts", "Here", ""},
          {"/home/u/other/b.mp4", "Up", ""},
          {"/srv/tv/c.mkv", "Abs", ""},
          {"file:///srv/d.ts", "File", ""}}},
        {"entries that no address follows are counted and left out",
         "#EXTINF:-1,Lost\n#EXTINF:-1,Kept\nhttp://tv.example/k\n#EXTINF:-1,Tail\n\n",
         {{"http://tv.example/k", "Kept", ""}},
         2},
        {"an empty list", "", {}},
        {"only comments and blank lines", "#EXTM3U\n\n# my channels\r\n  \n", {}},
    };
}

TEST(M3uPlaylist, ReadsFixtureLists) {
    for (const PlaylistCase& c : PlaylistCases()) {
        SCOPED_TRACE(c.what);
        // "/home/u/lists" only serves to resolve relative addresses; the folder is never opened.
        const app::M3uPlaylist playlist = app::ReadM3uPlaylist(c.text, "/home/u/lists");
        // ASSERT stops the case before the loop below could index past the stations that were
        // read.
        ASSERT_EQ(playlist.Stations.size(), c.stations.size());
        for (std::size_t i = 0; i < c.stations.size(); ++i) {
            EXPECT_EQ(playlist.Stations[i].Address, c.stations[i].Address) << i;
            EXPECT_EQ(playlist.Stations[i].Name, c.stations[i].Name) << i;
            EXPECT_EQ(playlist.Stations[i].Logo, c.stations[i].Logo) << i;
        }
        EXPECT_EQ(playlist.EntriesWithoutAddress, c.withoutAddress);
        EXPECT_EQ(playlist.LinesConverted, c.linesConverted);
        // Whatever encoding the list had, the station list text built from it must be UTF-8.
        EXPECT_TRUE(app::IsUtf8(app::StationListText(playlist.Stations)));
    }
}

// The station list keeps a station on three lines: a relative address taken from a folder whose
// name holds a line break would split its record, so such entries are left out and counted.
TEST(M3uPlaylist, LeavesOutAddressesThatWouldHoldALineBreak) {
    // Three relative addresses, one of them ending in CR LF, and one web address.
    const std::string text =
        "#EXTINF:-1,Here\nclip.ts\n#EXTINF:-1,Shared\n../shared/b.ts\n"
        "#EXTINF:-1,Web\nhttp://tv.example/w\n#EXTINF:-1,Also here\r\nsub/c.ts\r\n";
    // "../shared/b.ts" climbs out of the folder with the break, so its path "/home/u/shared/b.ts"
    // holds none and is kept. "clip.ts" and "sub/c.ts" would hold the break, so
    // EntriesWithLineBreak is 2.
    for (const std::string folder : {"/home/u/new\nlists", "/home/u/new\rlists"}) {
        const app::M3uPlaylist playlist = app::ReadM3uPlaylist(text, folder);
        ASSERT_EQ(playlist.Stations.size(), 2u);
        EXPECT_EQ(playlist.Stations[0].Address, "/home/u/shared/b.ts");
        EXPECT_EQ(playlist.Stations[1].Address, "http://tv.example/w");
        EXPECT_EQ(playlist.EntriesWithLineBreak, 2);
        // Entries dropped for a line break are counted apart from those no address follows.
        EXPECT_EQ(playlist.EntriesWithoutAddress, 0);
    }
    // With no entry left, the reason is the folder's name rather than "no station".
    try {
        // Both addresses here are relative. "b.ts" has no #EXTINF before it but still counts as an
        // entry.
        app::ReadM3uPlaylist("#EXTINF:-1,A\na.ts\nb.ts\n", "/home/u/new\nlists");
        // This is reached only if no exception was thrown.
        ADD_FAILURE() << "read a list whose every address holds a line break";
    } catch (const app::EPlaylistError& e) {
        EXPECT_NE(std::string(e.what()).find("line break"), std::string::npos) << e.what();
    }
}

// Some 400 KB of attributes run together on one line (once a matter of seconds) are all read.
TEST(M3uPlaylist, ReadsAVeryLongEntryLine) {
    // Each attribute adds 9 bytes, so the loop stops just past 400 KiB, before the logo and the
    // name that must still be found.
    std::string line = "#EXTINF:-1 ";
    while (line.size() < 400 * 1024) line += "tvg-x=\"v\"";
    line += "tvg-logo=\"http://l.example/long.png\"tvg-name=\"Long\",\n";
    const app::M3uPlaylist playlist =
        app::ReadM3uPlaylist("#EXTM3U\n" + line + "http://tv.example/long\n", "/");
    ASSERT_EQ(playlist.Stations.size(), 1u);
    EXPECT_EQ(playlist.Stations[0].Name, "Long");
    EXPECT_EQ(playlist.Stations[0].Logo, "long");
}

TEST(M3uPlaylist, TellsAnEmptyListFromOneOfComments) {
    // Blank is true only for line breaks and spaces. A lone header line yields no station either,
    // but it is not blank.
    EXPECT_TRUE(app::ReadM3uPlaylist("\r\n \n", "/").Blank);
    EXPECT_FALSE(app::ReadM3uPlaylist("#EXTM3U\n", "/").Blank);
}

TEST(M3uPlaylist, RefusesWhatIsNoListOfStations) {
    // The explicit length keeps the bytes that follow the embedded NULs; without it the string
    // would end at the first one.
    const std::string notLists[] = {
        // A video picked by mistake must not become a list of garbage stations.
        std::string("\x1A\x45\xDF\xA3\0\0\x01", 7),
        // A stream's own playlist: its entries are segments of one stream.
        "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:6\n#EXTINF:6.0,\nseg1.ts\n",
        "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000\nlow/index.m3u8\n",
    };
    // Each text must throw EPlaylistError rather than yield stations.
    for (const std::string& text : notLists)
        EXPECT_THROW(app::ReadM3uPlaylist(text, "/"), app::EPlaylistError) << text;
}

// The HTTP headers a stream wants: the two #EXTVLCOPT options that name them and a URL's "|"
// suffix; every other option, and every value that could not go out as a header, is dropped.
TEST(M3uPlaylist, KeepsTheHttpHeadersAStreamWantsAndNoOtherOption) {
    // This is a value exactly MaxHeaderValueBytes long, to test both sides of the limit.
    const std::string longest(app::MaxHeaderValueBytes, 'u');
    struct Case {
        const char* what;
        std::string text;
        std::string address;
        std::string userAgent;
        std::string referrer;
        // This is the index of the station whose headers are checked; only the last case looks at
        // the second one.
        std::size_t station = 0;
    };
    // A "|" suffix is cut from the address and its values are percent-decoded: "%25" gives "%",
    // while "%zz" stays as written. The suffix takes precedence over an option. A CR LF decoded
    // into a value drops only that header, and the Referer after it is still taken. The misspelt
    // "http-referer" and the options with no value or an empty one are ignored.
    const std::vector<Case> cases = {
        {"both options after the entry",
         "#EXTINF:-1,A\n#EXTVLCOPT:http-user-agent=Mozilla/5.0 (X11; Linux x86_64)\n"
         "#EXTVLCOPT:http-referrer=https://portal.example/tv\nhttp://tv.example/a.m3u8\n",
         "http://tv.example/a.m3u8", "Mozilla/5.0 (X11; Linux x86_64)",
         "https://portal.example/tv"},
        {"an option before the entry, tag and name in any case",
         "#extvlcopt: HTTP-User-Agent = Agent 1\n#EXTINF:-1,A\nhttp://tv.example/a\n",
         "http://tv.example/a", "Agent 1", ""},
        {"the suffix, percent-encoded, names in any case, other headers dropped",
         "#EXTINF:-1,A\nhttp://tv.example/a.m3u8?t=1|user-agent=Mozilla%2F5.0%20Test&"
         "Origin=https%3A%2F%2Fo.example&Referer=https%3A%2F%2Fsite.example%2Fw%3Fv%3D1\n",
         "http://tv.example/a.m3u8?t=1", "Mozilla/5.0 Test", "https://site.example/w?v=1"},
        {"the suffix wins over an option, a broken escape stays as written",
         "#EXTVLCOPT:http-user-agent=Option\n#EXTVLCOPT:http-referrer=https://r.example/\n"
         "http://tv.example/a|User-Agent=100%25 %zz",
         "http://tv.example/a", "100% %zz", "https://r.example/"},
        {"a bar with nothing after it", "http://tv.example/a|\n", "http://tv.example/a", "", ""},
        {"a local file's bar is part of its name", "/media/a|User-Agent=x.ts\n",
         "/media/a|User-Agent=x.ts", "", ""},
        {"a line break in an encoded value would add a header of its own",
         "http://tv.example/a|User-Agent=A%0D%0AX-Injected:%201&Referer=https%3A%2F%2Fok.example\n",
         "http://tv.example/a", "", "https://ok.example"},
        {"a tab, a NUL, DEL and an 8-bit byte that is no UTF-8",
         "#EXTVLCOPT:http-user-agent=A\tB\n"
         "http://tv.example/a|Referer=%00x&Referer=%7F&Referer=%FFx\n",
         "http://tv.example/a", "", ""},
        {"a value at the limit is kept",
         "#EXTVLCOPT:http-user-agent=" + longest + "\nhttp://tv.example/a\n", "http://tv.example/a",
         longest, ""},
        {"one byte longer is dropped and the one before stays",
         "#EXTVLCOPT:http-user-agent=Kept\n#EXTVLCOPT:http-user-agent=" + longest +
             "u\nhttp://tv.example/a\n",
         "http://tv.example/a", "Kept", ""},
        {"other options, one without a value, an empty value: nothing is taken",
         "#EXTINF:-1,A\n#EXTVLCOPT:sout=#std{access=file,dst=/tmp/telvaro-leak.ts}\n"
         "#EXTVLCOPT:network-caching=1000\n#EXTVLCOPT:http-user-agent\n"
         "#EXTVLCOPT:http-referrer=\n#EXTVLCOPT:http-referer=https://misspelt.example/\n"
         "http://tv.example/a\n",
         "http://tv.example/a", "", ""},
        {"the headers are the entry's own: the next station has none",
         "#EXTVLCOPT:http-user-agent=First\nhttp://tv.example/1|Referer=https%3A%2F%2Fa\n"
         "#EXTINF:-1,Second\nhttp://tv.example/2\n",
         "http://tv.example/2", "", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const app::M3uPlaylist playlist = app::ReadM3uPlaylist(c.text, "/lists");
        // ASSERT keeps c.station a valid index for the checks below.
        ASSERT_GT(playlist.Stations.size(), c.station);
        // Details run parallel to Stations, one per station.
        ASSERT_EQ(playlist.Details.size(), playlist.Stations.size());
        EXPECT_EQ(playlist.Stations[c.station].Address, c.address);
        const app::StationDetails& details = playlist.Details[c.station];
        EXPECT_EQ(details.UserAgent, c.userAgent);
        EXPECT_EQ(details.Referrer, c.referrer);
        // Only the headers were said of these stations.
        EXPECT_FALSE(details.HasAttributes());
    }
}

// A real replacement character is valid UTF-8, but truncated, overlong and surrogate sequences are
// not.
TEST(LegacyText, TellsUtf8FromOtherBytes) {
    struct Case {
        std::string bytes;
        bool utf8;
    };
    const Case cases[] = {
        {"plain ASCII", true},
        {"ČT1 \xEF\xBF\xBD", true},  // a replacement character that is really there
        {"\xC8T1", false},           // Windows-1250 Č
        {"\xC3", false},             // truncated
        {"\xC0\xAF", false},         // overlong "/"
        {"\xED\xA0\x80", false},     // a surrogate
    };
    for (const Case& c : cases) EXPECT_EQ(app::IsUtf8(c.bytes), c.utf8) << c.bytes;
    // The undefined bytes of the code page keep their place.
    EXPECT_EQ(app::Windows1250ToUtf8("a\x81z"), "a\xEF\xBF\xBDz");
}

// The fixture provides two temporary folders: one stands in for the program directory and one
// holds the playlists. List writes a playlist and returns its path.
class StationImportTest : public ::testing::Test {
protected:
    TempDir programDir;
    TempDir lists;
    // The trailing "/" is part of the program directory argument that ImportStationList takes.
    std::string ProgramDir() const { return programDir.Path() + "/"; }
    std::string List(const std::string& name, const std::string& text) {
        WriteFile(lists / name, text);
        return lists / name;
    }
};

TEST_F(StationImportTest, ReplacesTheListAndKeepsTheOldOne) {
    // This is the station file format: three CR LF lines per station, for address, name and logo.
    const std::string old = "old.avi\r\nOld\r\nold\r\n";
    WriteFile(programDir / "tvstations.txt", old);
    const std::string playlist =
        List("tv.m3u",
             "#EXTM3U\n#EXTINF:-1 tvg-logo=\"x/ct2.png\",ČT2\nhttp://tv.example/2\n"
             "#EXTINF:-1,Local\nclip.ts\n");

    const app::ImportOutcome outcome = app::ImportStationList(playlist, ProgramDir());

    EXPECT_TRUE(outcome.Imported);
    EXPECT_NE(outcome.Message.find("Imported 2 stations"), std::string::npos) << outcome.Message;
    // The backup holds the old list byte for byte.
    EXPECT_EQ(ReadFile(OnlyBackup(programDir.Path())), old);
    // "x/ct2.png" gives the logo "ct2". "clip.ts" is resolved against the playlist's own folder,
    // and its logo line is empty.
    EXPECT_EQ(ReadFile(programDir / "tvstations.txt"),
              "http://tv.example/2\r\nČT2\r\nct2\r\n" + (lists / "clip.ts") + "\r\nLocal\r\n\r\n");
    // What was written reads back as a station list, empty logo line and all.
    app::TStationTable stations;
    framework::TStrings names;
    // names counts from 0 and stations from 1 here, so names[1] and stations[2] both refer to the
    // second entry.
    app::LoadStationFile(programDir / "tvstations.txt", stations, names);
    ASSERT_EQ(names.Count(), 2);
    EXPECT_EQ(names[1], "Local");
    EXPECT_EQ(stations[2].Logo, "");
    // The list, the backups' folder, the note that the list is the user's and what the playlist
    // said of its stations: no temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(programDir.Path()), {}), 4);
    EXPECT_TRUE(std::filesystem::exists(programDir / app::StationDetailsName));
}

// With no old list there is nothing to back up, so neither the message nor the folder mentions a
// .bak file.
TEST_F(StationImportTest, ImportsIntoADirectoryWithoutAList) {
    const app::ImportOutcome outcome =
        app::ImportStationList(List("one.m3u", "http://tv.example/one\n"), ProgramDir());
    EXPECT_TRUE(outcome.Imported);
    EXPECT_EQ(outcome.Message.find(".bak"), std::string::npos) << outcome.Message;
    EXPECT_FALSE(std::filesystem::exists(programDir / "tvstations.txt.bak"));
    // The name "one" is taken from the last part of the address; the logo line stays empty.
    EXPECT_EQ(ReadFile(programDir / "tvstations.txt"), "http://tv.example/one\r\none\r\n\r\n");
}

TEST_F(StationImportTest, ChangesNothingWithoutAUsableEntry) {
    struct Case {
        std::string playlist;
        const char* why;
    };
    // Each reason must appear in the message. For the playlist with two unfollowed entries, the
    // message must include that count of 2.
    const Case cases[] = {
        {List("empty.m3u", ""), "empty"},
        {List("comments.m3u", "#EXTM3U\n# nothing yet\n"), "only comments"},
        {List("names.m3u", "#EXTINF:-1,A\n#EXTINF:-1,B\n"), "no address follows its 2"},
        {List("video.m3u", std::string("RIFF\0\0\0\0AVI ", 12)), "binary data"},
        {lists / "missing.m3u", "No such file"},
        {lists.Path(), "Is a directory"},
        {"/dev/zero", "it is not a regular file"},
    };
    // Every case shares one old list, so a case that changed it would also fail every case after
    // it.
    const std::string old = "old.avi\r\nOld\r\nold\r\n";
    WriteFile(programDir / "tvstations.txt", old);
    for (const Case& c : cases) {
        const app::ImportOutcome outcome = app::ImportStationList(c.playlist, ProgramDir());
        EXPECT_FALSE(outcome.Imported) << c.why;
        EXPECT_NE(outcome.Message.find(c.why), std::string::npos) << outcome.Message;
        EXPECT_EQ(ReadFile(programDir / "tvstations.txt"), old);
        // No backups folder means nothing was done before the refusal.
        EXPECT_FALSE(std::filesystem::exists(programDir / "backups"));
    }
}

TEST_F(StationImportTest, KeepsTheListWhenTheOldOneCannotBeKept) {
    // A file where the folder of the backups should be: the backup fails, even for root.
    const std::string old = "old.avi\r\nOld\r\nold\r\n";
    WriteFile(programDir / "tvstations.txt", old);
    // A file named "backups" blocks the backups folder from being created.
    WriteFile(programDir / "backups", "");
    const app::ImportOutcome outcome =
        app::ImportStationList(List("one.m3u", "http://tv.example/one\n"), ProgramDir());
    EXPECT_FALSE(outcome.Imported);
    // Since the backup comes first, its failure leaves the list as it was, and the message says
    // so.
    EXPECT_NE(outcome.Message.find("unchanged"), std::string::npos) << outcome.Message;
    EXPECT_EQ(ReadFile(programDir / "tvstations.txt"), old);
}

// A playlist in a folder whose name holds a line break: every record written stays three lines,
// and the entries that cannot are left out with the reason.
TEST_F(StationImportTest, KeepsEveryRecordWholeForAFolderWithALineBreak) {
    const std::string folder = lists / "new\nlists";
    std::filesystem::create_directory(folder);
    const std::string playlist = folder + "/tv.m3u";
    const std::string relative = "#EXTINF:-1,Here\nclip.ts\n#EXTINF:-1,There\nsub/other.ts\n";
    // Two relative entries would hold the break. "../shared.ts" resolves to lists/shared.ts, which
    // holds none, and the web entry needs no folder.
    WriteFile(playlist, relative +
                            "#EXTINF:-1,Web\nhttp://tv.example/w\n"
                            "#EXTINF:-1,Shared\n../shared.ts\n");

    const app::ImportOutcome outcome = app::ImportStationList(playlist, ProgramDir());

    EXPECT_TRUE(outcome.Imported);
    // The message counts the entries left out for the folder's name.
    EXPECT_NE(outcome.Message.find("2 entries with a relative address left out"), std::string::npos)
        << outcome.Message;
    const std::string list = ReadFile(programDir / "tvstations.txt");
    EXPECT_EQ(list,
              "http://tv.example/w\r\nWeb\r\n\r\n" + (lists / "shared.ts") + "\r\nShared\r\n\r\n");

    // Nothing but relative entries: nothing imported, and the folder's name is the reason.
    WriteFile(playlist, relative);
    // This second import must keep the list that the first one wrote.
    const app::ImportOutcome refused = app::ImportStationList(playlist, ProgramDir());
    EXPECT_FALSE(refused.Imported);
    EXPECT_NE(refused.Message.find("line break"), std::string::npos) << refused.Message;
    EXPECT_EQ(ReadFile(programDir / "tvstations.txt"), list);
}

// One stray byte in a UTF-8 list: the note counts the lines read as Windows-1250.
TEST_F(StationImportTest, SaysHowManyLinesWereNotUtf8) {
    const app::ImportOutcome outcome =
        app::ImportStationList(List("mixed.m3u",
                                    "#EXTINF:-1,Česká televize\nhttp://tv.example/ct\n"
                                    "#EXTINF:-1,Ve\xE8"
                                    "er\nhttp://tv.example/v\n"),
                               ProgramDir());
    EXPECT_TRUE(outcome.Imported);
    // This note starts on a line of its own and uses the singular form for one line.
    EXPECT_NE(outcome.Message.find("\n1 line not in UTF-8 read as Windows-1250."),
              std::string::npos)
        << outcome.Message;
    EXPECT_EQ(ReadFile(programDir / "tvstations.txt"),
              "http://tv.example/ct\r\nČeská televize\r\n\r\n"
              "http://tv.example/v\r\nVečer\r\n\r\n");
}

// The real program, copied with its directory, run without any display.
class ImportCommandTest : public ::testing::Test {
protected:
    TempDir dir;
    TempDir lists;

    void SetUp() override {
        // The copy is recursive and keeps symbolic links as links, so the program runs from its
        // own copied directory.
        std::filesystem::copy(TELVARO_PROGRAM_DIR, dir.Path(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::copy_symlinks);
    }
    // Runs `telvaro --import <argument>` from the lists' folder, speaking `language`; the exit
    // code.
    int Import(const std::string& argument, const std::string& language = "en") {
        // The cd makes a relative argument resolve in the lists' folder. DISPLAY is removed so no
        // window can open, LANGUAGE chooses the messages' language, and timeout bounds a hanging
        // run. The two outputs go to files.
        const std::string command = "cd '" + lists.Path() +
                                    "' && env -u DISPLAY LANGUAGE=" + language + " timeout 20 '" +
                                    (dir / "telvaro") + "' --import '" + argument + "' >'" +
                                    (lists / "out") + "' 2>'" + (lists / "err") + "'";
        const int status = std::system(command.c_str());
        // A run ended by a signal gives -1, not an exit code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(ImportCommandTest, ImportsARelativePathWithoutADisplay) {
    const std::string old = ReadFile(dir / "tvstations.txt");
    WriteFile(lists / "tv.m3u",
              "#EXTM3U\r\n#EXTINF:-1,Jedna\r\nhttp://tv.example/1\r\n"
              "#EXTINF:-1,Dva\r\nlocal/2.ts\r\n#EXTINF:-1,Tři\r\n/srv/3.ts\r\n");

    // "tv.m3u" is relative and is found only through the cd in Import.
    EXPECT_EQ(Import("tv.m3u", "cs"), 0) << ReadFile(lists / "err");

    // In Czech, with the form Czech counts three in.
    EXPECT_EQ(ReadFile(lists / "out")
                  .find("Z „tv.m3u“ byly importovány 3 stanice do „" + (dir / "tvstations.txt") +
                        "“; předchozí seznam"),
              0u)
        << ReadFile(lists / "out");
    EXPECT_EQ(ReadFile(lists / "err"), "");
    // The copied program's old list is what the backup must hold.
    EXPECT_EQ(ReadFile(OnlyBackup(dir.Path())), old);
    // "local/2.ts" is resolved against the lists' folder, while the absolute "/srv/3.ts" is kept
    // as written.
    EXPECT_EQ(ReadFile(dir / "tvstations.txt"), "http://tv.example/1\r\nJedna\r\n\r\n" +
                                                    (lists / "local/2.ts") +
                                                    "\r\nDva\r\n\r\n/srv/3.ts\r\nTři\r\n\r\n");
}

TEST_F(ImportCommandTest, FailsWithoutChangingAnything) {
    const std::string old = ReadFile(dir / "tvstations.txt");
    WriteFile(lists / "empty.m3u", "#EXTM3U\n");

    // A list of comments alone must fail with exit code 1.
    EXPECT_EQ(Import("empty.m3u"), 1);
    EXPECT_NE(ReadFile(lists / "err").find("only comments"), std::string::npos)
        << ReadFile(lists / "err");
    // On failure nothing is written to standard output; only the error goes to standard error.
    EXPECT_EQ(ReadFile(lists / "out"), "");
    EXPECT_EQ(ReadFile(dir / "tvstations.txt"), old);
    EXPECT_FALSE(std::filesystem::exists(dir / "backups"));
}

// What the desktop entry hands over counts as a playlist by its extension alone.
TEST(StationImport, PlaylistNamesAreKnownByTheirExtension) {
    struct Case {
        const char* Argument;
        bool Playlist;
    };
    // Only a name ending in .m3u or .m3u8, in any case, counts. The extension elsewhere in the
    // path, or a bare "m3u", does not.
    const Case cases[] = {{"list.m3u", true}, {"/home/u/TV.M3U8", true},  {"list.m3u.txt", false},
                          {"m3u", false},     {"/films.m3u/clip", false}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(app::IsPlaylistName(c.Argument), c.Playlist) << c.Argument;
}

}  // namespace
