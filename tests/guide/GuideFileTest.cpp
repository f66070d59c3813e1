// Reading XMLTV guides as they come from the network or the disk: which programmes are kept for
// which station, and the guides that must not be used (broken, cut short, packed to explode,
// not a guide, for nobody of the list).

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "guide/GuideFile.h"

namespace {

namespace fs = std::filesystem;
using guide::GuideStation;
using guide::UnixTime;

constexpr UnixTime Evening = 1797192000;  // 2026-12-13 20:00 UTC
// The window runs from two hours before Evening to seven days after it; programmes wholly outside
// it are dropped.
const guide::GuideWindow Window{Evening - 2 * 3600, Evening + 7 * 86400};

// Each test gets its own temporary directory, made in SetUp and removed with everything in it in
// TearDown.
class GuideFileTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the pattern buffer becomes the directory's
        // path.
        std::string pattern = (fs::temp_directory_path() / "telvaro-guide-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Returns the full path, ready to hand to ReadGuideFile.
    std::string Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }
    // Packs the bytes as one gzip member at the highest compression level.
    std::string WritePacked(const std::string& name, const std::string& bytes) {
        const std::string path = (dir / name).string();
        gzFile out = gzopen(path.c_str(), "wb9");
        gzwrite(out, bytes.data(), unsigned(bytes.size()));
        gzclose(out);
        return path;
    }
    // Joins a station's titles in guide order, each followed by ';', so order and contents compare
    // as one string; a station with no programmes gives an empty string.
    static std::string Titles(const guide::ProgrammeGuide& g, std::size_t station) {
        std::string titles;
        for (const guide::Programme& p : g.ProgrammesOf(station))
            titles += std::string(g.View(p).Title) + ";";
        return titles;
    }
};

const char* const Channels = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE tv SYSTEM "xmltv.dtd">
<tv generator-info-name="test">
  <channel id="ct1.cz"><display-name lang="cs">ČT1 HD</display-name><display-name>CT 1</display-name></channel>
  <channel id="nova.cz"><display-name>Nova</display-name></channel>
  <channel id="prima.cz"><display-name>Prima</display-name></channel>
  <channel id="other.cz"><display-name>ct1 hd</display-name></channel>
)";

// An empty stop leaves the stop attribute out entirely. Every programme also gets a second,
// English title, and the tests expect the first title to be the one kept.
std::string Programme(const char* channel, const char* start, const char* stop, const char* title,
                      const char* desc = "") {
    std::string p = std::string("  <programme start=\"") + start + "\"" +
                    (*stop ? std::string(" stop=\"") + stop + "\"" : std::string()) +
                    " channel=\"" + channel + "\"><title lang=\"cs\">" + title +
                    "</title><title lang=\"en\">English</title>";
    if (*desc) p += std::string("<desc>") + desc + "</desc>";
    return p + "</programme>\n";
}

