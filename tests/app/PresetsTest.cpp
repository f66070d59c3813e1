// The preset buttons and their file: reading, writing, storing with the right button and
// tuning with the left one, with the real player panel. The stations point at files that do
// not exist, so nothing is opened.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "framework/Timer.h"
#include "playback/LibvlcRuntime.h"
#include "playback/VlcLibrary.h"
#include "services/FormPlacement.h"
#include "skinctl/TsBitBtn.h"
#include "skinctl/TsComboBox.h"
#include "skinctl/TsGauge.h"
#include "support/FormTVFixture.h"

namespace {

using apptest::FormTVFixture;
using playback::TVlcPlayer;

std::string Lines(const std::vector<std::string>& lines, const char* end = "\r\n") {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

std::vector<std::string> Numbers(std::vector<std::string> first, int count = 20) {
    while (int(first.size()) < count) first.push_back("0");
    return first;
}

class PresetsTest : public FormTVFixture {
protected:
    // Where this test's libvlc comes from and who hears of the panels' calls to it.
    std::optional<playback::LibvlcRuntime> playbackServices;
    std::vector<std::string> calls;

    // Station 1 and 3 have the shipped logo, station 2 has none.
    void SetUp() override {
        FormTVFixture::SetUp();
        // The real libvlc, from this test's own program directory.
        playbackServices.emplace(playback::PlaybackServices{dir.string()});
        std::string list;
        const char* logos[] = {"", "testcard", "nologo", "testcard"};
        for (int s = 1; s <= 3; ++s)
            list += (dir / ("missing" + std::to_string(s) + ".avi")).string() + "\r\nStation " +
                    std::to_string(s) + "\r\n" + logos[s] + "\r\n";
        WriteData("tvstations.txt", list);
    }
    void TearDown() override {
        FormTVFixture::TearDown();
        playbackServices.reset();
    }
    // The player thread notes its calls too: the log is read and restarted once it is idle.
    void StartLogging() {
        if (form != nullptr && form->Player != nullptr) form->Player->WaitForCommands();
        calls.clear();
        playbackServices->Services().CallLog = &calls;
    }
    int Plays() {
        if (form != nullptr && form->Player != nullptr) form->Player->WaitForCommands();
        return int(std::count(calls.begin(), calls.end(), "libvlc_media_player_play"));
    }
    platform::Point Centre(skinctl::TsBitBtn* button) { return button->ClientToScreen({12, 12}); }
};

// Start-up stops at the first line it cannot use, and the close writes back every line as it
// was except those it read: a short file gets its missing lines, a missing file is made.
TEST_F(PresetsTest, UnreadablePresetFilesStopAtTheirLineAndCloseKeepsWhatWasNotRead) {
    struct Case {
        bool present;
        std::string mems, error;
        int tagOfPreset1;
        std::vector<std::string> written;
    } cases[] = {
        {false, "",
         "Cannot open file \"" + (dir / "mems.txt").string() + "\". No such file or directory.", 0,
         Numbers({})},
        {true, "3\r\n2\n", "List index out of bounds (2)", 3, Numbers({"3", "2"})},
        {true, "3\r\n2\r\n7x\r\n", "'7x' is not a valid integer value.", 3,
         Numbers({"3", "2", "7x"})},
        {true, "3\r\n99999999999\r\n", "'99999999999' is not a valid integer value.", 3,
         Numbers({"3", "99999999999"})},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(dir / "mems.txt");
        if (c.present) WriteData("mems.txt", c.mems);
        errorBoxes.clear();
        StartProgram();
        ASSERT_EQ(errorBoxes.size(), 1u) << c.mems;
        EXPECT_EQ(errorBoxes[0], c.error);
        EXPECT_EQ(form->btnPreset[1]->Tag(), c.tagOfPreset1);
        EXPECT_EQ(form->btnPreset[1]->Hint(), "") << "no hint before every number is read";
        EXPECT_EQ(form->btnPreset[1]->Caption(), "1");
        form->SavePresets();
        EXPECT_EQ(ReadData("mems.txt"), Lines(c.written)) << c.mems;
        delete form;
        form = nullptr;
    }
}

// A bad line in the middle of a full file: the user's later presets survive the run, and a
// preset the user stores in one of those slots replaces just that line.
TEST_F(PresetsTest, LinesAfterABadOneSurviveUnlessTheUserStoresThatPreset) {
    std::vector<std::string> lines = Numbers({"1", "2", "3", "abc", "$2", " 7", "3", "-4"});
    lines[19] = "19";
    lines.push_back("extra 21");
    WriteData("mems.txt", Lines(lines, "\n"));
    StartProgram();
    ASSERT_EQ(errorBoxes.size(), 1u);
    EXPECT_EQ(errorBoxes[0], "'abc' is not a valid integer value.");
    EXPECT_EQ(form->btnPreset[5]->Tag(), 0) << "not read";

    form->Model.Select(2);
    ClickAt(Centre(form->btnPreset[6]), platform::ButtonRight);
    EXPECT_EQ(form->btnPreset[6]->Tag(), 2);
    form->Close();
    Pump();

    std::vector<std::string> expected = lines;
    expected[5] = "2";
    EXPECT_EQ(ReadData("mems.txt"), Lines(expected));
}

// Without a preset file the user's presets are still kept: the close makes the file, and the
// next start reads it without a word.
TEST_F(PresetsTest, MissingPresetFileIsMadeAtCloseWithWhatTheUserStored) {
    std::filesystem::remove(dir / "mems.txt");
    StartProgram();
    ASSERT_EQ(errorBoxes.size(), 1u);
    form->Model.Select(3);
    ClickAt(Centre(form->btnPreset[2]), platform::ButtonRight);
    form->Close();
    Pump();
    EXPECT_EQ(ReadData("mems.txt"), Lines(Numbers({"0", "3"})));
    delete form;
    form = nullptr;

    errorBoxes.clear();
    StartProgram();
    EXPECT_TRUE(errorBoxes.empty()) << errorBoxes.front();
    EXPECT_EQ(form->btnPreset[2]->Tag(), 3);
    EXPECT_EQ(form->btnPreset[2]->Hint(), "Station 3");
}

// A start-up that stopped before the presets (no station list) leaves the file alone, unless
// the user stored a preset, which then joins the file as it is.
TEST_F(PresetsTest, PresetsNeverReadLeaveTheFileAloneUnlessOneIsStored) {
    std::filesystem::remove(dir / "tvstations.txt");
    const std::string mems = "5\n6\n7\n";
    for (bool store : {false, true}) {
        SCOPED_TRACE(store ? "stored" : "not stored");
        WriteData("mems.txt", mems);
        StartProgram();
        if (store) ClickAt(Centre(form->btnPreset[3]), platform::ButtonRight);
        form->SavePresets();  // as the close does
        EXPECT_EQ(ReadData("mems.txt"), store ? Lines(Numbers({"5", "6", "1"})) : mems);
        delete form;
        form = nullptr;
    }
}

// A full disk at close: the error is shown once, the old file stays whole and the window
// still closes (with the player already released, there is nothing to go back to).
TEST_F(PresetsTest, FailedWriteAtCloseIsShownOnceKeepsTheOldFileAndStillCloses) {
    const std::string mems = Lines(Numbers({"1", "2"}));
    WriteData("mems.txt", mems);
    StartProgram();
    ClickAt(Centre(form->btnPreset[1]), platform::ButtonRight);
    ASSERT_TRUE(errorBoxes.empty());
    // Only the preset file is under test: the position store stays out of it.
    auto* placement =
        dynamic_cast<services::TFormPlacement*>(form->FindComponent("FormPlacement1"));
    ASSERT_NE(placement, nullptr);
    placement->SetActive(false);
    {
        // Files of this process may not grow past a few bytes: the write fails as on a full
        // disk, with the signal for it ignored.
        struct sigaction ignore {
        }, previous{};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, &previous);
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit tiny = old;
        tiny.rlim_cur = 8;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
        form->Close();
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::sigaction(SIGXFSZ, &previous, nullptr);
    }
    Pump();
    ASSERT_EQ(errorBoxes.size(), 1u);
    const std::string expected = "Cannot create file \"" + (dir / "mems.txt").string() + "\". ";
    EXPECT_EQ(errorBoxes[0].rfind(expected, 0), 0u) << errorBoxes[0];
    EXPECT_TRUE(ws->QuitRequested()) << "the window closes all the same";
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(form->Player, nullptr);
    EXPECT_EQ(ReadData("mems.txt"), mems);
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().rfind("mems.txt.", 0), std::string::npos)
            << "a temporary file was left: " << entry.path();
}

