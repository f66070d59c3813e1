#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "skinctl/TsComboBox.h"
#include "support/SkinnedControls.h"

namespace {

using platform::Pixel;
using platform::Rect;
using skinctl::TsComboBox;
using namespace skinctltest;

// The edit section's border: three rings, red, green and blue from the outside in, around a
// white middle.
constexpr Pixel RingPixels[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
platform::Bitmap32 RingsImage() {
    platform::Bitmap32 image(9, 9, 0xFFFFFFFF);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            const int ring = std::min({x, y, 8 - x, 8 - y});
            if (ring < 3) image.SetPixel(x, y, RingPixels[ring]);
        }
    return image;
}

class TsComboDropDownTest : public SkinnedControlsTest {
protected:
    TsComboBox* combo = nullptr;

    void SetUp() override {
        SkinnedControlsTest::SetUp();
        std::filesystem::create_directories(skins.Path() / "Edit");
        skins.Write("Edit/Options.dat",
                    skintest::ToBytes(TestSkinDescription() +
                                      "[EDIT]\r\nCOLOR=$000000\r\nFONTCOLOR=$FFFFFF\r\n"
                                      "STATES=1\r\nBORDERSMASK=!RINGS.BMP!1!0!0!3!3!3!3!1\r\n"));
        skins.Write("Edit/RINGS.BMP", skintest::EncodeBmp24(RingsImage()));
        skins.Write("Edit/ARROW.BMP", skintest::EncodeBmp24(ArrowImage()));
        combo = new TsComboBox(form);
        combo->SetParent(panel);
        combo->SetBounds(4, 65, 153, 24);
        combo->SetStyle(framework::TComboBoxStyle::csDropDownList);
        for (const char* name : {"Testovací obraz", "Bipbop", "Mux"}) combo->Items().Add(name);
        combo->SetItemIndex(0);
        Pump();
    }
    void UseSkin(const std::string& name) {
        manager->SetActive(false);
        manager->SetSkinName(name);
        manager->SetActive(true);
        Pump();
    }
};

// The open list is framed with the whole border of the skin's edit section, as wide as that
// border; without the section, or without a skin, it has the plain one-pixel window frame.
// Each case opens the same list again, so that the frame follows the skin from one opening to
// the next.
TEST_F(TsComboDropDownTest, TheFrameIsTheEditSectionsBorderOrThePlainLine) {
    const Pixel plain = testsupport::SysRgb(platform::COLOR_WINDOWFRAME) | 0xFF000000u;
    struct Case {
        const char* Name;
        std::function<void()> Skin;
        std::vector<Pixel> Rings;  // from the outside in
    };
    const std::vector<Case> cases = {
        {"edit section", [&] { UseSkin("Edit"); }, {RingPixels[0], RingPixels[1], RingPixels[2]}},
        {"no edit section", [&] { UseSkin("Test"); }, {plain}},
        {"edit section again",
         [&] { UseSkin("Edit"); },
         {RingPixels[0], RingPixels[1], RingPixels[2]}},
        {"no skin",
         [&] {
             manager->SetActive(false);
             Pump();
         },
         {plain}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Skin();
        combo->SetDroppedDown(true);
        Pump();
        framework::TComboDropDown* list = combo->DropDownList();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->IsOpen());
        const int frame = int(c.Rings.size());
        const Rect window = ws->GetWindowRect(list->Handle());
        EXPECT_EQ(ws->GetClientArea(list->Handle()).TopLeft(), (platform::Point{frame, frame}));
        EXPECT_EQ(window.Height(), 3 * combo->ItemHeight() + 2 * frame);
        const int middle = window.Top + window.Height() / 2;
        for (int ring = 0; ring < frame; ++ring) {
            EXPECT_EQ(ScreenPixel(window.Left + ring, middle) | 0xFF000000u, c.Rings[ring]);
            EXPECT_EQ(ScreenPixel(window.Right - 1 - ring, middle) | 0xFF000000u, c.Rings[ring]);
            EXPECT_EQ(ScreenPixel(window.Left + 40, window.Top + ring) | 0xFF000000u,
                      c.Rings[ring]);
            EXPECT_EQ(ScreenPixel(window.Left + 40, window.Bottom - 1 - ring) | 0xFF000000u,
                      c.Rings[ring]);
        }
        // The entries begin inside the frame.
        EXPECT_NE(ScreenPixel(window.Left + frame, middle) | 0xFF000000u, c.Rings.back());
        combo->SetDroppedDown(false);
        Pump();
    }
}

}  // namespace
