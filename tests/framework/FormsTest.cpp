// Forms, the application object and the control core on the headless display.

#include <gtest/gtest.h>

#include "framework/Controls.h"
#include "framework/Forms.h"
#include "platform/FrameLayout.h"
#include "support/HeadlessApp.h"

using namespace framework;
using platform::Point;
using platform::Rect;

namespace {

// A small graphic control that paints a solid colour and counts clicks.
class TSwatch : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    // The default fill shows on screen as red, the pixel the overlap test reads at a's spot.
    ColorRef Fill = 0x0000FF;
    void Paint(platform::Canvas& canvas) override {
        // Paints from 0,0 in the control's own coordinates, so whoever draws it must first move
        // the canvas origin to the control's position within the parent.
        canvas.FillRect(Rect{0, 0, Width(), Height()}, Fill);
    }
};

class FormsTest : public testsupport::HeadlessApp {
protected:
    // Places the form at screen 100,80 and sets the client size rather than the outer size, so the
    // frame for the chosen style is added around it; the form is not shown yet.
    TForm* MakeForm(TFormBorderStyle style, int clientWidth, int clientHeight) {
        auto* form = new TForm(app.get());
        form->SetBorderStyle(style);
        // Leaves out the maximise icon, which the single-border test expects to find missing from
        // the window style.
        form->SetBorderIcons(biSystemMenu | biMinimize);
        form->SetLeft(100);
        form->SetTop(80);
        // Set after the border style; the first test checks that the client area comes out at
        // exactly this size for every style.
        form->SetClientWidth(clientWidth);
        form->SetClientHeight(clientHeight);
        return form;
    }
};

TEST_F(FormsTest, ClientSizeStaysFixedWhateverTheFrame) {
    // Each pass creates, shows and deletes its own form, so one style's window never affects the
    // next.
    for (auto style : {TFormBorderStyle::bsSingle, TFormBorderStyle::bsDialog,
                       TFormBorderStyle::bsNone, TFormBorderStyle::bsSizeable}) {
        TForm* form = MakeForm(style, 461, 389);
        form->Show();
        Pump();
        // Streams the style's number, so a failure names the style that broke.
        EXPECT_EQ(ws->GetClientRect(form->Handle()), Rect(0, 0, 461, 389)) << int(style);
        EXPECT_EQ(form->FormClientWidth(), 461);
        delete form;
    }
}

TEST_F(FormsTest, SingleBorderGivesCaptionCloseAndMinimiseButNoMaximise) {
    TForm* form = MakeForm(TFormBorderStyle::bsSingle, 200, 100);
    form->Show();
    auto style = ws->GetStyle(form->Handle());
    // WS_CAPTION is compared against the whole mask, so every bit of it must be present and not
    // just one.
    EXPECT_EQ(style & platform::WS_CAPTION, platform::WS_CAPTION);
    EXPECT_TRUE(style & platform::WS_MINIMIZEBOX);
    EXPECT_FALSE(style & platform::WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & platform::WS_THICKFRAME);
    form->SetFormStyle(TFormStyle::fsStayOnTop);
    // Changed after Show, so the new form style must reach the surface that already exists.
    EXPECT_TRUE(backend->Info(ws->SurfaceOf(form->Handle()))->StayOnTop);
}

TEST_F(FormsTest, ExceptionFromAHandlerBecomesOneErrorBoxWithTheFullStopRule) {
    // The cases expect a full stop added only when the text ends in a letter, a multi-byte UTF-8
    // letter included; an ending bracket, stop, quote or blank leaves the text as thrown.
    struct Case {
        std::string thrown, shown;
    } cases[] = {
        {"Plain text", "Plain text."},
        {"List index out of bounds (3)", "List index out of bounds (3)"},
        {"Ends with a stop.", "Ends with a stop."},
        {"Cannot open file \"/x/tvstations.txt\". No such file or directory",
         "Cannot open file \"/x/tvstations.txt\". No such file or directory."},
        {"'abc' is not a valid integer value", "'abc' is not a valid integer value."},
        {"Quoted 'x'", "Quoted 'x'"},
        {"Trailing blank ", "Trailing blank "},
        {"Přehrávání", "Přehrávání."},
    };
    TForm* form = MakeForm(TFormBorderStyle::bsSingle, 200, 100);
    auto* swatch = new TSwatch(form);
    swatch->SetParent(form);
    swatch->SetBounds(10, 10, 40, 20);
    form->Show();
    Pump();
    for (const Case& c : cases) {
        errorBoxes.clear();
        // Each pass replaces the handler; it holds c by reference, which stays valid for the click
        // that follows.
        swatch->OnClick = [&](TObject*) { throw EConvertError(c.thrown); };
        // The exception leaves OnClick during message handling and must turn into exactly one
        // recorded error box instead of ending the program.
        ClickAt(ScreenOf(*swatch, 5, 5));
        // Asserted, so a case that records no box stops before errorBoxes[0] is read.
        ASSERT_EQ(errorBoxes.size(), 1u) << c.thrown;
        EXPECT_EQ(errorBoxes[0], c.shown);
    }
    EXPECT_TRUE(ws->IsWindow(form->Handle()));  // the program keeps running
}

