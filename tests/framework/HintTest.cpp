#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "framework/Forms.h"
#include "framework/HintWindow.h"
#include "support/HeadlessApp.h"

namespace {

using platform::Point;
using platform::Rect;

platform::Pixel Rgb(platform::Pixel p) { return p & 0xFFFFFFu; }
platform::Pixel ColorPixel(platform::ColorRef c) {
    return Rgb(platform::ColorToPixel(platform::ResolveColor(c)));
}

class HintTest : public testsupport::HeadlessApp {
protected:
    framework::TForm* form = nullptr;
    framework::TCustomControl* control = nullptr;

    void SetUp() override {
        HeadlessApp::SetUp();
        form = new framework::TForm(app.get());
        form->SetBorderStyle(framework::TFormBorderStyle::bsSingle);
        form->SetBounds(100, 100, 300, 200);
        control = new framework::TCustomControl(form);
        control->SetBounds(20, 20, 120, 40);
        control->SetParent(form);
        control->SetHint("Přepnout na další stanici");
        control->SetShowHint(true);
        form->Show();
        Pump();
    }

    // The hint window the application shows, if one is on the screen.
    platform::WindowHandle VisibleHintWindow() {
        for (platform::WindowHandle h : ws->TopLevelWindows())
            if (ws->GetClassName(h) == "THintWindow" && ws->IsWindowVisible(h)) return h;
        return platform::NullWindow;
    }

