// The main window's keyboard shortcuts, pressed on the headless display, with the real player
// panel. The stations point at files that do not exist, so libvlc plays nothing; the test
// watches the window's state and the panel's calls to libvlc.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/form/Shortcuts.h"
#include "framework/Memo.h"
#include "framework/Panel.h"
#include "platform/Backend.h"
#include "playback/LibvlcRuntime.h"
#include "skinctl/TsBitBtn.h"
#include "skinctl/TsComboBox.h"
#include "skinctl/TsGauge.h"
#include "support/FormTVFixture.h"

namespace {

using platform::ModAlt;
using platform::ModControl;
using platform::VK_DOWN;
using platform::VK_ESCAPE;
using platform::VK_F4;
using platform::VK_LEFT;
using platform::VK_NEXT;
using platform::VK_PRIOR;
using platform::VK_RETURN;
using platform::VK_RIGHT;
using platform::VK_SPACE;
using platform::VK_TAB;
using platform::VK_UP;

class ShortcutsTest : public apptest::FormTVFixture {
protected:
    std::optional<playback::LibvlcRuntime> playbackServices;
    std::vector<std::string> calls;

    void SetUp() override {
        FormTVFixture::SetUp();
        playbackServices.emplace(playback::PlaybackServices{dir.string()});
        std::string list;
        for (int s = 1; s <= 3; ++s)
            list += (dir / ("missing" + std::to_string(s) + ".avi")).string() + "\r\nStation " +
                    std::to_string(s) + "\r\nnologo\r\n";
        WriteData("tvstations.txt", list);
        // Preset 1 holds station 3, preset 2 station 2, preset 10 station 1.
        std::string presets = "3\r\n2\r\n";
        for (int k = 3; k <= 20; ++k) presets += (k == 10 ? "1" : "0") + std::string("\r\n");
        WriteData("mems.txt", presets);
        StartProgram();
        ASSERT_TRUE(errorBoxes.empty()) << errorBoxes.front();
        playbackServices->Services().CallLog = &calls;
    }
    void TearDown() override {
        FormTVFixture::TearDown();
        playbackServices.reset();
    }

