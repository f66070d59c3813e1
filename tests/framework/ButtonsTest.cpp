// Push buttons and glyph buttons on the headless display: clicks, button state, keyboard,
// modal results and what they paint.

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "framework/Buttons.h"
#include "support/HeadlessApp.h"

namespace framework {
namespace {

using platform::Pixel;
using platform::Point;
using platform::RGB;

using testsupport::Rgb;
using testsupport::SysRgb;

// Fixture for these tests: a borderless 200x120 form at (100, 100) on the headless display. Each
// test places buttons on it with Make, shows it, drives the pointer and keys through backend, and
// checks the results two ways: the button's own state bits and screenshot pixels.
class ButtonsTest : public testsupport::HeadlessApp {
protected:
    TForm* form = nullptr;

    void SetUp() override {
        HeadlessApp::SetUp();
        // The form is made with the application as its owner, so the tests never delete it.
        form = new TForm(app.get());
        form->SetBorderStyle(TFormBorderStyle::bsNone);
        form->SetBounds(100, 100, 200, 120);
    }

    // Bounds are in the form's client coordinates. The control is both owned by and parented to
    // the form, so it goes away with the form and is painted inside it.
    template <typename T>
    T* Make(int left, int top, int width, int height) {
        auto* control = new T(form);
        control->SetBounds(left, top, width, height);
        control->SetParent(form);
        return control;
    }

    void ShowForm() {
        // Pump after Show lets the window appear and paint before a test clicks or reads a pixel.
        form->Show();
        Pump();
    }

    // A pixel of a control, as the screen shows it (RGB only).
    Pixel At(const TControl& c, int x, int y) {
        // Maps the client point to the screen, reads it from a full screenshot and masks off the
        // top byte, so the result compares directly with SysRgb and Rgb values whatever alpha the
        // screenshot holds.
        return backend->Screenshot().GetPixel(c.ClientToScreen(Point{x, y}).X,
                                              c.ClientToScreen(Point{x, y}).Y) &
               0xFFFFFFu;
    }

    platform::WPARAM State(TButton& b) {
        // BM_GETSTATE goes to the button through Perform. Tests check BST_PUSHED and BST_FOCUS as
        // separate bits of the result.
        return platform::WPARAM(b.Perform(platform::BM_GETSTATE));
    }
};

TEST_F(ButtonsTest, PressAndReleaseInsideClicksOnce) {
    auto* button = Make<TBitBtn>(10, 10, 75, 25);
    int clicks = 0;
    button->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, button);
        ++clicks;
    };
    ShowForm();
    ClickAt(ScreenOf(*button, 30, 12));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(State(*button) & platform::BST_PUSHED, 0u);
    // A click gives the button the focus, which the state reports too.
    EXPECT_NE(State(*button) & platform::BST_FOCUS, 0u);
}

