// The mouse wheel on the main window: over the gauge and over the video it sets the volume a
// gauge step a notch, over the closed station list it picks the station before or after,
// whatever control has the keyboard.

#include <gtest/gtest.h>

#include <string>

#include "playback/VlcPlayerPanel.h"
#include "skinctl/TsBitBtn.h"
#include "skinctl/TsComboBox.h"
#include "skinctl/TsGauge.h"
#include "support/FormTVFixture.h"

namespace {

class MouseWheelTest : public apptest::FormTVFixture {
protected:
    void SetUp() override {
        FormTVFixture::SetUp();
        StartProgram();
        ASSERT_EQ(form->Model.Volume(), 30);
        ASSERT_EQ(form->comboStats->Items().Count(), 3);
    }
    void WheelAt(platform::Point screen, int notches) {
        backend->MoveMouse(screen);
        Pump();
        backend->Wheel(notches);
        Pump();
    }
    platform::Point Middle(const framework::TControl& c) {
        return ScreenOf(c, c.Width() / 2, c.Height() / 2);
    }
};

TEST_F(MouseWheelTest, OverTheGaugeAndTheVideoTheWheelSetsTheVolumeAStepANotch) {
    struct Case {
        const char* Name;
        bool OverVideo;
        bool ListHasKeyboard;
    } cases[] = {
        {"gauge", false, false},
        {"gauge, the list has the keyboard", false, true},
        {"video", true, false},
        {"video, the list has the keyboard", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        form->Model.SetVolume(30);
        form->Model.Select(2);
        if (c.ListHasKeyboard) form->comboStats->SetFocus();
        const framework::TControl& over =
            c.OverVideo ? static_cast<framework::TControl&>(*form->Player) : *form->gaugeVolume;
        const platform::Point at = Middle(over);

        // A notch moves the gauge's row of the volume by the keyboard's step, read back as a
        // volume (30 → 36 → 30 → 24); several notches at once move as many steps.
        WheelAt(at, 1);
        EXPECT_EQ(form->Model.Volume(), 36);
        EXPECT_EQ(form->gaugeVolume->Progress(), 36);
        WheelAt(at, -2);
        EXPECT_EQ(form->Model.Volume(), 24);
        // The gauge ends the range: far past either end is its top row (100) or its bottom
        // row (3), as a press there gives.
        WheelAt(at, 40);
        EXPECT_EQ(form->Model.Volume(), 100);
        WheelAt(at, -40);
        EXPECT_EQ(form->Model.Volume(), 3);
        // The station stays, the list stays closed.
        EXPECT_EQ(form->Model.Current(), 2);
        EXPECT_FALSE(form->comboStats->DroppedDown());
    }
    EXPECT_TRUE(errorBoxes.empty());
}

TEST_F(MouseWheelTest, OverTheClosedListTheWheelPicksTheStationBeforeOrAfter) {
    const platform::Point list = Middle(*form->comboStats);
    form->Model.SetVolume(30);
    ASSERT_EQ(form->Model.Current(), 1);
    // Towards the user: the next station; away: the one before. Both ends stop it.
    WheelAt(list, -1);
    EXPECT_EQ(form->Model.Current(), 2);
    EXPECT_EQ(form->comboStats->ItemIndex(), 1);
    EXPECT_FALSE(form->comboStats->DroppedDown());
    WheelAt(list, -1);
    WheelAt(list, -1);
    EXPECT_EQ(form->Model.Current(), 3);
    WheelAt(list, 1);
    EXPECT_EQ(form->Model.Current(), 2);
    WheelAt(list, 1);
    WheelAt(list, 1);
    EXPECT_EQ(form->Model.Current(), 1);
    EXPECT_EQ(form->comboStats->ItemIndex(), 0);
    // The same with the keyboard elsewhere: the pointer decides, not the focus.
    form->btnPlay->SetFocus();
    WheelAt(list, -1);
    EXPECT_EQ(form->Model.Current(), 2);
    EXPECT_FALSE(form->comboStats->DroppedDown());
    EXPECT_EQ(form->Model.Volume(), 30);
    EXPECT_TRUE(errorBoxes.empty());
}

}  // namespace
