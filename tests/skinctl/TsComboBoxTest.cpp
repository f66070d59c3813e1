#include <gtest/gtest.h>

#include <set>

#include "skinctl/TsComboBox.h"
#include "support/SkinnedControls.h"

namespace {

using platform::Pixel;
using platform::Rect;
using skinctl::TsComboBox;
using namespace skinctltest;

class TsComboBoxTest : public SkinnedControlsTest {
protected:
    TsComboBox* combo = nullptr;

    void SetUp() override {
        SkinnedControlsTest::SetUp();
        combo = new TsComboBox(form);
        combo->SetParent(panel);
        combo->SetBounds(4, 65, 153, 24);
        combo->SetStyle(framework::TComboBoxStyle::csDropDownList);
        combo->SetColor(0x404040);
        combo->Font().SetColor(framework::clSilver);
        combo->SkinData().SetCustomColor(true);
        combo->SkinData().SetCustomFont(true);
        for (const char* name : {"Testovací obraz", "Bipbop", "Mux"}) combo->Items().Add(name);
        combo->SetItemIndex(0);
        Pump();
    }
    Pixel ArrowCentre() {
        const Rect b = combo->ButtonRect();
        return ShownPixel(*combo, b.Left + b.Width() / 2, combo->Height() / 2);
    }
};

// The button is a scroll bar wide and one more; its arrow shows the state: normal, hot (pointer
// or focus), and dropped down.
TEST_F(TsComboBoxTest, ArrowFollowsNormalHotAndDroppedDown) {
    ASSERT_TRUE(combo->IsSkinned());
    EXPECT_EQ(combo->SkinData().SkinSection(), "COMBOBOX");
    EXPECT_EQ(combo->ButtonRect(), (Rect{153 - 17 - 2, 2, 153 - 2, 22}));
    // Entries are a capital letter's height and two pixels.
    platform::Bitmap32 scratch(1, 1);
    platform::Canvas canvas(scratch);
    canvas.SetFont(combo->Font().PlatformFont());
    EXPECT_EQ(combo->ItemHeight(), canvas.TextExtent("A").Height + 2);
    EXPECT_EQ(ArrowCentre(), ArrowPixels[0]);
    MoveTo(*combo, 20, 12);
    EXPECT_EQ(ArrowCentre(), ArrowPixels[1]);
    // Across the face onto the button: still hot.
    MoveTo(*combo, combo->ButtonRect().Left + 3, 12);
    EXPECT_EQ(ArrowCentre(), ArrowPixels[1]);
    backend->PressButton(platform::ButtonLeft);
    Pump();
    EXPECT_TRUE(combo->DroppedDown());
    backend->ReleaseButton(platform::ButtonLeft);
    Pump();
    ASSERT_TRUE(combo->DroppedDown());
    EXPECT_EQ(ArrowCentre(), ArrowPixels[2]);
    backend->PressKey(platform::VK_ESCAPE);
    Pump();
    EXPECT_FALSE(combo->DroppedDown());
    MoveTo(*panel, 190, 110);
    EXPECT_EQ(ArrowCentre(), ArrowPixels[1]);  // it kept the focus
}

// The closed face keeps the combo's own colour and text colour; the open list uses the skin's
// window colour and its selection colour.
TEST_F(TsComboBoxTest, FaceKeepsItsOwnColoursAndTheListWearsTheSkin) {
    EXPECT_EQ(ShownPixel(*combo, 2, 12), 0xFF404040u);  // custom colour, no border image
    std::set<Pixel> text;
    const platform::Bitmap32 screen = backend->Screenshot();
    for (int y = 3; y < 21; ++y)
        for (int x = 5; x < 60; ++x) {
            const platform::Point p = ScreenOf(*combo, x, y);
            text.insert(screen.GetPixel(p.X, p.Y) | 0xFF000000u);
        }
    EXPECT_TRUE(text.count(0xFFC0C0C0u)) << "the entry is not written in the control's own colour";

    combo->SetDroppedDown(true);
    Pump();
    framework::TComboDropDown* list = combo->DropDownList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->IsOpen());
    EXPECT_EQ(list->ClassName(), "TsComboDropDown");
    EXPECT_EQ(combo->SkinData().SkinSection(), "COMBOBOX");

    const Rect chosen = list->ItemRect(0), other = list->ItemRect(1);
    EXPECT_EQ(ShownPixel(*list, chosen.Right - 3, chosen.Top + 1), SelectionPixel);
    EXPECT_EQ(ShownPixel(*list, other.Right - 3, other.Top + 1),
              testsupport::SysRgb(platform::COLOR_WINDOW) | 0xFF000000u);
}

}  // namespace
