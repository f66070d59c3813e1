// Panels, labels, images and shapes as the headless screen shows them, and the form
// description round trip of a small form made of the standard controls.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/Buttons.h"
#include "framework/ClassRegistry.h"
#include "framework/FormReader.h"
#include "framework/FormWriter.h"
#include "framework/Image.h"
#include "framework/Label.h"
#include "framework/Panel.h"
#include "framework/Shape.h"
#include "framework/Timer.h"
#include "support/HeadlessApp.h"

namespace framework {
namespace {

using platform::Pixel;
using platform::Point;
using platform::RGB;

using testsupport::Rgb;
using testsupport::SysRgb;

// A form colour unlike the system colours, so pixels showing through transparent or uncovered
// areas can be told apart.
constexpr ColorRef kFormColor = RGB(40, 60, 80);

class StdControlsTest : public testsupport::HeadlessApp {
protected:
    TForm* form = nullptr;

    // The form is not shown here; tests add their controls first and call ShowForm, and some never
    // show it at all.
    void SetUp() override {
        HeadlessApp::SetUp();
        form = new TForm(app.get());
        form->SetBorderStyle(TFormBorderStyle::bsNone);
        form->SetBounds(100, 100, 300, 200);
        form->SetColor(kFormColor);
    }

    // Creates a control owned and parented by the form, so the form's teardown takes care of it.
    template <typename T>
    T* Make(int left, int top, int width, int height) {
        auto* control = new T(form);
        control->SetBounds(left, top, width, height);
        control->SetParent(form);
        return control;
    }

    void ShowForm() {
        form->Show();
        Pump();
    }