    void Press(std::uint32_t key, unsigned modifiers = 0) {
        backend->PressKey(key, {}, modifiers);
        Pump();
    }
    void Focus(framework::TWinControl& control) {
        control.SetFocus();
        Pump();
        ASSERT_TRUE(control.Focused());
    }
    // libvlc's calls run on the player's thread: the count is read once they are all done.
    int Plays() {
        form->Player->WaitForCommands();
        return int(std::count(calls.begin(), calls.end(), "libvlc_media_player_play"));
    }
    bool Playing() const { return form->btnPlay->Caption() == "ll"; }
};

TEST_F(ShortcutsTest, KeysWorkTheWindowsControls) {
    struct Step {
        const char* what;
        std::uint32_t key;
        unsigned modifiers;
        int station;
        bool playing;
        int plays;
        std::int32_t volume;
        bool muted;
    };
    const Step steps[] = {
        {"Right: next station", VK_RIGHT, 0, 2, false, 0, 30, false},
        {"Page Down: next station", VK_NEXT, 0, 3, false, 0, 30, false},
        {"Right at the last station: nothing", VK_RIGHT, 0, 3, false, 0, 30, false},
        {"Page Up: previous station", VK_PRIOR, 0, 2, false, 0, 30, false},
        {"Left: previous station", VK_LEFT, 0, 1, false, 0, 30, false},
        {"Left at the first station: nothing", VK_LEFT, 0, 1, false, 0, 30, false},
        {"Space: play", VK_SPACE, 0, 1, true, 1, 30, false},
        {"Right while playing: next station plays", VK_RIGHT, 0, 2, true, 2, 30, false},
        {"1: preset 1", '1', 0, 3, true, 3, 30, false},
        {"0: preset 10", '0', 0, 1, true, 4, 30, false},
        {"Up: five gauge rows up", VK_UP, 0, 1, true, 4, 36, false},
        {"Down: back", VK_DOWN, 0, 1, true, 4, 30, false},
        {"Down: five gauge rows down", VK_DOWN, 0, 1, true, 4, 24, false},
        {"M: mute", 'M', 0, 1, true, 4, 24, true},
        {"Ctrl+Right: not a shortcut", VK_RIGHT, ModControl, 1, true, 4, 24, true},
        {"Alt+2: not a shortcut", '2', ModAlt, 1, true, 4, 24, true},
        {"M again: sound back", 'M', 0, 1, true, 4, 24, false},
        {"2: preset 2", '2', 0, 2, true, 5, 24, false},
        {"Space: stop", VK_SPACE, 0, 2, false, 5, 24, false},
        {"Tab: focus moves, nothing else", VK_TAB, 0, 2, false, 5, 24, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Press(s.key, s.modifiers);
        EXPECT_EQ(form->Model.Current(), s.station);
        EXPECT_EQ(form->comboStats->ItemIndex(), s.station - 1);
        EXPECT_EQ(Playing(), s.playing);
        EXPECT_EQ(Plays(), s.plays);
        EXPECT_EQ(form->Model.Volume(), s.volume);
        EXPECT_EQ(form->gaugeVolume->Progress(), s.volume);
        EXPECT_EQ(form->Model.Muted(), s.muted);
        EXPECT_EQ(form->btnMute->Down(), s.muted);
    }
    EXPECT_FALSE(form->pnlINFO->Visible());
}

TEST_F(ShortcutsTest, VolumeStopsAtTheGaugesEnds) {
    for (int i = 0; i < 30; ++i) Press(VK_UP);
    EXPECT_EQ(form->Model.Volume(), 100);
    for (int i = 0; i < 30; ++i) Press(VK_DOWN);
    EXPECT_EQ(form->Model.Volume(), 3);  // the bottom row, as a click there gives
    Press(VK_UP);
    EXPECT_EQ(form->Model.Volume(), 9);  // five rows up from the bottom one
}

TEST_F(ShortcutsTest, FAndEscapeAndADoubleClickOnTheVideoSwitchFullScreen) {
    Focus(*form->btnNext);  // Escape must leave full screen whichever control has the keyboard
    Press('F');
    EXPECT_TRUE(form->FullScreen());
    Press('F');
    EXPECT_FALSE(form->FullScreen());
    Press('F');
    Focus(*form->btnNext);
    Press(VK_ESCAPE);
    EXPECT_FALSE(form->FullScreen());
    Press(VK_ESCAPE);  // not in full screen: Escape is nobody's
    EXPECT_FALSE(form->FullScreen());

    Press(VK_SPACE);  // the information panel gives way to the video
    form->pnlINFO->Hide();
    Pump();
    const platform::Point video = ScreenOf(*form->Player, 200, 150);
    ClickAt(video);
    ClickAt(video);
    EXPECT_TRUE(form->FullScreen());
    const platform::Point wholeScreen = ScreenOf(*form->Player, 500, 400);
    ClickAt(wholeScreen);
    ClickAt(wholeScreen);
    EXPECT_FALSE(form->FullScreen());
}

TEST_F(ShortcutsTest, AFocusedButtonKeepsSpaceAndEnter) {
    Focus(*form->btnNext);
    Press(VK_SPACE);  // presses the focused button: next station, still stopped
    EXPECT_EQ(form->Model.Current(), 2);
    EXPECT_FALSE(Playing());
    Press(VK_RETURN);
    EXPECT_EQ(form->Model.Current(), 3);
    Press(VK_LEFT);  // a button has no use for the arrows: they are the window's
    EXPECT_EQ(form->Model.Current(), 2);
    Press(VK_UP);
    EXPECT_EQ(form->Model.Volume(), 36);
    Press('M');
    EXPECT_TRUE(form->Model.Muted());
}

TEST_F(ShortcutsTest, TheStationListKeepsItsKeys) {
    Focus(*form->comboStats);
    Press(VK_DOWN);  // moves in the list (the list's own pick), not the volume
    EXPECT_EQ(form->Model.Current(), 2);
    EXPECT_EQ(form->Model.Volume(), 30);
    Press(VK_UP);
    EXPECT_EQ(form->Model.Current(), 1);
    EXPECT_EQ(form->Model.Volume(), 30);
    Press(VK_SPACE);  // the list has no use for Space
    EXPECT_TRUE(Playing());
    Press('2');  // digits are the window's: preset 2
    EXPECT_EQ(form->Model.Current(), 2);
    EXPECT_EQ(form->comboStats->ItemIndex(), 1);

    Press(VK_F4);  // open, the list takes every key
    ASSERT_TRUE(form->comboStats->DroppedDown());
    Press('M');
    Press('1');
    EXPECT_FALSE(form->Model.Muted());
    EXPECT_EQ(form->Model.Current(), 2);
    Press(VK_ESCAPE);
    EXPECT_FALSE(form->comboStats->DroppedDown());
    EXPECT_FALSE(form->FullScreen());
}

}  // namespace