TEST_F(ButtonsTest, StateFollowsThePointerWhileHeldAndReleaseOutsideDoesNotClick) {
    auto* button = Make<TButton>(10, 10, 75, 25);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    ShowForm();

    backend->MoveMouse(ScreenOf(*button, 20, 10));
    backend->PressButton(platform::ButtonLeft);
    Pump();
    EXPECT_NE(State(*button) & platform::BST_PUSHED, 0u);
    EXPECT_TRUE(button->Pushed());

    // x = 120 lies past the 75-pixel width, so the pointer has left the button while the left
    // button is still down.
    backend->MoveMouse(ScreenOf(*button, 120, 10));  // off the button, still held
    Pump();
    EXPECT_EQ(State(*button) & platform::BST_PUSHED, 0u);

    backend->MoveMouse(ScreenOf(*button, 20, 12));  // back over it
    Pump();
    EXPECT_NE(State(*button) & platform::BST_PUSHED, 0u);

    // y = 60 is below the 25-pixel height, so the release happens off the button.
    backend->MoveMouse(ScreenOf(*button, 20, 60));
    backend->ReleaseButton(platform::ButtonLeft);
    Pump();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(State(*button) & platform::BST_PUSHED, 0u);

    // The next honest click still works: nothing was left half-tracked.
    ClickAt(ScreenOf(*button, 20, 12));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonsTest, DisabledButtonIgnoresClicksAndKeys) {
    auto* button = Make<TButton>(10, 10, 75, 25);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    ShowForm();
    // Disabled after showing. Both paths are then tried: a real pointer click and a BM_CLICK sent
    // straight to the button.
    button->SetEnabled(false);
    Pump();
    ClickAt(ScreenOf(*button, 20, 12));
    button->Perform(platform::BM_CLICK);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(State(*button) & platform::BST_PUSHED, 0u);

    button->SetEnabled(true);
    Pump();
    ClickAt(ScreenOf(*button, 20, 12));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonsTest, SpaceAndEnterClickTheFocusedButton) {
    auto* button = Make<TButton>(10, 10, 75, 25);
    auto* other = Make<TButton>(10, 50, 75, 25);
    int clicks = 0, otherClicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    other->OnClick = [&](TObject*) { ++otherClicks; };
    ShowForm();
    button->SetFocus();
    Pump();
    // Only the focused button should answer the keys, which is why the other button's count must
    // stay at zero.
    EXPECT_NE(State(*button) & platform::BST_FOCUS, 0u);
    EXPECT_EQ(State(*other) & platform::BST_FOCUS, 0u);

    backend->PressKey(platform::VK_SPACE, " ");
    Pump();
    EXPECT_EQ(clicks, 1);
    backend->PressKey(platform::VK_RETURN, "\r");
    Pump();
    EXPECT_EQ(clicks, 2);
    // A letter key is not a click key, so the count stays at two.
    backend->PressKey('A', "a");
    Pump();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(otherClicks, 0);
}