TEST_F(PresetsTest, NumbersInEveryWrittenFormAndExtraLinesSurviveARunInCrLf) {
    std::vector<std::string> lines = Numbers({"$2", "0x3", "  -1", "+1", "0X1"});
    for (int k = 21; k <= 25; ++k) lines.push_back(k == 23 ? "" : "  extra " + std::to_string(k));
    WriteData("mems.txt", Lines(lines, "\n"));
    StartProgram();
    ASSERT_TRUE(errorBoxes.empty()) << errorBoxes.front();
    const int tags[] = {2, 3, -1, 1, 1};
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(form->btnPreset[k]->Tag(), tags[k - 1]) << k;
    form->Close();
    Pump();
    std::vector<std::string> expected = Numbers({"2", "3", "-1", "1", "1"});
    for (int k = 21; k <= 25; ++k) expected.push_back(lines[std::size_t(k - 1)]);
    EXPECT_EQ(ReadData("mems.txt"), Lines(expected));
}

TEST_F(PresetsTest, LogoShowsWithLayoutTextAndNumbersOutsideTheTableShowOnlyTheNumber) {
    WriteData("mems.txt", Lines(Numbers({"1", "2", "0", "-5", "99", "3"})));
    StartProgram();
    ASSERT_TRUE(errorBoxes.empty()) << errorBoxes.front();
    EXPECT_EQ(form->btnPreset[1]->Caption(), "1");
    EXPECT_FALSE(form->btnPreset[1]->Glyph().Empty());
    EXPECT_EQ(form->btnPreset[1]->Hint(), "Station 1");
    EXPECT_EQ(form->btnPreset[2]->Caption(), "2");
    EXPECT_TRUE(form->btnPreset[2]->Glyph().Empty());
    EXPECT_EQ(form->btnPreset[2]->Hint(), "Station 2");
    const char* outside[] = {"0", "-5", "99"};
    for (int k = 3; k <= 5; ++k) {
        EXPECT_EQ(form->btnPreset[k]->Caption(), outside[k - 3]);
        EXPECT_EQ(form->btnPreset[k]->Hint(), "");
        EXPECT_TRUE(form->btnPreset[k]->Glyph().Empty());
    }
    EXPECT_EQ(form->btnPreset[6]->Caption(), "6");
    EXPECT_EQ(form->btnPreset[6]->Hint(), "Station 3");

    // A click on a preset that names no station tunes to nothing, playing or not.
    StartLogging();
    form->btnPlayClick(form->btnPlay);
    for (int k = 3; k <= 5; ++k) {
        ClickAt(Centre(form->btnPreset[k]));
        EXPECT_EQ(form->Model.Current(), 1);
        EXPECT_EQ(form->comboStats->ItemIndex(), 0);
    }
    EXPECT_EQ(Plays(), 1);
}

