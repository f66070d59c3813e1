#include <gtest/gtest.h>

#include <vector>

#include "skin/PaintPixels.h"
#include "skinctl/DisabledFace.h"
#include "support/SkinnedControls.h"

namespace {

using platform::Bitmap32;
using platform::Pixel;
using platform::Rect;
using skinctl::TsBitBtn;
using namespace skinctltest;

constexpr Pixel GlyphRed = 0xFFE01010;

class TsBitBtnTest : public SkinnedControlsTest {
protected:
    // What a fade shows at a level between two pixels; its last step shows the new face.
    static Pixel Between(Pixel from, Pixel to, int level) {
        if (level >= 255) return to;
        Bitmap32 a(1, 1, from), b(1, 1, to), out;
        skinctl::CrossFade(a, b, level, out);
        return out.GetPixel(0, 0) | 0xFF000000u;
    }
};

// Normal, hot (pointer over or focus), pressed (Down, or pushed with the pointer over it or by
// the keyboard) and default, as the button works them out from what happened to it.
TEST_F(TsBitBtnTest, VisualStateFollowsDownPushHoverFocusAndDefault) {
    struct Case {
        const char* Name;
        bool Down, Pushed, MouseOver, Focus, Default, Enabled;
        int State;
    };
    const Case cases[] = {
        {"nothing", false, false, false, false, false, true, 0},
        {"default button", false, false, false, false, true, true, 3},
        {"pointer over", false, false, true, false, false, true, 1},
        {"focused keeps the hot look", false, false, false, true, false, true, 1},
        {"pushed under the pointer", false, true, true, false, false, true, 2},
        {"pushed elsewhere", false, true, false, false, true, true, 3},
        {"Down whatever else", true, false, false, false, false, true, 2},
        {"Down while disabled", true, false, false, false, false, false, 2},
        {"disabled under the pointer", false, false, true, false, false, false, 0},
    };
    TsBitBtn* other = NewButton(Rect::FromSize(100, 10, 40, 25), "x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TsBitBtn* b = NewButton(Rect::FromSize(10, 10, 60, 25), "b");
        if (c.MouseOver) b->Perform(framework::CM_MOUSEENTER);
        if (c.Focus)
            b->SetFocus();
        else
            other->SetFocus();
        b->SetDefault(c.Default);
        b->SetDown(c.Down);
        if (c.Pushed) b->Perform(platform::BM_SETSTATE, 1);
        b->SetEnabled(c.Enabled);
        EXPECT_EQ(b->VisualState(), c.State);
        delete b;
    }
}

// A skinned button shows its hint like any control: after the pause, beside the pointer, with
// its text; a press puts it away. Its enter and leave events still fire once each.
TEST_F(TsBitBtnTest, HoverShowsTheHintAndAPressPutsItAway) {
    TsBitBtn* b = NewButton(Rect::FromSize(10, 10, 60, 25), "1");
    b->SetHint("ČT1 HD");
    b->SetShowHint(true);
    int enters = 0, leaves = 0;
    b->OnMouseEnter = [&](framework::TObject*) { ++enters; };
    b->OnMouseLeave = [&](framework::TObject*) { ++leaves; };
    const platform::Point over = ScreenOf(*b, 20, 12);
    backend->MoveMouse(over);
    Pump();
    Advance(app->HintPause() + 50);
    ASSERT_TRUE(app->HintVisible());
    EXPECT_EQ(app->HintControl(), b);
    ClickAt(over);
    EXPECT_FALSE(app->HintVisible());
    backend->MoveMouse(ScreenOf(*panel, 150, 100));
    Pump();
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(leaves, 1);
}

// A button freed while it was the control under the mouse must not be told it was left when
// the pointer reaches another one (a message box's buttons go while the form stays).
TEST_F(TsBitBtnTest, AFreedHotButtonIsForgottenByTheManager) {
    TsBitBtn* first = NewButton(Rect::FromSize(10, 10, 60, 25), "a");
    TsBitBtn* second = NewButton(Rect::FromSize(100, 10, 60, 25), "b");
    MoveTo(*first, 5, 5);
    ASSERT_EQ(manager->ActiveControl(), first);
    delete first;
    EXPECT_EQ(manager->ActiveControl(), nullptr);
    MoveTo(*second, 5, 5);
    EXPECT_EQ(manager->ActiveControl(), second);
}

TEST_F(TsBitBtnTest, FaceIsTheSectionsColourWithTheCaptionCentredAndTheFocusKept) {
    TsBitBtn* preset = NewButton(Rect::FromSize(10, 10, 25, 25), "7");
    ASSERT_TRUE(preset->IsSkinned());
    EXPECT_EQ(ShownPixel(*preset, 1, 1), ButtonPixel);
    const int tw = preset->CaptionRect().Width();
    ASSERT_GT(tw, 0);
    EXPECT_EQ(preset->CaptionRect().Left, std::max((25 - tw) / 2, (25 - tw + 1) / 2));
    // Some pixel of the caption is drawn in the section's (white) text colour.
    bool ink = false;
    for (int y = preset->CaptionRect().Top; y < preset->CaptionRect().Bottom; ++y)
        for (int x = preset->CaptionRect().Left; x < preset->CaptionRect().Right; ++x)
            ink = ink || ShownPixel(*preset, x, y) == 0xFFFFFFFFu;
    EXPECT_TRUE(ink);

    // A click leaves the hot face while the button keeps the focus; moving the focus ends it.
    ClickAt(ScreenOf(*preset, 12, 12));
    MoveTo(*panel, 150, 100);
    Advance(100);
    EXPECT_TRUE(preset->Focused());
    EXPECT_EQ(ShownPixel(*preset, 1, 1), ButtonHotPixel);
    TsBitBtn* other = NewButton(Rect::FromSize(100, 10, 40, 25), "x");
    other->SetFocus();
    Pump();
    EXPECT_EQ(ShownPixel(*preset, 1, 1), ButtonPixel);
}

// The mute button: a 21 x 21 glyph alone on 53 x 25 sits at (16, 2), and one pixel further
// right and down while the button is Down, whatever the pointer does.
TEST_F(TsBitBtnTest, DownHoldsThePressedFaceUntilItIsCleared) {
    TsBitBtn* mute = NewButton(Rect::FromSize(10, 50, 53, 25));
    SolidGlyph(*mute, 21, GlyphRed);
    Pump();
    EXPECT_EQ(mute->GlyphRect(), Rect::FromSize(16, 2, 21, 21));
    EXPECT_EQ(ShownPixel(*mute, 16, 2), GlyphRed);
    EXPECT_EQ(ShownPixel(*mute, 16, 22), ButtonPixel);  // the key pixel lets the face show

    mute->SetDown(true);  // no pump: Down repaints at once
    EXPECT_EQ(ShownPixel(*mute, 16, 2), ButtonHotPixel);
    EXPECT_EQ(ShownPixel(*mute, 17, 3), GlyphRed);
    MoveTo(*mute, 5, 5);
    MoveTo(*panel, 150, 100);
    Advance(100);
    EXPECT_EQ(mute->GlyphRect(), Rect::FromSize(17, 3, 21, 21));
    EXPECT_EQ(ShownPixel(*mute, 17, 3), GlyphRed);

    mute->SetDown(false);
    EXPECT_EQ(ShownPixel(*mute, 16, 2), GlyphRed);
    EXPECT_EQ(ShownPixel(*mute, 1, 1), ButtonPixel);
}

// Pointer in: five ticks of 10 ms mixing old and new at 51, 102 ... 255; press and release:
// half the steps each.
TEST_F(TsBitBtnTest, TransitionsFadeInTicksOfTheWindowClock) {
    TsBitBtn* b = NewButton(Rect::FromSize(10, 10, 60, 25));
    MoveTo(*b, 5, 5);
    ASSERT_TRUE(b->Fading());
    EXPECT_EQ(b->Fade().Steps(), 5);
    EXPECT_EQ(ShownPixel(*b, 1, 1), ButtonPixel);
    for (int step = 1; step <= 5; ++step) {
        SCOPED_TRACE(step);
        clock->Advance(10);
        Pump();
        EXPECT_EQ(ShownPixel(*b, 1, 1), Between(ButtonPixel, ButtonHotPixel, step * 255 / 5));
    }
    EXPECT_FALSE(b->Fading());
    EXPECT_EQ(ShownPixel(*b, 1, 1), ButtonHotPixel);

    backend->PressButton(platform::ButtonLeft);
    Pump();
    ASSERT_TRUE(b->Fading());
    EXPECT_EQ(b->Fade().Steps(), 2);
    Advance(20);
    EXPECT_FALSE(b->Fading());
    backend->ReleaseButton(platform::ButtonLeft);
    Pump();
    ASSERT_TRUE(b->Fading());
    EXPECT_EQ(b->Fade().Steps(), 2);
    Advance(20);
    EXPECT_FALSE(b->Fading());
    EXPECT_EQ(ShownPixel(*b, 1, 1), ButtonHotPixel);
}

// Fewer than one step is no fade: the new face is painted at once.
TEST_F(TsBitBtnTest, FadingIterationsBelowOneStepPaintTheFinalFaceAtOnce) {
    int left = 5;
    for (const char* section : {"FADE0", "FADE1", "FADENEG"}) {
        SCOPED_TRACE(section);
        TsBitBtn* b = NewButton(Rect::FromSize(left, 10, 50, 25), "", section);
        left += 60;
        MoveTo(*b, 5, 5);
        Advance(20);
        EXPECT_EQ(ShownPixel(*b, 1, 1), ButtonHotPixel);
        backend->PressButton(platform::ButtonLeft);
        Pump();
        EXPECT_FALSE(b->Fading());  // FADE1 halves to no step at all
        backend->ReleaseButton(platform::ButtonLeft);
        Pump();
        EXPECT_FALSE(b->Fading());
        EXPECT_EQ(ShownPixel(*b, 1, 1), ButtonHotPixel);
    }
}

// A click quicker than one step of the press fade still shows the pressed face, for 30 ms by
// the window's clock; the click runs at once, while that face is on the screen, and the window
// does not wait for the flash to end.
TEST_F(TsBitBtnTest, AQuickClickPresentsThePressedFace) {
    TsBitBtn* b = NewButton(Rect::FromSize(10, 10, 20, 20));
    SolidGlyph(*b, 4, GlyphRed);  // at (8, 8), pressed at (9, 9)
    const platform::Point glyph = ScreenOf(*b, 8, 8), pressed = ScreenOf(*b, 10, 10);
    auto screenShowsPressed = [&] {
        const Bitmap32 screen = backend->Screenshot();
        return (screen.GetPixel(glyph.X, glyph.Y) | 0xFF000000u) == ButtonHotPixel &&
               (screen.GetPixel(pressed.X, pressed.Y) | 0xFF000000u) == GlyphRed;
    };
    int clicks = 0;
    bool pressedAtClick = false;
    b->OnClick = [&](framework::TObject*) {
        ++clicks;
        pressedAtClick = screenShowsPressed();
    };
    MoveTo(*b, 2, 2);
    Advance(60);
    backend->PressButton(platform::ButtonLeft);
    backend->ReleaseButton(platform::ButtonLeft);
    Pump();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(pressedAtClick);
    Advance(20);
    EXPECT_TRUE(screenShowsPressed()) << "the pressed face stays 30 ms";
    Advance(60);
    EXPECT_EQ(ShownPixel(*b, 8, 8), GlyphRed);

    // A second press during the flash ends it; its own quick click flashes again.
    backend->PressButton(platform::ButtonLeft);
    backend->ReleaseButton(platform::ButtonLeft);
    Pump();
    Advance(10);
    backend->PressButton(platform::ButtonLeft);
    backend->ReleaseButton(platform::ButtonLeft);
    Pump();
    EXPECT_EQ(clicks, 3);
    Advance(20);
    EXPECT_TRUE(screenShowsPressed());
    Advance(60);
    EXPECT_EQ(ShownPixel(*b, 8, 8), GlyphRed);
}

// Disabled, the face is mixed half and half with the panel's colour; over a panel that paints
// a picture, 0.4 face and 0.6 picture.
TEST_F(TsBitBtnTest, DisabledFaceIsMixedWithWhatLiesBehind) {
    TsBitBtn* b = NewButton(Rect::FromSize(10, 10, 60, 25), "Ab");
    const Bitmap32 enabled = *b->Face();
    b->SetEnabled(false);
    Pump();
    ASSERT_NE(b->Face(), nullptr);
    const Bitmap32& disabled = *b->Face();
    for (int y = 0; y < 25; y += 3)
        for (int x = 0; x < 60; x += 3) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const platform::ColorRef own =
                platform::PixelToColor(enabled.GetPixel(x, y)) & 0xFFFFFF;
            const platform::ColorRef mixed = skin::MixColors(own, PanelColour, 0.5);
            EXPECT_EQ(disabled.GetPixel(x, y) & 0xFFFFFF, skin::ColorAsPixel(mixed) & 0xFFFFFF);
        }