TEST_F(GuideFileTest, StationsFindTheirChannelsByIdThenTvgNameThenName) {
    // Station i here is index i in the guide, as read back through Titles(g, i).
    const std::vector<GuideStation> stations = {
        {"ct1.cz", "", "Whatever the list calls it", 0},  // by id
        {"", "NOVA", "Nova Cinema", 0},                   // by tvg-name, no case
        {"", "", "ct1 hd", 0},                            // by name: the FIRST channel of that name
        {"gone.cz", "", "Prima", 0},                      // an id the guide lacks: by name
        {"", "", "Unknown", 0},                           // nothing
        {"nova.cz", "", "Nova again", 60},                // by id, an hour later
    };
    const std::string xml =
        std::string(Channels) +
        Programme("ct1.cz", "20261213200000 +0100", "20261213210000 +0100", "Zprávy &amp; počasí",
                  "Co se stalo") +
        Programme("ct1.cz", "20261213193000 +0000", "20261213203000 +0000", "Film") +
        Programme("nova.cz", "20261213200000 +0000", "20261213210000 +0000", "Televizní noviny") +
        Programme("prima.cz", "20261213200000 +0000", "", "Bez konce") +
        Programme("other.cz", "20261213200000 +0000", "20261213210000 +0000", "Not this one") +
        "</tv>\n";
    guide::GuideReadResult read = ReadGuideFile(Write("g.xml", xml), stations, Window);
    ASSERT_TRUE(read.Guide) << read.Error;
    const guide::ProgrammeGuide& g = *read.Guide;
    // Four channel elements and five programme elements were read, whichever stations they
    // matched.
    EXPECT_EQ(read.Channels, 4u);
    EXPECT_EQ(read.Programmes, 5u);
    EXPECT_EQ(Titles(g, 0), "Zprávy & počasí;Film;");
    EXPECT_EQ(Titles(g, 1), "Televizní noviny;");
    // "ct1 hd" also matches ct1.cz's "ČT1 HD", and the first channel listed wins over other.cz.
    EXPECT_EQ(Titles(g, 2), "Zprávy & počasí;Film;");
    // The unknown id gone.cz does not stop the name Prima from finding prima.cz.
    EXPECT_EQ(Titles(g, 3), "Bez konce;");
    EXPECT_EQ(Titles(g, 4), "");
    EXPECT_EQ(Titles(g, 5), "Televizní noviny;");

    // 20:00 +0100 is 19:00 UTC; the news, listed until 20:00 UTC, ends where the film starts
    // at 19:30 UTC.
    guide::NowAndNext at = g.At(0, Evening);
    ASSERT_TRUE(at.Now);
    EXPECT_EQ(at.Now->Title, "Film");
    EXPECT_FALSE(at.Next);
    // Evening - 3600 is 19:00 UTC, the news's start, and its description comes through.
    EXPECT_EQ(g.At(0, Evening - 3600).Now->Description, "Co se stalo");
    // The shifted station shows the same programme an hour later.
    EXPECT_EQ(g.At(5, Evening + 3600).Now->Start, Evening + 3600);
    EXPECT_FALSE(g.At(5, Evening).Now);
    // Without a stop a programme lasts until the next, or an hour when it is the last.
    EXPECT_EQ(g.At(3, Evening).Now->Stop, Evening + 3600);
}

TEST_F(GuideFileTest, OnlyTheWindowIsKeptAndPackedGuidesReadTheSame) {
    // Morning ends nine hours before Evening and is dropped. Just in runs from 2.5 to 1.5 hours
    // before Evening, across the window's start, and is kept. Next week ends exactly at the
    // window's end and is kept. Too far starts after the end and is dropped.
    const std::vector<GuideStation> stations = {{"nova.cz", "", "Nova", 0}};
    const std::string xml =
        std::string(Channels) +
        Programme("nova.cz", "20261213100000 +0000", "20261213110000 +0000", "Morning") +
        Programme("nova.cz", "20261213173000 +0000", "20261213183000 +0000", "Just in") +
        Programme("nova.cz", "20261220190000 +0000", "20261220200000 +0000", "Next week") +
        Programme("nova.cz", "20261221000000 +0000", "20261221010000 +0000", "Too far") + "</tv>";
    // The plain file and its gzip copy must give the same two titles.
    for (const std::string& path : {Write("g.xml", xml), WritePacked("g.xml.gz", xml)}) {
        guide::GuideReadResult read = ReadGuideFile(path, stations, Window);
        ASSERT_TRUE(read.Guide) << path << ": " << read.Error;
        EXPECT_EQ(Titles(*read.Guide, 0), "Just in;Next week;") << path;
    }
    // Two gzip members one after the other are one guide.
    const std::string half = xml.substr(0, xml.size() / 2), rest = xml.substr(xml.size() / 2);
    // Halving the text splits it mid-element, so only a reader that continues into the second gzip
    // member sees a whole guide.
    const std::string first = WritePacked("a.gz", half), second = WritePacked("b.gz", rest);
    std::ifstream a(first, std::ios::binary), b(second, std::ios::binary);
    const std::string joined = std::string(std::istreambuf_iterator<char>(a), {}) +
                               std::string(std::istreambuf_iterator<char>(b), {});
    guide::GuideReadResult read = ReadGuideFile(Write("joined.gz", joined), stations, Window);
    ASSERT_TRUE(read.Guide) << read.Error;
    // Kept counts the programmes inside the window: Just in and Next week.
    EXPECT_EQ(read.Kept, 2u);
}

