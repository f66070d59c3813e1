/*
 * Drives the framework's message dialog on a headless window system: how TMessageForm lays itself
 * out around its text and icon, the modal loop run by MessageDlgPos, the keys and close box that
 * end it, placement from negative coordinates, the error boxes of HandleException and
 * ShowErrorBox, and the pixels DrawMessageIcon paints. A modal call blocks, so each test queues
 * steps on a LoopScript before the call; the steps run while the dialog is up, copy what they see
 * into locals and then close it. Each modal test checks afterwards that the script's failsafe was
 * not needed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "framework/Buttons.h"
#include "framework/Dialogs.h"
#include "framework/Forms.h"
#include "framework/Label.h"
#include "framework/MessageIcon.h"
#include "support/HeadlessApp.h"
#include "support/LoopScript.h"

namespace {

using framework::TMessageForm;
using framework::TMsgDlgType;
using platform::Point;
using platform::Rect;

// Keeps the low 24 bits so colour checks ignore the top byte; 0xFF808080 becomes 0x808080.
platform::Pixel Rgb(platform::Pixel p) { return p & 0xFFFFFFu; }

// Adds a visible main form to the headless application so the tests can see a modal dialog disable
// it and enable it again afterwards.
class DialogTest : public testsupport::HeadlessApp {
protected:
    framework::TForm* mainForm = nullptr;

    void SetUp() override {
        HeadlessApp::SetUp();
        mainForm = new framework::TForm(app.get());
        mainForm->SetBounds(20, 20, 300, 200);
        mainForm->Show();
        // Processes pending messages so the main form is on screen before a test begins.
        Pump();
    }

    // The message form on the screen (found the way a skin engine would: by its window).
    TMessageForm* ShownMessageForm() {
        // Skips hidden windows and maps each remaining one back to its control; the first that is
        // a TMessageForm is returned, and nullptr tells the tests that no dialog is showing, which
        // is how they see a closed dialog is gone.
        for (platform::WindowHandle h : ws->TopLevelWindows()) {
            if (!ws->IsWindowVisible(h)) continue;
            // The window's user data is read as the control pointer; dynamic_cast then passes over
            // windows of other classes.
            auto* control = reinterpret_cast<framework::TWinControl*>(ws->GetUserData(h));
            if (auto* form = dynamic_cast<TMessageForm*>(control)) return form;
        }
        return nullptr;
    }
    TMessageForm& Shown() {
        TMessageForm* f = ShownMessageForm();
        // Throws rather than return null so a missing dialog cannot be dereferenced in a script
        // step.
        if (!f) throw std::runtime_error("no message form is showing");
        return *f;
    }
    // The point 37,12 inside the button is about the middle of its 75 x 25 area.
    Point OkCentre() { return ScreenOf(Shown().OkButton(), 37, 12); }
};

// The layout rules checked here: an 8-pixel margin, a 32-pixel icon and a 10-pixel gap before the
// label, a label at most 400 wide, and a 75 x 25 button with 8 pixels below it.
TEST_F(DialogTest, TheFormIsSizedToItsTextWithTheButtonCentredBelow) {
    struct Case {
        const char* Message;
        TMsgDlgType Type;
    };
    const Case cases[] = {
        {"Seznam stanic byl aktualizován.", TMsgDlgType::mtInformation},
        {"Nepodařilo se stáhnout seznam stanic. Zkontrolujte připojení k internetu a zkuste "
         "to prosím znovu za několik minut; pokud potíže trvají, navštivte stránky programu.",
         TMsgDlgType::mtWarning},
        {"OK", TMsgDlgType::mtCustom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        TMessageForm form(nullptr, c.Message, c.Type);
        const framework::TLabel& label = form.Message();
        const framework::TButton& ok = form.OkButton();
        // mtCustom draws no icon, so its label starts at the margin and IconRect is empty.
        bool icon = c.Type != TMsgDlgType::mtCustom;
        EXPECT_EQ(form.Caption(), "Telvaro");
        EXPECT_EQ(form.BorderStyle(), framework::TFormBorderStyle::bsDialog);
        EXPECT_EQ(label.Caption(), c.Message);
        EXPECT_TRUE(label.WordWrap());
        // With an icon the label starts at 8 + 32 + 10 = 50.
        EXPECT_EQ(label.Left(), icon ? 8 + 32 + 10 : 8);
        EXPECT_LE(label.Width(), 400);
        EXPECT_EQ(ok.Caption(), "OK");
        EXPECT_EQ(ok.Width(), 75);
        EXPECT_EQ(ok.Height(), 25);
        EXPECT_EQ(ok.ModalResult(), framework::mrOk);
        EXPECT_TRUE(ok.Default());
        int cw = form.FormClientWidth();
        int ch = form.FormClientHeight();
        // Twice the left edge plus the width equals the client width when centred; the tolerance
        // of 1 allows for an odd leftover pixel.
        EXPECT_LE(std::abs(ok.Left() * 2 + ok.Width() - cw), 1);  // centred
        EXPECT_EQ(ok.Top() + ok.Height() + 8, ch);
        EXPECT_GE(ok.Top(), label.Top() + label.Height() + 10);
        // The client width fits the wider of the label's right edge and the margin plus the
        // button, then adds the right margin; the short text OK gives at least 8 + 75 + 8 = 91.
        EXPECT_EQ(cw, std::max(label.Left() + label.Width(), 8 + 75) + 8);
        // 8,8 to 40,40 is the 32 x 32 square at the top-left margin.
        EXPECT_EQ(form.IconRect(), icon ? (Rect{8, 8, 40, 40}) : Rect{});
    }
    // The long text wraps to more than one line within the width limit.
    TMessageForm shortForm(nullptr, cases[0].Message, TMsgDlgType::mtInformation);
    TMessageForm longForm(nullptr, cases[1].Message, TMsgDlgType::mtWarning);
    // A label wider than 300 but capped at 400 and at least twice as tall as a one-line message
    // shows the long text wrapped instead of running on one line.
    EXPECT_GT(longForm.Message().Width(), 300);
    EXPECT_GE(longForm.Message().Height(), 2 * shortForm.Message().Height());
}

// A 100 ms timer on NullWindow counts ticks to show the modal loop still dispatches timers while
// the dialog is up.
TEST_F(DialogTest, ModalUntilOkWithTheOtherWindowsDisabledAndTimersTicking) {
    int ticks = 0;
    ws->SetTimer(platform::NullWindow, 0, 100,
                 [&](platform::WindowHandle, std::uintptr_t) { ++ticks; });
    testsupport::LoopScript script(*ws, *clock, 50);
    bool mainEnabledDuring = true;
    Rect dialogRect;
    std::string dialogText;
    // The empty first step lets the loop run one more turn before the dialog is inspected.
    script.Then([] {}).Then([&] {
        mainEnabledDuring = ws->IsEnabled(mainForm->Handle());
        dialogRect = ws->GetWindowRect(Shown().Handle());
        dialogText = Shown().Message().Caption();
        backend->Click(OkCentre());
    });
    script.Start();
    // Blocks until the scripted click; 150,120 becomes the dialog's top-left corner exactly.
    int result = framework::MessageDlgPos("Hotovo", TMsgDlgType::mtInformation, 150, 120);
    EXPECT_FALSE(script.FailsafeUsed());
    EXPECT_EQ(result, framework::mrOk);
    EXPECT_FALSE(mainEnabledDuring);
    EXPECT_EQ(dialogRect.TopLeft(), (Point{150, 120}));
    EXPECT_EQ(dialogText, "Hotovo");
    EXPECT_GE(ticks, 1);
    // Once the call returns the main form is enabled again.
    EXPECT_TRUE(ws->IsEnabled(mainForm->Handle()));
    EXPECT_EQ(ShownMessageForm(), nullptr);  // freed
}

// Enter, Escape and Space all give mrOk, as OK is the only button; a WM_CLOSE posted to the dialog
// gives mrCancel.
TEST_F(DialogTest, KeysAndTheCloseBoxEndTheForm) {
    struct Case {
        const char* Name;
        std::function<void()> Action;
        int Expected;
    };
    const Case cases[] = {
        {"enter", [&] { backend->PressKey(platform::VK_RETURN); }, framework::mrOk},
        {"escape", [&] { backend->PressKey(platform::VK_ESCAPE); }, framework::mrOk},
        {"space", [&] { backend->PressKey(platform::VK_SPACE, " "); }, framework::mrOk},
        {"close box", [&] { ws->PostMessage(Shown().Handle(), platform::WM_CLOSE); },
         framework::mrCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case needs its own script, as each MessageDlgPos call runs its own loop.
        testsupport::LoopScript script(*ws, *clock);
        script.Then(c.Action);
        script.Start();
        int result = framework::MessageDlgPos("Pokračovat?", TMsgDlgType::mtConfirmation, 100, 100);
        EXPECT_FALSE(script.FailsafeUsed());
        EXPECT_EQ(result, c.Expected);
    }
}

// A negative X or Y centres the dialog on that axis only; the other axis keeps the given
// coordinate.
TEST_F(DialogTest, NegativeCoordinatesCentreThatWay) {
    struct Case {
        int X, Y;
        bool CentredX, CentredY;
    };
    const Case cases[] = {{-1, -1, true, true}, {-1, 50, true, false}, {70, -5, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        testsupport::LoopScript script(*ws, *clock);
        Rect r;
        script.Then([&] {
            r = ws->GetWindowRect(Shown().Handle());
            backend->PressKey(platform::VK_RETURN);
        });
        script.Start();
        framework::MessageDlgPos("Zpráva", TMsgDlgType::mtInformation, c.X, c.Y);
        EXPECT_FALSE(script.FailsafeUsed());
        if (c.CentredX) {
            // Left plus Right equals the 1024-pixel screen width when centred, within 1 for
            // rounding.
            EXPECT_LE(std::abs(r.Left + r.Right - 1024), 1);
        } else {
            EXPECT_EQ(r.Left, c.X);
        }
        if (c.CentredY) {
            // The same check against the 768-pixel screen height.
            EXPECT_LE(std::abs(r.Top + r.Bottom - 768), 1);
        } else {
            EXPECT_EQ(r.Top, c.Y);
        }
    }
}

TEST_F(DialogTest, AnExceptionEscapingAHandlerShowsTheErrorBox) {
    app->ErrorBox = nullptr;  // the real box this time
    testsupport::LoopScript script(*ws, *clock);
    std::string caption, text;
    Point iconAt;
    platform::Pixel rim = 0, centre = 0;
    int ink = 0;
    // Everything is read while the box is up; the locals carry it out for the checks after
    // HandleException returns.
    script.Then([] {}).Then([&] {
        TMessageForm& box = Shown();
        caption = box.Caption();
        text = box.Message().Caption();
        iconAt = ScreenOf(box, box.IconRect().Left, box.IconRect().Top);
        // 16,4 lies on the icon's coloured body and 16,16 on its mark, the same points
        // MessageIconTest checks for the error icon.
        rim = Rgb(ScreenPixel(iconAt.X + 16, iconAt.Y + 4));
        centre = Rgb(ScreenPixel(iconAt.X + 16, iconAt.Y + 16));
        // The text is on the screen: the label's area has dark pixels.
        const framework::TLabel& label = box.Message();
        Point l = ScreenOf(box, label.Left(), label.Top());
        platform::Bitmap32 shot = backend->Screenshot();
        // The whole 24-bit value is compared, so this is in effect a test on the red byte; more
        // than 50 such pixels show the text was drawn.
        for (int y = l.Y; y < l.Y + label.Height(); ++y)
            for (int x = l.X; x < l.X + label.Width(); ++x)
                if (Rgb(shot.GetPixel(x, y)) < 0x404040u) ++ink;
        backend->Click(OkCentre());
    });
    script.Start();
    app->HandleException(std::runtime_error("'12a' is not a valid integer value"));
    EXPECT_FALSE(script.FailsafeUsed());
    EXPECT_EQ(caption, "Telvaro");
    EXPECT_EQ(text, "'12a' is not a valid integer value.");  // the full stop added
    EXPECT_EQ(rim, 0xDC0000u);
    EXPECT_EQ(centre, 0xFFFFFFu);
    EXPECT_GT(ink, 50);
    // The box is gone once HandleException returns.
    EXPECT_EQ(ShownMessageForm(), nullptr);
}

// ShowErrorBox takes the text first and the caption second, centres itself on the screen and is
// modal like MessageDlgPos.
TEST_F(DialogTest, ShowErrorBoxUsesTheGivenTitleAndIsCentred) {
    testsupport::LoopScript script(*ws, *clock);
    std::string caption;
    Rect r;
    bool mainEnabled = true;
    script.Then([&] {
        caption = Shown().Caption();
        r = ws->GetWindowRect(Shown().Handle());
        mainEnabled = ws->IsEnabled(mainForm->Handle());
        backend->PressKey(platform::VK_RETURN);
    });
    script.Start();
    framework::ShowErrorBox("Chyba přehrávání", "Chyba");
    EXPECT_FALSE(script.FailsafeUsed());
    EXPECT_EQ(caption, "Chyba");
    EXPECT_LE(std::abs(r.Left + r.Right - 1024), 1);
    EXPECT_LE(std::abs(r.Top + r.Bottom - 768), 1);
    // The main form was disabled while the box was up.
    EXPECT_FALSE(mainEnabled);
    EXPECT_TRUE(ws->IsEnabled(mainForm->Handle()));
}

// Each icon is drawn into a grey 40 x 40 bitmap at 4,4, so the table's points are relative to the
// icon's top-left corner.
TEST(MessageIconTest, EachTypeDrawsItsShapeAndColours) {
    struct Case {
        TMsgDlgType Type;
        Point Body;  // a point of the coloured shape
        platform::Pixel BodyColour;
        Point Mark;  // a point of the white or black mark
        platform::Pixel MarkColour;
    };
    const Case cases[] = {
        {TMsgDlgType::mtError, {16, 4}, 0xDC0000u, {16, 16}, 0xFFFFFFu},
        {TMsgDlgType::mtInformation, {16, 28}, 0x005AD2u, {16, 18}, 0xFFFFFFu},
        {TMsgDlgType::mtWarning, {8, 26}, 0xFFD200u, {16, 15}, 0x000000u},
        {TMsgDlgType::mtConfirmation, {16, 2}, 0x005AD2u, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Type));
        platform::Bitmap32 bitmap(40, 40, 0xFF808080u);
        platform::Canvas canvas(bitmap);
        framework::DrawMessageIcon(canvas, c.Type, Point{4, 4});
        EXPECT_EQ(Rgb(bitmap.GetPixel(4 + c.Body.X, 4 + c.Body.Y)), c.BodyColour);
        // The confirmation mark is text, so no fixed pixel is checked; more than 15 white pixels
        // anywhere show it was drawn.
        if (c.Type != TMsgDlgType::mtConfirmation) {
            EXPECT_EQ(Rgb(bitmap.GetPixel(4 + c.Mark.X, 4 + c.Mark.Y)), c.MarkColour);
        } else {
            int white = 0;  // the question mark is text: look for its ink anywhere
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x) white += Rgb(bitmap.GetPixel(x, y)) == 0xFFFFFFu;
            EXPECT_GT(white, 15);
        }
        // Nothing outside the icon's 32 x 32 square.
        EXPECT_EQ(bitmap.GetPixel(3, 3), 0xFF808080u);
        // 36,36 lies just past the square, which covers 4 to 35 on each axis.
        EXPECT_EQ(bitmap.GetPixel(36, 36), 0xFF808080u);
    }
    platform::Bitmap32 untouched(40, 40, 0xFF808080u);
    platform::Canvas canvas(untouched);
    // mtCustom draws nothing at all.
    framework::DrawMessageIcon(canvas, TMsgDlgType::mtCustom, Point{4, 4});
    EXPECT_EQ(untouched.GetPixel(20, 20), 0xFF808080u);
}

}  // namespace