TEST_F(PresetsTest, LogoThatIsNotABitmapEndsThePictureAtThatButton) {
    WriteData("TvIcons/testcard.bmp", "this is not a bitmap");
    WriteData("mems.txt", Lines(Numbers({"2", "1", "2"})));
    StartProgram();
    ASSERT_EQ(errorBoxes.size(), 1u);
    EXPECT_EQ(errorBoxes[0], "Bitmap image is not valid.");
    EXPECT_EQ(form->btnPreset[1]->Caption(), "2");
    EXPECT_EQ(form->btnPreset[2]->Caption(), "2") << "the layout text of the failing button";
    EXPECT_EQ(form->btnPreset[3]->Caption(), "3") << "buttons after it get no number text";
    EXPECT_EQ(form->btnPreset[3]->Hint(), "Station 2") << "hints were all set before";
    EXPECT_EQ(form->gaugeVolume->Progress(), 47) << "the rest of start-up was skipped";

    // Storing a station with that logo keeps the number and hint, then reports.
    errorBoxes.clear();
    form->Model.Select(3);
    ClickAt(Centre(form->btnPreset[7]), platform::ButtonRight);
    ASSERT_EQ(errorBoxes.size(), 1u);
    EXPECT_EQ(errorBoxes[0], "Bitmap image is not valid.");
    EXPECT_EQ(form->btnPreset[7]->Tag(), 3);
    EXPECT_EQ(form->btnPreset[7]->Hint(), "Station 3");
}