    panel->SkinData().SetSkinSection("GRADPANEL");
    Pump();
    ASSERT_TRUE(panel->NeedsCachedFace());
    const Bitmap32& behind = *panel->SkinData().PaintCache;
    b->SetEnabled(true);
    Pump();
    const Bitmap32 face = *b->Face();
    b->SetEnabled(false);
    Pump();
    for (int y = 0; y < 25; y += 4)
        for (int x = 0; x < 60; x += 4) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const Pixel f = face.GetPixel(x, y), p = behind.GetPixel(x + 10, y + 10);
            Pixel expected = 0;
            for (int shift : {0, 8, 16})
                expected |= ((4 * ((f >> shift) & 0xFF) + 6 * ((p >> shift) & 0xFF) + 5) / 10)
                            << shift;
            EXPECT_EQ(b->Face()->GetPixel(x, y) & 0xFFFFFF, expected);
        }
}

// A border image with forced corner transparency shapes the button: a click in a cut corner
// reaches the panel behind it.
TEST_F(TsBitBtnTest, CutCornersShapeTheButtonAndLetClicksThrough) {
    TsBitBtn* huge = NewButton(Rect::FromSize(20, 20, 40, 30), "", "BUTTON_HUGE");
    int buttonDowns = 0, panelDowns = 0;
    huge->OnMouseDown = [&](framework::TObject*, framework::TMouseButton, framework::TShiftState,
                            int, int) { ++buttonDowns; };
    panel->OnMouseDown = [&](framework::TObject*, framework::TMouseButton, framework::TShiftState,
                             int, int) { ++panelDowns; };
    const auto& region = ws->GetWindowRegion(huge->Handle());
    ASSERT_TRUE(region.has_value());
    for (platform::Point cut :
         {platform::Point{0, 0}, {1, 0}, {0, 1}, {39, 0}, {38, 0}, {0, 29}, {39, 29}})
        EXPECT_FALSE(region->Contains(cut)) << cut.X << "," << cut.Y;
    for (platform::Point kept : {platform::Point{1, 1}, {2, 0}, {20, 15}, {38, 28}})
        EXPECT_TRUE(region->Contains(kept)) << kept.X << "," << kept.Y;

    ClickAt(ScreenOf(*huge, 0, 0));
    EXPECT_EQ(buttonDowns, 0);
    EXPECT_EQ(panelDowns, 1);
    EXPECT_EQ(ShownPixel(*huge, 0, 0), PanelPixel);
    ClickAt(ScreenOf(*huge, 1, 1));
    EXPECT_EQ(buttonDowns, 1);
    EXPECT_EQ(panelDowns, 1);

    // A button that is not cut has no shape.
    TsBitBtn* plain = NewButton(Rect::FromSize(100, 20, 40, 30));
    EXPECT_FALSE(ws->GetWindowRegion(plain->Handle()).has_value());
}

TEST_F(TsBitBtnTest, WithoutTheSkinTheButtonIsPlainAndComesBackWithIt) {
    TsBitBtn* b = NewButton(Rect::FromSize(10, 10, 60, 25));
    EXPECT_EQ(ShownPixel(*b, 5, 5), ButtonPixel);
    manager->SetActive(false);
    Pump();
    EXPECT_FALSE(b->IsSkinned());
    EXPECT_EQ(ShownPixel(*b, 5, 5), testsupport::SysRgb(platform::COLOR_BTNFACE) | 0xFF000000u);
    manager->SetActive(true);
    Pump();
    EXPECT_TRUE(b->IsSkinned());
    EXPECT_EQ(ShownPixel(*b, 5, 5), ButtonPixel);
}

}  // namespace
