#include <gtest/gtest.h>

#include "skin/BackgroundRequest.h"
#include "skin/PaintPixels.h"
#include "support/SkinnedControls.h"

namespace {

using platform::Pixel;
using platform::Rect;
using namespace skinctltest;

class TsPanelTest : public SkinnedControlsTest {};

// Opaque, half transparent over the form, fully transparent: the panel's one colour.
TEST_F(TsPanelTest, PlainPanelFillsWithItsColourMixedByTransparency) {
    struct Case {
        const char* Section;
        Pixel Expected;
    };
    const Pixel formPixel = skin::ColorAsPixel(FormColour) | 0xFF000000u;
    const Pixel half =
        skin::ColorAsPixel(skin::MixColors(FormColour, PanelColour, 0.5)) | 0xFF000000u;
    const Case cases[] = {{"PANEL", PanelPixel}, {"GLASSPANEL", half}, {"CLEARPANEL", formPixel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Section);
        panel->SkinData().SetSkinSection(c.Section);
        Pump();
        EXPECT_FALSE(panel->NeedsCachedFace());
        EXPECT_EQ(ShownPixel(*panel, 0, 0), c.Expected);
        EXPECT_EQ(ShownPixel(*panel, 199, 119), c.Expected);
    }
}

// A gradient needs a picture: the panel composes it once and hands it to the children that
// ask what lies behind them, at their own place in it.
TEST_F(TsPanelTest, CachedPanelAnswersItsChildrenWithItsPicture) {
    panel->SkinData().SetSkinSection("GRADPANEL");
    Pump();
    ASSERT_TRUE(panel->NeedsCachedFace());
    ASSERT_TRUE(panel->SkinData().PaintCache.has_value());
    const platform::Bitmap32& cache = *panel->SkinData().PaintCache;
    EXPECT_NE(cache.GetPixel(0, 0), cache.GetPixel(0, 119));  // a vertical gradient
    EXPECT_EQ(ShownPixel(*panel, 0, 0), cache.GetPixel(0, 0) | 0xFF000000u);
    EXPECT_EQ(ShownPixel(*panel, 0, 119), cache.GetPixel(0, 119) | 0xFF000000u);

    skinctl::TsBitBtn* child = NewButton(Rect::FromSize(30, 40, 20, 20));
    skin::BackgroundRequest request;
    request.X = child->Left();
    request.Y = child->Top();
    request.Rect = Rect{0, 0, 20, 20};
    skin::AskParentBackground(request, *panel, false);
    ASSERT_EQ(request.Kind, skin::AnswerBitmap);
    const skin::BackgroundInfo info = skin::BackgroundOfRequest(request);
    EXPECT_EQ(info.Bitmap->GetPixel(info.X, info.Y), cache.GetPixel(30, 40));

    // Without the skin the panel is the plain one again.
    manager->SetActive(false);
    Pump();
    EXPECT_EQ(ShownPixel(*panel, 5, 5), testsupport::SysRgb(platform::COLOR_BTNFACE) | 0xFF000000u);
}

}  // namespace