TEST_F(PresetsTest, RightClickStoresTheCurrentStationKeepingAnOldLogoUntilClose) {
    WriteData("mems.txt", Lines(Numbers({"1"})));
    StartProgram();
    StartLogging();
    ASSERT_FALSE(form->btnPreset[1]->Glyph().Empty());
    form->btnNextClick(form->btnNext);  // station 2, no logo
    ClickAt(Centre(form->btnPreset[1]), platform::ButtonRight);
    EXPECT_EQ(form->btnPreset[1]->Tag(), 2);
    EXPECT_EQ(form->btnPreset[1]->Hint(), "Station 2");
    EXPECT_EQ(form->btnPreset[1]->Caption(), "2");
    EXPECT_FALSE(form->btnPreset[1]->Glyph().Empty()) << "the old logo stays";
    EXPECT_EQ(form->Model.Current(), 2) << "storing is not tuning";
    EXPECT_EQ(Plays(), 0);
    EXPECT_EQ(ReadData("mems.txt"), Lines(Numbers({"1"}))) << "written only at close";
    form->Close();
    Pump();
    EXPECT_EQ(ReadData("mems.txt"), Lines(Numbers({"2"})));
}

TEST_F(PresetsTest, LeftClickSelectsWhileStoppedAndRestartsWhilePlaying) {
    WriteData("mems.txt", Lines(Numbers({"3", "2"})));
    StartProgram();
    StartLogging();
    ClickAt(Centre(form->btnPreset[1]));
    EXPECT_EQ(form->Model.Current(), 3);
    EXPECT_EQ(form->comboStats->ItemIndex(), 2);
    EXPECT_EQ(Plays(), 0);
    form->btnPlayClick(form->btnPlay);
    ClickAt(Centre(form->btnPreset[2]));
    EXPECT_EQ(form->Model.Current(), 2);
    EXPECT_EQ(form->comboStats->ItemIndex(), 1);
    EXPECT_EQ(Plays(), 2);
}

TEST_F(PresetsTest, WithoutAStationListPlayAndPresetsTouchNothingOutsideTheTable) {
    std::filesystem::remove(dir / "tvstations.txt");
    StartProgram();
    ASSERT_EQ(errorBoxes.size(), 1u);
    StartLogging();
    form->btnPlayClick(form->btnPlay);
    EXPECT_EQ(form->btnPlay->Caption(), "ll");
    for (int tick = 0; tick < 15; ++tick) Advance(1000, 100);
    EXPECT_EQ(Plays(), 0) << "no station, nothing to open or restart";
    ClickAt(Centre(form->btnPreset[2]), platform::ButtonRight);
    EXPECT_EQ(form->btnPreset[2]->Tag(), 1);
    EXPECT_EQ(form->btnPreset[2]->Hint(), "");
    EXPECT_EQ(form->btnPreset[2]->Caption(), "1");
    form->btnNextClick(form->btnNext);
    EXPECT_EQ(form->Model.Current(), 1);
    EXPECT_EQ(errorBoxes.size(), 1u);
}

}  // namespace