    // A pixel at a point of the form's client area (RGB only).
    Pixel FormPixel(int x, int y) {
        Point p = form->ClientToScreen(Point{x, y});
        // ScreenPixel is read at the screen point of the client coordinate, with the top byte
        // masked off.
        return ScreenPixel(p.X, p.Y) & 0xFFFFFFu;
    }
    // A pixel of a control, counted from its top-left corner (its window's, for a windowed one).
    Pixel At(const TControl& c, int x, int y) { return FormPixel(c.Left() + x, c.Top() + y); }
    // The control's pixels (RGB only) as one picture, for sweeps over many of them.
    platform::Bitmap32 Pixels(const TControl& c) {
        // One screenshot per sweep, copied out over the control's rectangle with the top byte
        // masked, rather than one screen read per pixel.
        platform::Bitmap32 shot = backend->Screenshot();
        Point o = form->ClientToScreen(Point{c.Left(), c.Top()});
        platform::Bitmap32 out(c.Width(), c.Height());
        for (int y = 0; y < c.Height(); ++y)
            for (int x = 0; x < c.Width(); ++x)
                out.SetPixel(x, y, shot.GetPixel(o.X + x, o.Y + y) & 0xFFFFFFu);
        return out;
    }
};

// --- panel --------------------------------------------------------------------------------------

TEST_F(StdControlsTest, PanelBevelsAndBorder) {
    struct Case {
        const char* name;
        TBevelCut outer;
        TBevelCut inner;
        int bevelWidth;
        int borderWidth;
        Point at;
        Pixel expected;
    };
    const Pixel light = SysRgb(platform::COLOR_BTNHIGHLIGHT);
    const Pixel dark = SysRgb(platform::COLOR_BTNSHADOW);
    const Pixel face = SysRgb(platform::COLOR_BTNFACE);
    const auto none = TBevelCut::bvNone, raised = TBevelCut::bvRaised,
               lowered = TBevelCut::bvLowered, space = TBevelCut::bvSpace;
    // The panel is 50 by 30, so (49, 29) is its bottom-right pixel. In the raised case the
    // top-right corner belongs to the dark edge.
    const Case cases[] = {
        {"raised top-left", raised, none, 1, 0, {0, 0}, light},
        {"raised bottom-right", raised, none, 1, 0, {49, 29}, dark},
        {"raised top-right corner is dark", raised, none, 1, 0, {49, 0}, dark},
        {"raised inside", raised, none, 1, 0, {1, 1}, face},
        {"lowered top-left", lowered, none, 1, 0, {0, 0}, dark},
        {"lowered bottom-right", lowered, none, 1, 0, {49, 29}, light},
        {"no bevel", none, none, 1, 0, {0, 0}, face},
        {"space bevel", space, none, 1, 0, {0, 0}, face},
        {"wide bevel", raised, none, 2, 0, {1, 1}, light},
        {"wide bevel ends", raised, none, 2, 0, {2, 2}, face},
        {"border between bevels", raised, lowered, 1, 2, {2, 2}, face},
        {"inner bevel", raised, lowered, 1, 2, {3, 3}, dark},
        {"inner bevel bottom", raised, lowered, 1, 2, {46, 26}, light},
    };
    auto* panel = Make<TPanel>(10, 10, 50, 30);
    ShowForm();
    // One panel is reused; each case sets all four values and pumps so it is repainted before the
    // pixel is read.
    for (const Case& c : cases) {
        panel->SetBevelOuter(c.outer);
        panel->SetBevelInner(c.inner);
        panel->SetBevelWidth(c.bevelWidth);
        panel->SetBorderWidth(c.borderWidth);
        Pump();
        EXPECT_EQ(At(*panel, c.at.X, c.at.Y), c.expected) << c.name;
    }
    // A zero bevel width and a negative border width are both rejected with Exception.
    EXPECT_THROW(panel->SetBevelWidth(0), Exception);
    EXPECT_THROW(panel->SetBorderWidth(-1), Exception);
}

TEST_F(StdControlsTest, PanelSingleBorderIsAOnePixelFrameOutsideTheBevel) {
    auto* panel = Make<TPanel>(10, 10, 50, 30);
    panel->SetColor(RGB(200, 0, 0));
    ShowForm();
    panel->SetBorderStyle(TBorderStyle::bsSingle);
    Pump();
    // bsSingle adds WS_BORDER, taking a pixel on each side: 50 - 2 = 48 client pixels wide.
    EXPECT_NE(ws->GetStyle(panel->Handle()) & platform::WS_BORDER, 0u);
    EXPECT_EQ(panel->ClientWidth(), 48);
    // Outside in: the frame at 0, the raised outer bevel's light edge at 1, and the panel's own
    // colour further in.
    EXPECT_EQ(At(*panel, 0, 0), SysRgb(platform::COLOR_WINDOWFRAME));
    EXPECT_EQ(At(*panel, 1, 1), SysRgb(platform::COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(At(*panel, 5, 5), Rgb(RGB(200, 0, 0)));
    // With ParentBackground the inside shows the form's colour instead of the panel's red.
    panel->SetParentBackground(true);
    panel->Invalidate();
    Pump();
    EXPECT_EQ(At(*panel, 5, 5), Rgb(kFormColor));
}

TEST_F(StdControlsTest, PanelCaptionIsDrawnCentredUnlessEmpty) {
    auto* panel = Make<TPanel>(10, 10, 120, 30);
    // With no bevel, only caption text can produce dark pixels.
    panel->SetBevelOuter(TBevelCut::bvNone);
    ShowForm();
    // Lists each column of the panel that holds any pixel whose lowest byte is under 0x60.
    auto darkColumns = [&] {
        std::vector<int> columns;
        platform::Bitmap32 shot = Pixels(*panel);
        for (int x = 0; x < 120; ++x)
            for (int y = 0; y < 30; ++y)
                if ((shot.GetPixel(x, y) & 0xFF) < 0x60) {
                    columns.push_back(x);
                    break;
                }
        return columns;
    };
    EXPECT_TRUE(darkColumns().empty());
    panel->SetCaption("Tuner");
    Pump();
    std::vector<int> columns = darkColumns();
    ASSERT_FALSE(columns.empty());
    // A centred caption has its first and last ink columns about equally far from 0 and 119, so
    // their sum is near 119.
    EXPECT_NEAR(columns.front() + columns.back(), 119, 3);  // as far from both sides
}

// --- label --------------------------------------------------------------------------------------

TEST_F(StdControlsTest, AutoSizedLabelKeepsTheEdgeItIsAlignedTo) {
    // The labels are never shown; auto-sizing happens on SetCaption alone.
    auto* left = Make<TLabel>(100, 10, 65, 17);
    auto* right = Make<TLabel>(100, 40, 65, 17);
    right->SetAlignment(TAlignment::taRightJustify);
    for (const char* caption : {"Volume", "A much longer caption"}) {
        left->SetCaption(caption);
        right->SetCaption(caption);
        EXPECT_EQ(left->Left(), 100) << caption;
        // The right-justified label keeps its right edge at 100 + 65 = 165 while its width follows
        // the text.
        EXPECT_EQ(right->Left() + right->Width(), 165) << caption;
        EXPECT_EQ(right->Width(), left->Width()) << caption;
        EXPECT_GT(left->Height(), 0);
    }
    EXPECT_GT(left->Width(), 65);
    int wide = right->Width();
    // A taller font widens the text, and the right edge still holds at 165.
    right->Font().SetHeight(-22);
    EXPECT_GT(right->Width(), wide);
    EXPECT_EQ(right->Left() + right->Width(), 165);

    // Without AutoSize the bounds are the author's.
    right->SetAutoSize(false);
    int fixed = right->Width();
    right->SetCaption("x");
    EXPECT_EQ(right->Width(), fixed);
}

TEST_F(StdControlsTest, WordWrappedLabelGrowsDownwards) {
    auto* single = Make<TLabel>(10, 10, 65, 17);
    single->SetCaption("one");
    auto* wrapped = Make<TLabel>(10, 40, 60, 17);
    wrapped->SetWordWrap(true);
    wrapped->SetCaption("one two three four five six seven");
    // Wrapping keeps within the 60-pixel width and grows downwards by whole line heights, at least
    // three lines for this caption.
    EXPECT_LE(wrapped->Width(), 60);
    EXPECT_GE(wrapped->Height(), 3 * single->Height());
    EXPECT_EQ(wrapped->Height() % single->Height(), 0);
    // Unwrapped, the same caption becomes one line wider than 60.
    wrapped->SetWordWrap(false);
    EXPECT_EQ(wrapped->Height(), single->Height());
    EXPECT_GT(wrapped->Width(), 60);
}

TEST_F(StdControlsTest, OpaqueLabelFillsItsColourTransparentShowsTheParent) {
    auto* label = Make<TLabel>(10, 10, 80, 30);
    label->SetAutoSize(false);
    label->SetCaption("ab");
    label->SetColor(RGB(0, 0, 255));
    ShowForm();
    // (70, 25) lies past the short "ab" text, on the label's own background.
    EXPECT_EQ(At(*label, 70, 25), Rgb(RGB(0, 0, 255)));
    label->SetTransparent(true);
    Pump();
    EXPECT_EQ(At(*label, 70, 25), Rgb(kFormColor));
}

TEST_F(StdControlsTest, DisabledLabelDrawsItsTextGrey) {
    auto* label = Make<TLabel>(10, 10, 80, 30);
    label->SetColor(clWhite);
    label->SetCaption("Mute");
    ShowForm();
    // Returns the lowest low-byte value over the label, a measure of how dark its text is.
    auto darkest = [&] {
        int least = 255;
        platform::Bitmap32 shot = Pixels(*label);
        for (int y = 0; y < label->Height(); ++y)
            for (int x = 0; x < label->Width(); ++x)
                least = std::min(least, int(shot.GetPixel(x, y) & 0xFF));
        return least;
    };
    EXPECT_LT(darkest(), 0x40);
    label->SetEnabled(false);
    Pump();
    int grey = int(SysRgb(platform::COLOR_GRAYTEXT) & 0xFF);
    // Disabled text is drawn no darker than the system grey text colour, allowing 2 for rounding,
    // and still darker than 0xF0.
    EXPECT_GE(darkest(), grey - 2);
    EXPECT_LT(darkest(), 0xF0);  // still drawn
}

TEST_F(StdControlsTest, LabelLayoutPlacesTheTextVertically) {
    auto* label = Make<TLabel>(10, 10, 80, 60);
    label->SetAutoSize(false);
    label->SetColor(clWhite);
    label->SetCaption("Ag");
    ShowForm();
    // Returns the first row with any pixel whose lowest byte is under 0x80, or -1 if none.
    auto firstInkRow = [&] {
        platform::Bitmap32 shot = Pixels(*label);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x)
                if ((shot.GetPixel(x, y) & 0xFF) < 0x80) return y;
        return -1;
    };
    int top = firstInkRow();
    label->SetLayout(TTextLayout::tlCenter);
    Pump();
    int centre = firstInkRow();
    label->SetLayout(TTextLayout::tlBottom);
    Pump();
    int bottom = firstInkRow();
    ASSERT_GE(top, 0);
    EXPECT_GT(centre, top + 10);
    EXPECT_GT(bottom, centre + 10);
    // Centre and bottom layouts move the text by roughly equal steps of more than 10 rows each in
    // the 60-pixel label.
    EXPECT_NEAR(centre - top, bottom - centre, 1);
}

TEST_F(StdControlsTest, LabelAcceleratorFocusesItsControl) {
    // The letter after a single '&' is returned in lower case; "&&" is a literal ampersand, and a
    // trailing '&' marks nothing.
    EXPECT_EQ(AcceleratorOf("&Volume"), 'v');
    EXPECT_EQ(AcceleratorOf("Rock && &Roll"), 'r');
    EXPECT_EQ(AcceleratorOf("Rock && Roll"), 0);
    EXPECT_EQ(AcceleratorOf("End&"), 0);
    auto* button = Make<TButton>(10, 60, 75, 25);
    auto* label = Make<TLabel>(10, 10, 65, 17);
    label->SetCaption("&Volume");
    label->SetFocusControl(button);
    ShowForm();
    // CM_DIALOGCHAR returns 1 only for the accelerator letter, in either case, and then focuses
    // the FocusControl.
    EXPECT_EQ(label->Perform(CM_DIALOGCHAR, 'x'), 0);
    EXPECT_EQ(label->Perform(CM_DIALOGCHAR, 'V'), 1);
    EXPECT_TRUE(button->Focused());
    // Deleting the button clears the label's FocusControl, so it holds no dangling pointer.
    delete button;  // the label lets go of it
    EXPECT_EQ(label->FocusControl(), nullptr);
}

// --- image and shape
// ------------------------------------------------------------------------------

TEST_F(StdControlsTest, ImagePlacesItsPicture) {
    const ColorRef red = RGB(255, 0, 0);
    struct Case {
        const char* name;
        bool center, stretch, proportional;
        platform::Rect expected;  // where the red picture shows in the 40x30 control
    };
    // A 10 by 6 red picture in a 40 by 30 control. Centred: (40 - 10) / 2 = 15 and (30 - 6) / 2 =
    // 12. Proportional scale is min(40 / 10, 30 / 6) = 4, giving 40 by 24, which centred starts at
    // (30 - 24) / 2 = 3.
    const Case cases[] = {
        {"top-left", false, false, false, {0, 0, 10, 6}},
        {"centred", true, false, false, {15, 12, 25, 18}},
        {"stretched", false, true, false, {0, 0, 40, 30}},
        {"proportional", false, true, true, {0, 0, 40, 24}},
        {"proportional centred", true, true, true, {0, 3, 40, 27}},
    };
    auto* image = Make<TImage>(10, 10, 40, 30);
    TBitmap& bitmap = image->Picture().Bitmap();
    bitmap.SetSize(10, 6);
    bitmap.Canvas().FillRect(bitmap.Pixels().Bounds(), red);
    ShowForm();
    for (const Case& c : cases) {
        image->SetCenter(c.center);
        image->SetStretch(c.stretch);
        image->SetProportional(c.proportional);
        Pump();
        EXPECT_EQ(image->DestRect(), c.expected) << c.name;
        const platform::Rect& e = c.expected;
        // The destination's first and last pixels are red, and the pixel just left of it or just
        // below it shows the form.
        EXPECT_EQ(At(*image, e.Left, e.Top), Rgb(red)) << c.name;
        EXPECT_EQ(At(*image, e.Right - 1, e.Bottom - 1), Rgb(red)) << c.name;
        if (e.Left > 0) {
            EXPECT_EQ(At(*image, e.Left - 1, e.Top), Rgb(kFormColor)) << c.name;
        }
        if (e.Bottom < 30) {
            EXPECT_EQ(At(*image, e.Left, e.Bottom), Rgb(kFormColor)) << c.name;
        }
    }
}

TEST_F(StdControlsTest, ImageAutoSizeAndTransparentPicture) {
    auto* image = Make<TImage>(10, 10, 40, 30);
    // AutoSize and Transparent are set before the bitmap is filled, so the control takes the 12 by
    // 8 size as soon as the bitmap is sized.
    image->SetAutoSize(true);
    image->SetTransparent(true);
    TBitmap& bitmap = image->Picture().Bitmap();
    bitmap.SetSize(12, 8);
    platform::Canvas canvas = bitmap.Canvas();
    canvas.FillRect(bitmap.Pixels().Bounds(), RGB(255, 0, 255));
    canvas.FillRect(platform::Rect{4, 2, 8, 6}, RGB(0, 255, 0));
    EXPECT_EQ(image->Width(), 12);
    EXPECT_EQ(image->Height(), 8);
    ShowForm();
    // The magenta fill drops out to the form colour, while the green block at 4 to 8 by 2 to 6
    // shows.
    EXPECT_EQ(At(*image, 0, 0), Rgb(kFormColor));
    EXPECT_EQ(At(*image, 5, 3), Rgb(RGB(0, 255, 0)));
    // Stretched, the key colour still drops out.
    image->SetAutoSize(false);
    // Stretched to 24 by 16, everything doubles: the green block covers 8 to 16 by 4 to 12, so
    // (10, 6) is green and (1, 1) shows the form.
    image->SetBounds(10, 10, 24, 16);
    image->SetStretch(true);
    Pump();
    EXPECT_EQ(At(*image, 1, 1), Rgb(kFormColor));
    EXPECT_EQ(At(*image, 10, 6), Rgb(RGB(0, 255, 0)));
}

TEST_F(StdControlsTest, ShapeFillAndOutline) {
    const Pixel pen = Rgb(RGB(255, 0, 0)), brush = Rgb(RGB(0, 255, 0)), back = Rgb(kFormColor);
    struct Case {
        const char* name;
        TShapeType shape;
        int penWidth;
        TPenStyle penStyle;
        TBrushStyle brushStyle;
        Point at;
        Pixel expected;
    };
    const auto rect = TShapeType::stRectangle, ellipse = TShapeType::stEllipse,
               circle = TShapeType::stCircle, square = TShapeType::stSquare,
               round = TShapeType::stRoundRect;
    const auto solidPen = TPenStyle::psSolid, clearPen = TPenStyle::psClear;
    const auto solid = TBrushStyle::bsSolid, clear = TBrushStyle::bsClear;
    // The shape is 40 by 30. A 3-pixel pen covers 0 to 2 and fill starts at 3. A circle or square
    // takes the 30-pixel side centred at x = 5 to 35, so x = 4 and x = 35 are background while x =
    // 5 and x = 34 are its edge.
    const Case cases[] = {
        {"rectangle corner", rect, 1, solidPen, solid, {0, 0}, pen},
        {"rectangle far corner", rect, 1, solidPen, solid, {39, 29}, pen},
        {"rectangle fill", rect, 1, solidPen, solid, {1, 1}, brush},
        {"wide pen", rect, 3, solidPen, solid, {2, 2}, pen},
        {"wide pen fill", rect, 3, solidPen, solid, {3, 3}, brush},
        {"clear brush", rect, 1, solidPen, clear, {5, 5}, back},
        {"clear pen", rect, 1, clearPen, solid, {0, 0}, brush},
        {"ellipse corner", ellipse, 1, solidPen, solid, {0, 0}, back},
        {"ellipse top", ellipse, 1, solidPen, solid, {20, 0}, pen},
        {"ellipse left", ellipse, 1, solidPen, solid, {0, 15}, pen},
        {"ellipse centre", ellipse, 1, solidPen, solid, {20, 15}, brush},
        {"wide ellipse", ellipse, 3, solidPen, solid, {2, 15}, pen},
        {"wide ellipse fill", ellipse, 3, solidPen, solid, {4, 15}, brush},
        {"circle left of square", circle, 1, solidPen, solid, {4, 15}, back},
        {"circle edge", circle, 1, solidPen, solid, {5, 15}, pen},
        {"square edge", square, 1, solidPen, solid, {34, 0}, pen},
        {"square right of it", square, 1, solidPen, solid, {35, 5}, back},
        {"round rect corner cut", round, 1, solidPen, solid, {0, 0}, back},
        {"round rect edge", round, 1, solidPen, solid, {20, 0}, pen},
        {"round rect bottom", round, 1, solidPen, solid, {20, 29}, pen},
        {"round rect fill", round, 1, solidPen, solid, {20, 15}, brush},
    };
    auto* shape = Make<TShape>(10, 10, 40, 30);
    shape->Pen().SetColor(RGB(255, 0, 0));
    shape->Brush().SetColor(RGB(0, 255, 0));
    ShowForm();
    // One shape is reused; each case sets every varied property so no earlier case leaks into it.
    for (const Case& c : cases) {
        shape->SetShape(c.shape);
        shape->Pen().SetWidth(c.penWidth);
        shape->Pen().SetStyle(c.penStyle);
        shape->Brush().SetStyle(c.brushStyle);
        Pump();
        EXPECT_EQ(At(*shape, c.at.X, c.at.Y), c.expected) << c.name;
    }
}

// --- timer
// ----------------------------------------------------------------------------------------

TEST_F(StdControlsTest, TimerTicksOnTheClockAndStopsWhenDisabled) {
    auto* timer = new TTimer(form);
    int ticks = 0;
    timer->SetInterval(100);
    timer->SetOnTimer([&](TObject* sender) {
        EXPECT_EQ(sender, timer);
        ++ticks;
    });
    // Only 90 have passed, short of the first period.
    Advance(90);
    EXPECT_EQ(ticks, 0);
    Advance(160);  // t = 250
    // At t = 250 the ticks at 100 and 200 have run.
    EXPECT_EQ(ticks, 2);
    timer->SetEnabled(false);
    EXPECT_FALSE(timer->Running());
    Advance(300);
    EXPECT_EQ(ticks, 2);
    timer->SetEnabled(true);
    // Re-enabled at 50: two ticks in the next 100, for 4 in all.
    timer->SetInterval(50);
    Advance(100);
    EXPECT_EQ(ticks, 4);
    timer->SetInterval(0);  // no period: no timer
    EXPECT_FALSE(timer->Running());
    // The timer is running again when it is deleted, so nothing may tick after the delete.
    timer->SetInterval(50);
    delete timer;  // takes its window-system timer with it
    Advance(200);
    EXPECT_EQ(ticks, 4);
}

TEST_F(StdControlsTest, TimerErrorBecomesOneErrorBoxAndTheTimerGoesOn) {
    auto* timer = new TTimer(form);
    int ticks = 0;
    timer->SetInterval(100);
    timer->SetOnTimer([&](TObject*) {
        // Only the first tick throws; it becomes a single error box with a full stop added to the
        // message.
        if (++ticks == 1) throw Exception("Cannot reach the station list");
    });
    Advance(100);
    EXPECT_EQ(errorBoxes, std::vector<std::string>{"Cannot reach the station list."});
    Advance(200);
    // The timer kept running: ticks at 200 and 300 bring the count to 3 without another box.
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(errorBoxes.size(), 1u);
}

TEST_F(StdControlsTest, TimerTicksInsideAModalLoop) {
    auto* dialog = new TForm(app.get());
    dialog->SetBorderStyle(TFormBorderStyle::bsNone);
    auto* timer = new TTimer(form);
    int ticks = 0;
    timer->SetInterval(100);
    timer->SetOnTimer([&](TObject*) {
        // The third tick ends the modal loop with mrOk.
        if (++ticks == 3) dialog->SetModalResult(mrOk);
    });
    // The loop sleeps until the next timer is due, so a helper moves the clock on; it gives
    // up after a bounded number of steps.
    int steps = 0;
    std::uintptr_t stepper =
        ws->SetTimer(platform::NullWindow, 0, 1, [&](platform::WindowHandle, std::uintptr_t) {
            clock->Advance(100);
            // After 50 steps the helper ends the dialog with 99 instead, so a loop that never
            // ticks fails the check rather than hanging.
            if (++steps > 50) dialog->SetModalResult(99);
        });
    dialog->OnShow = [&](TObject*) { clock->Advance(1); };  // the helper's first step
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    // The helper is removed so it cannot move the clock in later tests.
    ws->KillTimer(platform::NullWindow, stepper);
    EXPECT_EQ(ticks, 3);
}

// --- form description -------------------------------------------------------------------------

const char* const kDescription =
    "object Main: TForm\n"
    "  Left = 100\n"
    "  Top = 100\n"
    "  BorderStyle = bsNone\n"
    "  ClientHeight = 200\n"
    "  ClientWidth = 300\n"
    "  object Tuner: TPanel\n"
    "    Left = 0\n"
    "    Top = 0\n"
    "    Width = 300\n"
    "    Height = 50\n"
    "    BevelInner = bvLowered\n"
    "    BevelOuter = bvNone\n"
    "    BorderStyle = bsSingle\n"
    "    BorderWidth = 2\n"
    "    Caption = 'Tuner'\n"
    "    Ctl3D = False\n"
    "    ParentCtl3D = False\n"
    "    object VolumeLabel: TLabel\n"
    "      Left = 100\n"
    "      Top = 8\n"
    "      Width = 80\n"
    "      Height = 13\n"
    "      Alignment = taRightJustify\n"
    "      Caption = '&Volume'\n"
    "      FocusControl = PlayButton\n"
    "      Layout = tlCenter\n"
    "      Transparent = True\n"
    "    end\n"
    "  end\n"
    "  object PlayButton: TButton\n"
    "    Left = 10\n"
    "    Top = 60\n"
    "    Width = 75\n"
    "    Height = 25\n"
    "    Caption = 'Play'\n"
    "    Default = True\n"
    "    ModalResult = 1\n"
    "    TabOrder = 1\n"
    "  end\n"
    "  object StopButton: TBitBtn\n"
    "    Left = 100\n"
    "    Top = 60\n"
    "    Width = 75\n"
    "    Height = 25\n"
    "    Caption = 'Stop'\n"
    "    Cancel = True\n"
    "    Layout = blGlyphTop\n"
    "    Margin = 2\n"
    "    NumGlyphs = 2\n"
    "    Spacing = 0\n"
    "  end\n"
    "  object Logo: TImage\n"
    "    Left = 10\n"
    "    Top = 100\n"
    "    Width = 40\n"
    "    Height = 40\n"
    "    Center = True\n"
    "    Stretch = True\n"
    "  end\n"
    "  object Lamp: TShape\n"
    "    Left = 60\n"
    "    Top = 100\n"
    "    Width = 20\n"
    "    Height = 20\n"
    "    Brush.Color = clRed\n"
    "    Pen.Width = 2\n"
    "    Shape = stCircle\n"
    "  end\n"
    "  object Clock: TTimer\n"
    "    Enabled = False\n"
    "    Interval = 250\n"
    "    OnTimer = ClockTick\n"
    "  end\n"
    "  object Blink: TTimer\n"
    "    Interval = 100\n"
    "    OnTimer = ClockTick\n"
    "  end\n"
    "end\n";

class DescriptionTest : public StdControlsTest {
protected:
    ClassRegistry registry;
    int ticks = 0;

    // Registers every class the description uses, so the reader can create each object by its
    // class name.
    void SetUp() override {
        StdControlsTest::SetUp();
        RegisterPanelClasses(registry);
        RegisterLabelClasses(registry);
        RegisterButtonClasses(registry);
        RegisterImageClasses(registry);
        RegisterShapeClasses(registry);
        RegisterTimerClasses(registry);
    }

    TForm* ReadForm(const std::string& text) {
        auto* root = new TForm(app.get());
        // ClockTick is bound by name before reading, so both "OnTimer = ClockTick" lines resolve
        // to this counter.
        root->Methods().Add<void(TObject*)>("ClockTick", [this](TObject*) { ++ticks; });
        ReadComponentText(*root, text, registry);
        return root;
    }

    template <typename T>
    T& Find(TForm& root, const char* name) {
        // Throws on a missing name or a component of another type, so a failed lookup names the
        // component.
        auto* c = dynamic_cast<T*>(root.FindComponent(name));
        if (!c) throw std::runtime_error(std::string("no ") + name);
        return *c;
    }
};

TEST_F(DescriptionTest, ReadsTheStandardControlsAndWritesThemBack) {
    TForm* main = ReadForm(kDescription);
    auto& panel = Find<TPanel>(*main, "Tuner");
    EXPECT_EQ(panel.BevelInner(), TBevelCut::bvLowered);
    EXPECT_EQ(panel.BevelOuter(), TBevelCut::bvNone);
    EXPECT_EQ(panel.BorderStyle(), TBorderStyle::bsSingle);
    EXPECT_EQ(panel.BorderWidth(), 2);
    EXPECT_EQ(panel.Caption(), "Tuner");
    EXPECT_FALSE(panel.Ctl3D());

    auto& label = Find<TLabel>(*main, "VolumeLabel");
    EXPECT_EQ(label.Parent(), &panel);
    EXPECT_EQ(label.FocusControl(), main->FindComponent("PlayButton"));
    EXPECT_TRUE(label.Transparent());
    EXPECT_EQ(label.Layout(), TTextLayout::tlCenter);
    // Sized to its text once the description was read, keeping its right edge.
    EXPECT_EQ(label.Left() + label.Width(), 180);
    EXPECT_NE(label.Width(), 80);

    auto& play = Find<TButton>(*main, "PlayButton");
    EXPECT_TRUE(play.Default());
    // "ModalResult = 1" reads back as mrOk.
    EXPECT_EQ(play.ModalResult(), mrOk);
    auto& stop = Find<TBitBtn>(*main, "StopButton");
    EXPECT_TRUE(stop.Cancel());
    EXPECT_EQ(stop.Layout(), TButtonLayout::blGlyphTop);
    EXPECT_EQ(stop.Margin(), 2);
    EXPECT_EQ(stop.NumGlyphs(), 2);
    EXPECT_EQ(stop.Spacing(), 0);
    auto& logo = Find<TImage>(*main, "Logo");
    EXPECT_TRUE(logo.Center());
    EXPECT_TRUE(logo.Stretch());
    auto& lamp = Find<TShape>(*main, "Lamp");
    EXPECT_EQ(lamp.Shape(), TShapeType::stCircle);
    EXPECT_EQ(lamp.Brush().Color(), RGB(255, 0, 0));
    EXPECT_EQ(lamp.Pen().Width(), 2);
    auto& clockTimer = Find<TTimer>(*main, "Clock");
    EXPECT_FALSE(clockTimer.Enabled());
    // Clock was read with Enabled = False and does not run; Blink was left enabled and runs at
    // once.
    EXPECT_FALSE(clockTimer.Running());
    EXPECT_EQ(clockTimer.Interval(), 250u);
    EXPECT_TRUE(Find<TTimer>(*main, "Blink").Running());

    std::string written = WriteComponentText(*main);
    // Each of these non-default values must appear in the written text.
    for (const char* line : {"BevelInner = bvLowered", "BorderStyle = bsSingle", "Ctl3D = False",
                             "FocusControl = PlayButton", "Default = True", "ModalResult = 1",
                             "NumGlyphs = 2", "Layout = blGlyphTop", "Shape = stCircle",
                             "Brush.Color = clRed", "Interval = 250", "OnTimer = ClockTick"})
        EXPECT_NE(written.find(line), std::string::npos) << line;
    // Values at their defaults stay out.
    for (const char* line : {"BevelWidth", "ShowAccelChar", "AutoSize", "WordWrap", "Spacing = 4",
                             "Pen.Color", "Proportional"})
        EXPECT_EQ(written.find(line), std::string::npos) << line;

    delete main;  // its name is free again
    // Reading the written text and writing it again must give the same text.
    TForm* again = ReadForm(written);
    EXPECT_EQ(WriteComponentText(*again), written);
}

TEST_F(DescriptionTest, TimerFromADescriptionRunsOnceRead) {
    TForm* main = ReadForm(
        "object Main: TForm\n"
        "  object Blink: TTimer\n"
        "    Interval = 100\n"
        "    OnTimer = ClockTick\n"
        "  end\n"
        "end\n");
    auto& blink = Find<TTimer>(*main, "Blink");
    // The timer runs as soon as the description is read, with no other call to start it, and ticks
    // after one interval.
    EXPECT_TRUE(blink.Running());
    Advance(100);
    EXPECT_EQ(ticks, 1);
}

}  // namespace
}  // namespace framework