TEST_F(ButtonsTest, SetStateDrawsPushedWithoutClicking) {
    auto* button = Make<TButton>(10, 10, 75, 25);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    ShowForm();
    // BM_SETSTATE 1 draws the sunken look: the top-left pixel turns from highlight to dark shadow,
    // and OnClick is not called.
    button->Perform(platform::BM_SETSTATE, 1);
    Pump();
    EXPECT_EQ(State(*button), platform::BST_PUSHED);
    EXPECT_EQ(At(*button, 0, 0), SysRgb(platform::COLOR_3DDKSHADOW));
    button->Perform(platform::BM_SETSTATE, 0);
    Pump();
    EXPECT_EQ(State(*button), 0u);
    EXPECT_EQ(At(*button, 0, 0), SysRgb(platform::COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonsTest, PaintsClassicEdges) {
    struct Case {
        const char* name;
        bool isDefault;
        bool pushed;
        Point at;
        int color;
    };
    // For a 75x25 button, (74, 24) is the outer bottom-right pixel and (73, 23) the inner one. A
    // default button gets a dark frame on its outermost pixels, which pushes its highlight inward
    // to (1, 1).
    const Case cases[] = {
        {"raised outer light", false, false, {0, 0}, platform::COLOR_BTNHIGHLIGHT},
        {"raised inner light", false, false, {1, 1}, platform::COLOR_3DLIGHT},
        {"raised outer dark", false, false, {74, 24}, platform::COLOR_3DDKSHADOW},
        {"raised inner dark", false, false, {73, 23}, platform::COLOR_BTNSHADOW},
        {"face", false, false, {5, 20}, platform::COLOR_BTNFACE},
        {"sunken outer", false, true, {0, 0}, platform::COLOR_3DDKSHADOW},
        {"sunken inner", false, true, {1, 1}, platform::COLOR_BTNSHADOW},
        {"sunken bottom", false, true, {74, 24}, platform::COLOR_BTNHIGHLIGHT},
        {"default frame", true, false, {0, 0}, platform::COLOR_3DDKSHADOW},
        {"default frame bottom", true, false, {74, 24}, platform::COLOR_3DDKSHADOW},
        {"default edge inside frame", true, false, {1, 1}, platform::COLOR_BTNHIGHLIGHT},
    };
    auto* button = Make<TButton>(10, 10, 75, 25);
    ShowForm();
    // One button is reused for every case. Default and pushed state are set afresh each time, so
    // no case depends on the one before.
    for (const Case& c : cases) {
        button->SetDefault(c.isDefault);
        button->Perform(platform::BM_SETSTATE, c.pushed ? 1 : 0);
        Pump();
        EXPECT_EQ(At(*button, c.at.X, c.at.Y), SysRgb(c.color)) << c.name;
    }
    // The last case leaves the button as default, so its window style must carry BS_DEFPUSHBUTTON.
    EXPECT_NE(ws->GetStyle(button->Handle()) & platform::BS_DEFPUSHBUTTON, 0u);
    EXPECT_EQ(ws->GetClassName(button->Handle()), "TButton");
}

TEST_F(ButtonsTest, ClickSetsTheModalResultOfAModalForm) {
    auto* button = Make<TButton>(10, 10, 75, 25);
    button->SetModalResult(mrOk);
    // Bounded: should the click go astray, this ends the loop with another result.
    // The first tick clicks the shown button; a later one ends a loop the click missed.
    int ticks = 0;
    // The timer has no window and a 100 ms period. Each tick advances the clock by 200 ms, past
    // that period, so the next tick becomes due while the modal loop runs.
    std::uintptr_t guard =
        ws->SetTimer(platform::NullWindow, 0, 100, [&](platform::WindowHandle, std::uintptr_t) {
            if (++ticks == 1)
                backend->Click(ScreenOf(*button, 20, 12));
            else if (form->ModalResult() == mrNone)
                form->SetModalResult(99);
            clock->Advance(200);
        });
    // Advancing the clock when the form shows makes the first tick due, and that tick performs the
    // click.
    form->OnShow = [&](TObject*) { clock->Advance(200); };
    EXPECT_EQ(form->ShowModal(), mrOk);
    ws->KillTimer(platform::NullWindow, guard);
    // Ending the modal loop must also hide the form.
    EXPECT_FALSE(form->Visible());
}

TEST_F(ButtonsTest, ExceptionFromOnClickBecomesOneErrorBox) {
    auto* button = Make<TButton>(10, 10, 75, 25);
    button->OnClick = [](TObject*) { throw std::runtime_error("Station list is empty"); };
    ShowForm();
    ClickAt(ScreenOf(*button, 20, 12));
    // The exception is caught and turned into a single error box whose text is the message with a
    // full stop added. The button is not left pushed.
    EXPECT_EQ(errorBoxes, std::vector<std::string>{"Station list is empty."});
    EXPECT_EQ(State(*button) & platform::BST_PUSHED, 0u);
}

// --- glyphs -------------------------------------------------------------------------------------

constexpr ColorRef kKey = RGB(255, 0, 255);

// A strip of `colors.size()` solid 8x8 images; the strip's bottom-left pixel is the key colour.
void FillStrip(TBitmap& glyph, const std::vector<ColorRef>& colors) {
    // Each image is 8x8 and the images sit side by side, so three colours give a 24x8 strip.
    glyph.SetSize(8 * int(colors.size()), 8);
    platform::Canvas canvas = glyph.Canvas();
    for (std::size_t i = 0; i < colors.size(); ++i)
        canvas.FillRect(platform::Rect::FromSize(int(i) * 8, 0, 8, 8), colors[i]);
    // Drawn last, over the first image's corner. A glyph without alpha takes this pixel as its
    // transparent colour, so only that corner is keyed out and the centre points the tests read
    // keep their colour.
    canvas.FillRect(platform::Rect::FromSize(0, 7, 1, 1), kKey);
}

TEST_F(ButtonsTest, GlyphWithoutAlphaIsKeyedByItsBottomLeftPixel) {
    auto* button = Make<TBitBtn>(10, 10, 60, 30);
    TBitmap& glyph = button->Glyph();
    glyph.SetSize(8, 8);
    platform::Canvas canvas = glyph.Canvas();
    canvas.FillRect(glyph.Pixels().Bounds(), kKey);
    // The whole glyph is filled with the key colour except a red square covering glyph pixels 2 to
    // 5 in both directions.
    canvas.FillRect(platform::Rect{2, 2, 6, 6}, RGB(255, 0, 0));
    ShowForm();
    // No caption: the glyph sits in the middle of the button, at (26, 11).
    EXPECT_EQ(At(*button, 26, 11), SysRgb(platform::COLOR_BTNFACE));
    EXPECT_EQ(At(*button, 33, 18), SysRgb(platform::COLOR_BTNFACE));
    // The glyph covers button pixels 26 to 33 across and 11 to 18 down. The red square therefore
    // lands on 28 to 31 across and 13 to 16 down, while (27, 12) is glyph pixel (1, 1), which is
    // keyed.
    EXPECT_EQ(At(*button, 28, 13), Rgb(RGB(255, 0, 0)));
    EXPECT_EQ(At(*button, 31, 16), Rgb(RGB(255, 0, 0)));
    EXPECT_EQ(At(*button, 27, 12), SysRgb(platform::COLOR_BTNFACE));
}

TEST_F(ButtonsTest, GlyphWithAlphaIsBlendedNotKeyed) {
    auto* button = Make<TBitBtn>(10, 10, 60, 30);
    TBitmap& glyph = button->Glyph();
    glyph.SetSize(8, 8);
    // With alpha on, the bottom-left pixel decides nothing. The alpha byte of each pixel alone
    // sets how much of the face shows through.
    glyph.SetHasAlpha(true);
    platform::Canvas canvas = glyph.Canvas();
    canvas.FillRectPixel(glyph.Pixels().Bounds(), 0x00FF00FFu);     // invisible magenta
    canvas.FillRectPixel(platform::Rect{0, 4, 4, 8}, 0xFF00FF00u);  // opaque green, bottom-left
    canvas.FillRectPixel(platform::Rect{4, 0, 8, 4}, 0x800000FFu);  // half blue
    ShowForm();
    Pixel face = SysRgb(platform::COLOR_BTNFACE);
    EXPECT_EQ(At(*button, 26, 11), face);                 // alpha 0
    // (26, 18) is glyph pixel (0, 7), the bottom-left corner, which is opaque green here.
    EXPECT_EQ(At(*button, 26, 18), Rgb(RGB(0, 255, 0)));  // the corner a key would have hidden
    // (31, 12) is glyph pixel (5, 1), inside the half-blue quarter (alpha 0x80 = 128).
    Pixel half = At(*button, 31, 12);
    auto channel = [](Pixel p, int shift) { return int((p >> shift) & 0xFF); };
    for (int shift : {16, 8}) {  // red and green: the face's, at about half strength
        int expected = channel(face, shift) * 127 / 255;
        EXPECT_NEAR(channel(half, shift), expected, 2) << shift;
    }
    // Blue is 255 weighted 128/255, plus the face's blue weighted 127/255. The tolerance of 2
    // allows for rounding in the blend.
    EXPECT_NEAR(channel(half, 0), (255 * 128 + channel(face, 0) * 127) / 255, 2);
}

TEST_F(ButtonsTest, GlyphImageFollowsTheState) {
    const ColorRef up = RGB(255, 0, 0), disabled = RGB(0, 0, 255), down = RGB(0, 160, 0),
                   exclusive = RGB(255, 255, 0);
    struct Case {
        const char* name;
        std::vector<ColorRef> strip;
        bool enabled;
        bool pushed;
        ColorRef expected;
    };
    // Strip order: up, disabled, down, exclusive. A missing image falls back to the first, as the
    // one-image disabled case and the two-image pushed case show.
    const std::vector<Case> cases = {
        {"one image, up", {up}, true, false, up},
        {"one image, disabled", {up}, false, false, up},
        {"two images, disabled", {up, disabled}, false, false, disabled},
        {"two images, pushed", {up, disabled}, true, true, up},
        {"three images, pushed", {up, disabled, down}, true, true, down},
        {"four images, up", {up, disabled, down, exclusive}, true, false, up},
        {"four images, disabled", {up, disabled, down, exclusive}, false, false, disabled},
    };
    auto* button = Make<TBitBtn>(10, 10, 60, 30);
    ShowForm();
    for (const Case& c : cases) {
        FillStrip(button->Glyph(), c.strip);
        EXPECT_EQ(button->NumGlyphs(), int(c.strip.size())) << c.name;
        button->SetEnabled(c.enabled);
        button->Perform(platform::BM_SETSTATE, c.pushed ? 1 : 0);
        Pump();
        // (30, 15) is glyph pixel (4, 4) of the centred 8x8 glyph, well away from the keyed
        // corner.
        EXPECT_EQ(At(*button, 30, 15), Rgb(c.expected)) << c.name;
    }
}

TEST_F(ButtonsTest, GlyphAndCaptionAreCentredAsAGroup) {
    auto* plain = Make<TBitBtn>(10, 10, 120, 30);
    auto* glyphed = Make<TBitBtn>(10, 50, 120, 30);
    plain->SetCaption("Play");
    glyphed->SetCaption("Play");
    FillStrip(glyphed->Glyph(), {RGB(255, 0, 0)});
    ShowForm();
    // A 1x1 scratch canvas is enough: CalcLayout only needs a canvas to measure the caption.
    platform::Bitmap32 scratch(1, 1);
    platform::Canvas canvas(scratch);
    platform::Rect content{2, 2, 118, 28};
    auto alone = plain->CalcLayout(canvas, content);
    auto group = glyphed->CalcLayout(canvas, content);
    ASSERT_FALSE(alone.Text.IsEmpty());
    // Glyph, four pixels, text: the whole group is centred, so the text moves right by half
    // of what the glyph and the spacing add.
    EXPECT_EQ(group.Glyph.Width(), 8);
    EXPECT_EQ(group.Text.Left - group.Glyph.Right, 4);
    EXPECT_NEAR(group.Glyph.Left - content.Left, content.Right - group.Text.Right, 1);
    // The glyph (8) and the spacing (4) add 12 pixels to the group. Centring moves the caption
    // right by half of that, 6.
    EXPECT_NEAR(group.Text.Left - alone.Text.Left, 6, 1);
    EXPECT_EQ(At(*glyphed, group.Glyph.Left + 4, group.Glyph.Top + 2), Rgb(RGB(255, 0, 0)));

    // With the glyph on top and a zero margin, the glyph starts at the content's top edge and the
    // text follows 4 pixels below it.
    glyphed->SetLayout(TButtonLayout::blGlyphTop);
    glyphed->SetMargin(0);
    auto top = glyphed->CalcLayout(canvas, content);
    EXPECT_EQ(top.Glyph.Top, content.Top);
    EXPECT_EQ(top.Text.Top, top.Glyph.Bottom + 4);
}

TEST_F(ButtonsTest, RejectsOutOfRangeGlyphSettings) {
    TBitBtn button(form);
    // Zero and five images are both refused. The value set before, 1, survives each refused call.
    EXPECT_THROW(button.SetNumGlyphs(0), Exception);
    EXPECT_THROW(button.SetNumGlyphs(5), Exception);
    EXPECT_THROW(button.SetMargin(-2), Exception);
    EXPECT_EQ(button.NumGlyphs(), 1);
    // Choosing the cancel kind also sets the button's modal result to mrCancel.
    button.SetKind(TBitBtnKind::bkCancel);
    EXPECT_EQ(button.ModalResult(), mrCancel);
}

}  // namespace
}  // namespace framework