    // Pixels in `area` (screen) that are neither of the two given colours.
    int InkPixels(const Rect& area, platform::ColorRef back) {
        platform::Bitmap32 shot = backend->Screenshot();
        int ink = 0;
        for (int y = area.Top; y < area.Bottom; ++y)
            for (int x = area.Left; x < area.Right; ++x)
                if (Rgb(shot.GetPixel(x, y)) != ColorPixel(back)) ++ink;
        return ink;
    }
};

TEST_F(HintTest, HoveringForTheHintPauseShowsTheHintNearTheCursor) {
    Point cursor = ScreenOf(*control, 30, 15);
    backend->MoveMouse(cursor);
    Pump();
    Advance(400);
    EXPECT_FALSE(app->HintVisible());
    EXPECT_TRUE(platform::IsNull(VisibleHintWindow()));

    Advance(150);
    ASSERT_TRUE(app->HintVisible());
    platform::WindowHandle hint = VisibleHintWindow();
    ASSERT_FALSE(platform::IsNull(hint));
    Rect r = ws->GetWindowRect(hint);
    EXPECT_EQ(r.Left, cursor.X + 8);
    EXPECT_EQ(r.Top, cursor.Y + 16);
    EXPECT_EQ(ws->GetText(hint), "Přepnout na další stanici");
    // Shown without taking the activation from the form.
    EXPECT_EQ(ws->GetActiveWindow(), form->Handle());

    // The look: a black frame, the info background and text in the info colour.
    EXPECT_EQ(Rgb(ScreenPixel(r.Left, r.Top)), 0u);
    EXPECT_EQ(Rgb(ScreenPixel(r.Right - 1, r.Bottom - 1)), 0u);
    EXPECT_EQ(Rgb(ScreenPixel(r.Left + 1, r.Top + 1)), ColorPixel(framework::clInfoBk));
    Rect inside = r.Inflate(-1, -1);
    EXPECT_GT(InkPixels(inside, framework::clInfoBk), 40);

    // Leaving the control hides it.
    backend->MoveMouse(ScreenOf(*form, 250, 150));
    Pump();
    Advance(20);
    EXPECT_FALSE(app->HintVisible());
    EXPECT_TRUE(platform::IsNull(VisibleHintWindow()));
}

TEST_F(HintTest, TheHintHidesByItselfAfterTheHidePause) {
    backend->MoveMouse(ScreenOf(*control, 30, 15));
    Pump();
    Advance(600);
    ASSERT_TRUE(app->HintVisible());
    Advance(2600);
    EXPECT_FALSE(app->HintVisible());
    // Shown once per visit: staying on the control brings it back no more.
    Advance(1000);
    EXPECT_FALSE(app->HintVisible());
}

// A shown hint goes when the control is pressed or the form loses the activation, and does
// not come back while the pointer stays on the control.
TEST_F(HintTest, APressOrTheFormLosingTheActivationPutsTheHintAway) {
    framework::TForm* other = nullptr;
    const Point onControl = ScreenOf(*control, 30, 15);
    struct Case {
        const char* Name;
        std::function<void()> PutAway;
    } const cases[] = {
        {"left press", [&] { ClickAt(onControl); }},
        {"right press", [&] { ClickAt(onControl, platform::ButtonRight); }},
        {"deactivation",
         [&] {
             other = new framework::TForm(app.get());
             other->SetBounds(600, 100, 200, 150);
             other->Show();
             Pump();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        backend->MoveMouse(ScreenOf(*form, 250, 150));
        Pump();
        ws->SetActiveWindow(form->Handle());
        backend->MoveMouse(onControl);
        Pump();
        Advance(600);
        ASSERT_TRUE(app->HintVisible());
        c.PutAway();
        EXPECT_FALSE(app->HintVisible());
        Advance(1500);
        EXPECT_FALSE(app->HintVisible()) << "it came back during the same visit";
        if (other) other->Hide();
        Pump();
    }
}

TEST_F(HintTest, ControlsWithoutShowHintOrWithoutTextShowNone) {
    struct Case {
        const char* Name;
        bool ShowHint;
        const char* Hint;
    };
    const Case cases[] = {{"ShowHint off", false, "Hlasitost"}, {"no text", true, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        control->SetShowHint(c.ShowHint);
        control->SetHint(c.Hint);
        backend->MoveMouse(ScreenOf(*form, 250, 150));
        Pump();
        backend->MoveMouse(ScreenOf(*control, 30, 15));
        Pump();
        Advance(1000);
        EXPECT_FALSE(app->HintVisible());
        EXPECT_TRUE(platform::IsNull(VisibleHintWindow()));
    }
}

TEST_F(HintTest, CalcHintRectWrapsAtTheMaximumWidth) {
    framework::THintWindow hint(nullptr);
    Rect one = hint.CalcHintRect(300, "Hlasitost");
    Rect wrapped = hint.CalcHintRect(120, "Přepnout na další stanici v seznamu oblíbených stanic");
    Rect unwrapped =
        hint.CalcHintRect(1000, "Přepnout na další stanici v seznamu oblíbených stanic");
    EXPECT_EQ(one.TopLeft(), (Point{0, 0}));
    EXPECT_GT(one.Width(), 20);
    EXPECT_LT(one.Width(), 120);
    EXPECT_LE(wrapped.Width(), 120);
    EXPECT_GE(wrapped.Height(), 2 * (one.Height() - 6));  // at least two lines
    EXPECT_EQ(unwrapped.Height(), one.Height());
    EXPECT_GT(unwrapped.Width(), 120);
    // An empty text keeps a line's height.
    EXPECT_EQ(hint.CalcHintRect(300, "").Height(), one.Height());
}

TEST_F(HintTest, ActivateHintKeepsTheWindowOnTheScreenAndRendersCzechText) {
    framework::THintWindow hint(nullptr);
    const std::string text = "Žluťoučký kůň úpěl ďábelské ódy";
    Rect size = hint.CalcHintRect(300, text);
    hint.ActivateHint(size.Offset(1000, 760), text);
    Pump();
    ASSERT_TRUE(hint.IsShowing());
    Rect r = ws->GetWindowRect(hint.Handle());
    EXPECT_EQ(r.Right, 1024);
    EXPECT_EQ(r.Bottom, 768);
    EXPECT_EQ(r.Width(), size.Width());

    // The accented letters have ink of their own: compare with the same text without accents.
    int accented = InkPixels(r.Inflate(-1, -1), framework::clInfoBk);
    hint.ActivateHint(size.Offset(1000, 760), "Zlutoucky kun upel dabelske ody");
    Pump();
    int plain = InkPixels(r.Inflate(-1, -1), framework::clInfoBk);
    EXPECT_GT(plain, 100);
    EXPECT_GT(accented, plain + 20);

    hint.ReleaseHandle();
    Pump();
    EXPECT_FALSE(hint.IsShowing());
    EXPECT_EQ(Rgb(ScreenPixel(1020, 764)), 0u);  // the desktop again
}

// A list's hint follows the row under the pointer: a control whose hint changes while the
// pointer rests on it shows the new text, at once when a hint shows already; an empty text puts
// it away.
TEST_F(HintTest, AHintThatChangesUnderThePointerShowsTheNewText) {
    control->SetHint("");
    backend->MoveMouse(ScreenOf(*control, 30, 15));
    Pump();
    Advance(600);
    EXPECT_FALSE(app->HintVisible()) << "nothing to show yet";

    control->SetHint("Row 1");
    Advance(400);
    EXPECT_FALSE(app->HintVisible()) << "the pause counts from the new text";
    Advance(150);
    ASSERT_TRUE(app->HintVisible());
    EXPECT_EQ(ws->GetText(VisibleHintWindow()), "Row 1");

    control->SetHint("Row 2");
    Pump();
    ASSERT_TRUE(app->HintVisible()) << "moving on within the list needs no new pause";
    EXPECT_EQ(ws->GetText(VisibleHintWindow()), "Row 2");

    control->SetHint("");
    Pump();
    EXPECT_FALSE(app->HintVisible());

    // A control the pointer is not on changes its hint without showing anything.
    backend->MoveMouse(ScreenOf(*form, 250, 150));
    Pump();
    control->SetHint("Row 3");
    Advance(600);
    EXPECT_FALSE(app->HintVisible());
}

}  // namespace
