// The station list file: records of three lines, every kind of line break, and the errors
// a short or missing file gives.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/stations/StationList.h"
#include "framework/Exceptions.h"

using app::LoadStationFile;
using app::TStationTable;

namespace {

// Each test gets its own directory under the system temp path, made in SetUp and removed with
// everything in it in TearDown; the process id in its name keeps test processes running at once
// apart.
struct StationFile : ::testing::Test {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("telvaro-stations-" + std::to_string(::getpid()));
    std::string path = (dir / "tvstations.txt").string();
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Binary mode writes the bytes exactly as given, so no line break is translated and each
    // case's breaks reach the loader unchanged.
    void Write(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    // Slot 0 of the table holds no station, so names are read from index 1 on.
    std::vector<std::string> Names(const TStationTable& t) {
        std::vector<std::string> names;
        for (std::size_t i = 1; i < t.size(); ++i) names.push_back(t[i].Name);
        return names;
    }
};

TEST_F(StationFile, RecordsOfThreeLinesWithAnyLineBreak) {
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"CR LF", "a1\r\nOne\r\nlogo1\r\na2\r\nTwo\r\nlogo2\r\n"},
        {"LF", "a1\nOne\nlogo1\na2\nTwo\nlogo2"},
        {"CR", "a1\rOne\rlogo1\ra2\rTwo\rlogo2\r"},
        {"NUL ends the text", std::string("a1\nOne\nlogo1\na2\nTwo\nlogo2\n\0junk\nmore\n", 36)},
    };
    // The NUL case passes an explicit length so the bytes after the NUL are really in the file;
    // only the text before it may load.
    for (const Case& c : cases) {
        Write(c.bytes);
        TStationTable stations;
        framework::TStrings list;
        LoadStationFile(path, stations, list);
        // Three slots for two records: the unused slot 0 plus one for each station.
        ASSERT_EQ(stations.size(), 3u) << c.name;
        EXPECT_EQ(stations[2].Address, "a2") << c.name;
        EXPECT_EQ(stations[2].Logo, "logo2") << c.name;
        EXPECT_EQ(list.List(), (std::vector<std::string>{"One", "Two"})) << c.name;
    }
}

// The empty second line still gives a record, so one name, the empty one, is listed.
TEST_F(StationFile, LinesAreKeptAsTheyStand) {
    Write("  http://x/a  \n\nČT 24 \n");
    TStationTable stations;
    framework::TStrings list;
    LoadStationFile(path, stations, list);
    ASSERT_EQ(stations.size(), 2u);
    EXPECT_EQ(stations[1].Address, "  http://x/a  ");
    EXPECT_EQ(stations[1].Name, "");
    EXPECT_EQ(stations[1].Logo, "ČT 24 ");
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(StationFile, ShortFilesFailAtTheFirstMissingLineWithTheCompleteRecordsLoaded) {
    struct Case {
        int lines;
        std::size_t slots;
        std::vector<std::string> listed;
    } cases[] = {
        {0, 2, {}},
        {1, 2, {}},
        {4, 3, {"n0"}},
        {7, 4, {"n0", "n1"}},
    };
    for (const Case& c : cases) {
        std::string bytes;
        // Every third line, starting at the second (i % 3 == 1), is a name "n" plus the record
        // number; the others are "x", e.g. seven lines give x, n0, x, x, n1, x, x.
        for (int i = 0; i < c.lines; ++i)
            bytes += (i % 3 == 1 ? "n" + std::to_string(i / 3) : "x") + "\r\n";
        Write(bytes);
        TStationTable stations;
        framework::TStrings list;
        try {
            LoadStationFile(path, stations, list);
            FAIL() << c.lines << " lines loaded without an error";
        } catch (const framework::EListError& e) {
            // The index in the message equals the number of lines present, which is the zero-based
            // index of the first missing line.
            EXPECT_EQ(std::string(e.what()),
                      "List index out of bounds (" + std::to_string(c.lines) + ")");
        }
        // A slot is added before a record is read, so a partial record still takes one: 0 lines
        // give 2 slots, 4 lines give 3.
        EXPECT_EQ(stations.size(), c.slots) << c.lines;
        EXPECT_EQ(list.List(), c.listed) << c.lines;
    }
}

TEST_F(StationFile, TrailingEmptyLineIsAnError) {
    // The empty line after the first record counts as the start of a second record, whose name and
    // logo lines are missing.
    Write("a\nb\nc\n\n");
    TStationTable stations;
    framework::TStrings list;
    EXPECT_THROW(LoadStationFile(path, stations, list), framework::EListError);
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(StationFile, ReloadShrinksTheTableAndTheList) {
    Write("a\n1\nl\nb\n2\nl\nc\n3\nl\n");
    TStationTable stations;
    framework::TStrings list;
    LoadStationFile(path, stations, list);
    EXPECT_EQ(stations.size(), 4u);
    Write("z\n9\nl\n");
    // A reload replaces the earlier contents: the table shrinks to slot 0 plus one station and the
    // list to one name.
    LoadStationFile(path, stations, list);
    EXPECT_EQ(Names(stations), (std::vector<std::string>{"9"}));
    EXPECT_EQ(list.List(), (std::vector<std::string>{"9"}));
}

TEST_F(StationFile, MissingFileEmptiesTheListButKeepsTheTable) {
    Write("a\n1\nl\n");
    TStationTable stations;
    framework::TStrings list;
    LoadStationFile(path, stations, list);
    std::filesystem::remove(path);
    try {
        LoadStationFile(path, stations, list);
        FAIL() << "a missing file loaded";
    } catch (const framework::EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + path + "\". No such file or directory");
    }
    // The list is emptied even though opening the file fails, while the table keeps the stations
    // of the last load.
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(Names(stations), (std::vector<std::string>{"1"}));
}

}  // namespace