TEST_F(FormsTest, GraphicChildIsPaintedByItsParentAndGetsItsClicks) {
    TForm* form = MakeForm(TFormBorderStyle::bsNone, 200, 100);
    auto* a = new TSwatch(form);
    a->SetParent(form);
    a->SetBounds(10, 10, 40, 20);
    auto* b = new TSwatch(form);
    b->SetParent(form);
    // b spans x 30..70, y 15..35 and a spans x 10..50, y 10..30, so they overlap at x 30..50, y
    // 15..30.
    b->SetBounds(30, 15, 40, 20);
    b->Fill = 0x00FF00;
    int clicksA = 0, clicksB = 0;
    a->OnClick = [&](TObject*) { ++clicksA; };
    b->OnClick = [&](TObject*) { ++clicksB; };
    form->Show();
    Pump();
    // The frameless form's client area starts at screen 100,80, so client point 12,12 lies in a
    // alone.
    EXPECT_EQ(ScreenPixel(100 + 12, 80 + 12), 0xFFFF0000u);  // red swatch (colour 0x0000FF)
    EXPECT_EQ(ScreenPixel(100 + 35, 80 + 20), 0xFF00FF00u);  // the later one lies on top
    // The overlap point goes to b, the topmost, and 12,12 goes to a, so each counter ends at one.
    ClickAt(ScreenOf(*form, 35, 20));
    ClickAt(ScreenOf(*form, 12, 12));
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(clicksB, 1);
    // Press on one, release elsewhere: no click.
    backend->MoveMouse(ScreenOf(*form, 12, 12));
    backend->PressButton(platform::ButtonLeft);
    // 150,80 lies outside both swatches, so the release lands on the form and no click is made.
    backend->MoveMouse(ScreenOf(*form, 150, 80));
    backend->ReleaseButton(platform::ButtonLeft);
    Pump();
    EXPECT_EQ(clicksA, 1);
    b->SetVisible(false);
    Pump();
    // With b hidden, the overlap shows a's red again, so hiding b must repaint that part of the
    // parent.
    EXPECT_EQ(ScreenPixel(100 + 35, 80 + 20), 0xFFFF0000u);
}

TEST_F(FormsTest, MouseEnterAndLeaveFollowThePointerAcrossGraphicChildren) {
    TForm* form = MakeForm(TFormBorderStyle::bsNone, 200, 100);
    auto* a = new TSwatch(form);
    a->SetParent(form);
    a->SetBounds(10, 10, 40, 20);
    std::vector<std::string> log;
    a->OnMouseEnter = [&](TObject*) { log.push_back("enter"); };
    a->OnMouseLeave = [&](TObject*) { log.push_back("leave"); };
    form->Show();
    Pump();
    // Starting outside a makes the first enter a real crossing.
    backend->MoveMouse(ScreenOf(*form, 100, 50));
    backend->MoveMouse(ScreenOf(*form, 15, 15));
    // A second move inside a must not log another enter.
    backend->MoveMouse(ScreenOf(*form, 20, 15));
    backend->MoveMouse(ScreenOf(*form, 100, 50));
    // The log must hold exactly one enter and one leave for the whole path.
    Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "leave"}));
}

TEST_F(FormsTest, ClosingTheMainFormRunsItsHandlersAndEndsTheLoop) {
    TForm* form = MakeForm(TFormBorderStyle::bsSingle, 200, 100);
    app->SetMainForm(form);
    std::vector<std::string> log;
    form->OnCloseQuery = [&](TObject*, bool& canClose) {
        log.push_back("query");
        // At the first query the log holds one entry, so the close is refused; at the second it
        // holds two, so the close is allowed.
        canClose = log.size() > 1;  // refuse the first time
    };
    form->OnClose = [&](TObject*, TCloseAction&) { log.push_back("close"); };
    form->Show();
    Pump();
    backend->RequestClose(ws->SurfaceOf(form->Handle()));
    Pump();
    // A refused close leaves the loop running and does not call OnClose.
    EXPECT_FALSE(ws->QuitRequested());
    backend->RequestClose(ws->SurfaceOf(form->Handle()));
    Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"query", "query", "close"}));
    EXPECT_TRUE(ws->QuitRequested());
}

TEST_F(FormsTest, ShowModalDisablesTheOtherFormsUntilItEnds) {
    TForm* main = MakeForm(TFormBorderStyle::bsSingle, 200, 100);
    app->SetMainForm(main);
    main->Show();
    TForm* dialog = MakeForm(TFormBorderStyle::bsDialog, 100, 50);
    int ticks = 0;
    bool mainEnabledDuring = true;
    // A 100 ms timer with no window; each tick records whether main is enabled, and the third tick
    // sets the result that ends ShowModal.
    ws->SetTimer(platform::NullWindow, 0, 100, [&](platform::WindowHandle, std::uintptr_t) {
        ++ticks;
        mainEnabledDuring = ws->IsEnabled(main->Handle());
        if (ticks == 3) dialog->SetModalResult(mrOk);
    });
    // The modal loop waits on the clock; let a helper thread drive it.
    std::atomic<bool> done{false};
    // ShowModal blocks this thread, so another thread moves the test clock on 50 ms per step and
    // posts WM_NULL to wake the loop; three ticks need about six steps, and 500 steps is only an
    // upper bound.
    std::thread driver([&] {
        for (int i = 0; i < 500 && !done; ++i) {
            clock->Advance(50);
            ws->PostMessage(platform::NullWindow, platform::WM_NULL);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    int result = dialog->ShowModal();
    // Set once ShowModal has returned, so the driver stops and join can finish.
    done = true;
    driver.join();
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(mainEnabledDuring);
    // Ending the dialog enables main again and hides the dialog.
    EXPECT_TRUE(ws->IsEnabled(main->Handle()));
    EXPECT_FALSE(dialog->Showing());
}

}  // namespace