TEST_F(GuideFileTest, GuidesThatCannotBeUsedSayWhy) {
    const std::vector<GuideStation> stations = {{"nova.cz", "", "Nova", 0}};
    const std::string good =
        std::string(Channels) +
        Programme("nova.cz", "20261213200000 +0000", "20261213210000 +0000", "News") + "</tv>\n";
    struct Case {
        std::string name, bytes, error;
    };
    // Only a part of each error text is checked. The entity case nests six levels, each repeating
    // the one below twenty times, so f would expand to 20^5 = 3.2 million copies of the innermost
    // text.
    const Case cases[] = {
        {"cut.xml", good.substr(0, good.size() - 20), "ends in the middle"},
        {"broken.xml", "<tv><channel id='x'></tv>", "not well-formed XML at line 1"},
        {"html.xml", "<html><body>Not found</body></html>", "not an XMLTV guide"},
        {"empty.xml", "", "ends in the middle"},
        {"text.xml", "404 Not Found\n", "not well-formed XML"},
        {"nobody.xml",
         std::string(Channels) +
             Programme("prima.cz", "20261213200000 +0000", "20261213210000 +0000", "News") +
             "</tv>",
         "no programmes for any station"},
        // Entities that multiply themselves: the parser stops them.
        {"laughs.xml",
         "<?xml version='1.0'?><!DOCTYPE tv [<!ENTITY a "
         "'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa'>"
         "<!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>"
         "<!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'>"
         "<!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'>"
         "<!ENTITY e '&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;'>"
         "<!ENTITY f '&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;'>]>"
         "<tv><channel id='nova.cz'><display-name>&f;</display-name></channel></tv>",
         "not well-formed XML"},
    };
    for (const Case& c : cases) {
        guide::GuideReadResult read = ReadGuideFile(Write(c.name, c.bytes), stations, Window);
        EXPECT_FALSE(read.Guide) << c.name;
        EXPECT_NE(read.Error.find(c.error), std::string::npos) << c.name << ": " << read.Error;
    }
    // A gzip member ends in an 8-byte trailer, so dropping 12 bytes loses the trailer and part of
    // the packed data.
    const std::string packed = WritePacked("cut.gz", good);
    std::ifstream in(packed, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    guide::GuideReadResult cut =
        ReadGuideFile(Write("cut2.gz", bytes.substr(0, bytes.size() - 12)), stations, Window);
    EXPECT_FALSE(cut.Guide);
    EXPECT_NE(cut.Error.find("did not arrive whole"), std::string::npos) << cut.Error;
    // A path that was never written fails with "cannot open".
    EXPECT_NE(
        ReadGuideFile((dir / "missing.xml").string(), stations, Window).Error.find("cannot open"),
        std::string::npos);
}

TEST_F(GuideFileTest, APackedFileThatUnpacksBeyondAnyGuideIsRefusedEarly) {
    // 64 MB of blanks inside a guide pack into about 64 KB: a thousand to one.
    std::string xml = std::string(Channels) + "<!--";
    // 64 << 20 = 67,108,864 blanks inside an XML comment keep the file well-formed, so only its
    // unpacked size can make the reader refuse it.
    xml.append(std::size_t(64) << 20, ' ');
    xml += "--></tv>";
    const std::string path = WritePacked("bomb.gz", xml);
    // The packed file stays under 1 MiB, so the refusal comes from the unpacked size and not from
    // the file's own size.
    ASSERT_LT(fs::file_size(path), std::size_t(1) << 20);
    guide::GuideReadResult read = ReadGuideFile(path, {{"nova.cz", "", "Nova", 0}}, Window);
    EXPECT_FALSE(read.Guide);
    EXPECT_NE(read.Error.find("refused"), std::string::npos) << read.Error;

    // A caller that gives up ends the reading.
    std::atomic<bool> cancel{true};
    // The flag is already set before the call, and the error must be exactly "cancelled".
    EXPECT_EQ(ReadGuideFile(path, {{"nova.cz", "", "Nova", 0}}, Window, &cancel).Error,
              "cancelled");
}

}  // namespace
