// Typing a station's name into the main window's station list, on the headless display with the
// real player panel. The stations point at files that do not exist: only the choice matters.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "playback/LibvlcRuntime.h"
#include "skinctl/TsBitBtn.h"
#include "skinctl/TsComboBox.h"
#include "support/FormTVFixture.h"

namespace {

class StationListTypeAheadTest : public apptest::FormTVFixture {
protected:
    std::optional<playback::LibvlcRuntime> libvlc;

    void SetUp() override {
        FormTVFixture::SetUp();
        libvlc.emplace(playback::PlaybackServices{dir.string()});
        std::string list;
        int n = 0;
        for (const char* name : {"Alfa", "Česká televize", "Markíza", "Nova", "ÓČKO", "Mňam TV"})
            list += (dir / ("missing" + std::to_string(++n) + ".avi")).string() + "\r\n" + name +
                    "\r\nnologo\r\n";
        WriteData("tvstations.txt", list);
        WriteData("mems.txt", "4\r\n" + Repeat("0\r\n", 19));
        StartProgram();
        ASSERT_TRUE(errorBoxes.empty()) << errorBoxes.front();
    }
    void TearDown() override {
        FormTVFixture::TearDown();
        libvlc.reset();
    }

    static std::string Repeat(const std::string& text, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += text;
        return out;
    }
    // A key as the keyboard gives it: its press, then its text.
    void Type(char letter) {
        backend->PressKey(std::uint32_t(letter & ~0x20), std::string(1, letter));
        Pump();
    }
};

// With the closed list focused, letters look for a station by name, without regard to case or
// accents as the browser's search does, and the model tunes to it; the window's own letter keys
// (M, F, I) and the digits stay the window's wherever the focus is. Without the focus no letter
// reaches the list.
TEST_F(StationListTypeAheadTest, LettersFindAStationWhileTheListHasTheKeyboard) {
    form->comboStats->SetFocus();
    Pump();
    ASSERT_TRUE(form->comboStats->Focused());

    Type('c');
    EXPECT_EQ(form->Model.Current(), 2) << "\"c\" finds \"Česká televize\"";
    EXPECT_EQ(form->comboStats->ItemIndex(), 1);
    Advance(1100);
    Type('n');
    Type('o');
    EXPECT_EQ(form->Model.Current(), 4) << "\"no\" finds \"Nova\"";
    Advance(1100);
    Type('o');
    EXPECT_EQ(form->Model.Current(), 5) << "\"o\" finds \"ÓČKO\"";
    Advance(1100);
    Type('m');
    EXPECT_TRUE(form->Model.Muted()) << "M mutes, list or not";
    EXPECT_EQ(form->Model.Current(), 5);
    Type('a');
    EXPECT_EQ(form->Model.Current(), 1) << "\"a\" (the M was the window's) finds \"Alfa\"";
    backend->PressKey('1', "1");
    Pump();
    EXPECT_EQ(form->Model.Current(), 4) << "a digit is still the preset's";
    EXPECT_EQ(form->comboStats->ItemIndex(), 3);

    form->btnNext->SetFocus();
    Pump();
    Advance(1100);
    Type('a');
    EXPECT_EQ(form->Model.Current(), 4) << "without the keyboard the list hears no letter";
}

}  // namespace
