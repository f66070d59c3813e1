// The user's station list is never lost: every replacement keeps the list it replaces, the last
// five distinct ones are kept, and importing what the list holds already changes nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/stations/StationImport.h"
#include "app/stations/StationListBackups.h"
#include "services/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using servicetest::ReadFile;
using servicetest::TempDir;
using servicetest::WriteFile;

class StationListBackupsTest : public ::testing::Test {
protected:
    TempDir data;
    TempDir lists;
    std::string DataDir() const { return data.Path() + "/"; }
    std::string List() { return ReadFile(data / "tvstations.txt"); }
    // What the kept lists hold, oldest first.
    std::vector<std::string> Kept() {
        std::vector<fs::path> files;
        if (fs::exists(data / "backups"))
            for (const auto& entry : fs::directory_iterator(data / "backups"))
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        std::vector<std::string> texts;
        for (const fs::path& f : files) texts.push_back(ReadFile(f.string()));
        return texts;
    }
    static std::string Station(int n) {
        return "http://tv.example/" + std::to_string(n) + "\r\nTV " + std::to_string(n) +
               "\r\n\r\n";
    }
};

TEST_F(StationListBackupsTest, TheLastFiveDistinctListsAreKeptAndAKeptOneIsNotKeptTwice) {
    auto at = [](int second) {
        return std::chrono::system_clock::time_point{} +
               std::chrono::seconds(1'700'000'000 + second);
    };
    EXPECT_EQ(app::BackUpStationList(DataDir(), at(0)), "") << "no list: nothing to keep";
    for (int n = 1; n <= 7; ++n) {
        WriteFile(data / "tvstations.txt", Station(n));
        EXPECT_FALSE(app::BackUpStationList(DataDir(), at(n)).empty());
    }
    EXPECT_EQ(Kept(), (std::vector<std::string>{Station(3), Station(4), Station(5), Station(6),
                                                Station(7)}));
    // List 4 again: it moves to the end instead of pushing list 3 out.
    WriteFile(data / "tvstations.txt", Station(4));
    app::BackUpStationList(DataDir(), at(8));
    EXPECT_EQ(Kept(), (std::vector<std::string>{Station(3), Station(5), Station(6), Station(7),
                                                Station(4)}));
    // Two in the same second keep both.
    WriteFile(data / "tvstations.txt", Station(9));
    app::BackUpStationList(DataDir(), at(8));
    EXPECT_EQ(Kept().back(), Station(9));
    EXPECT_EQ(Kept().size(), 5u);
}

// Importing the same playlist twice used to leave the import in both the list and its one
// backup: the user's own list was gone.
TEST_F(StationListBackupsTest, ImportingTheSamePlaylistTwiceKeepsTheUsersOldList) {
    const std::string own = Station(1) + Station(2);
    WriteFile(data / "tvstations.txt", own);
    WriteFile(lists / "tv.m3u", "#EXTM3U\n#EXTINF:-1,Nova\nhttp://tv.example/nova\n");
    const std::string playlist = lists / "tv.m3u";

    EXPECT_TRUE(app::ImportStationList(playlist, DataDir()).Imported);
    const std::string imported = List();
    const app::ImportOutcome again = app::ImportStationList(playlist, DataDir());

    EXPECT_TRUE(again.Imported);
    EXPECT_NE(again.Message.find("nothing changed"), std::string::npos) << again.Message;
    EXPECT_EQ(List(), imported);
    EXPECT_EQ(Kept(), std::vector<std::string>{own}) << "the user's list is still kept";
    EXPECT_TRUE(app::IsImportedStationList(DataDir()));
}

}  // namespace
