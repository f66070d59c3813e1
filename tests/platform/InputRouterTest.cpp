// The input router, reached through the window system it belongs to: which window the mouse
// and the keys reach, focus and activation, capture, leave reports, double clicks and the plain
// frame's caption tracking.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CaptionTracker.h"
#include "platform/FrameLayout.h"
#include "platform/support/WindowSystemFixture.h"

using namespace platform;

namespace {

using Fixture = platform::testsupport::WindowSystemFixture;

// What a window's procedure saw of the mouse buttons: message and the key flags it came with.
struct ButtonRecord {
    UINT Msg;
    WPARAM Keys;
};

// The Shift and Control keys held at a click reach the window as MK_SHIFT and MK_CONTROL beside
// the button's own flag; Alt is not a mouse key flag.
TEST_F(Fixture, ModifierKeysHeldAtAClickReachTheWindowAsKeyFlags) {
    // Each row pairs the modifiers held at a click with the key flags the window must receive. Alt
    // adds no flag.
    struct Case {
        unsigned Modifiers;
        WPARAM Keys;
    } const cases[] = {
        {0, MK_LBUTTON},
        {ModShift, MK_LBUTTON | MK_SHIFT},
        {ModControl, MK_LBUTTON | MK_CONTROL},
        {ModShift | ModControl, MK_LBUTTON | MK_SHIFT | MK_CONTROL},
        {ModAlt, MK_LBUTTON},
    };
    std::vector<ButtonRecord> seen;
    WindowHandle top =
        TopLevel(Rect::FromSize(0, 0, 100, 100), WS_POPUP | WS_VISIBLE,
                 MakeWndProc([&](WindowHandle w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                     if (m == WM_LBUTTONDOWN || m == WM_MOUSEMOVE) seen.push_back({m, wp});
                     return WindowSystem::Current().DefWindowProc(w, m, wp, lp);
                 }));
    // Handles the work queued by creating the window before the native events are fed in.
    ws->ProcessPending();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "modifiers " << c.Modifiers);
        seen.clear();
        // The same event is reused with only its kind changed, so the press, the move and the
        // release share one position and one set of modifiers.
        NativeEvent e;
        e.Kind = NativeEventKind::ButtonDown;
        e.Surface = ws->SurfaceOf(top);
        e.Position = e.ScreenPosition = Point{40, 40};
        e.Button = ButtonLeft;
        e.Modifiers = c.Modifiers;
        ws->HandleNativeEvent(e);
        e.Kind = NativeEventKind::MouseMove;
        ws->HandleNativeEvent(e);
        e.Kind = NativeEventKind::ButtonUp;
        ws->HandleNativeEvent(e);
        // Only the press and the move are recorded, because the window procedure ignores
        // WM_LBUTTONUP.
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].Msg, UINT(WM_LBUTTONDOWN));
        EXPECT_EQ(seen[0].Keys, c.Keys);
        EXPECT_EQ(seen[1].Keys, c.Keys) << "a move with the button held";
        // KeyModifiers reflects the modifiers of the last event handled.
        EXPECT_EQ(ws->KeyModifiers(), c.Modifiers);
        // Moves the clock on so the next case's press is not paired with this one into a double
        // click.
        clock->Advance(1000);  // no double clicks between the cases
    }
}

TEST_F(Fixture, KeysGoToTheFocusedWindowWithOneCharPerCodePointAndAltMakesThemSystemKeys) {
    std::vector<std::string> log;
    WindowHandle top = TopLevel(Rect::FromSize(0, 0, 200, 200), WS_CAPTION | WS_VISIBLE);
    // Each entry is the message and wParam in decimal: 256 is WM_KEYDOWN, 257 WM_KEYUP, 258
    // WM_CHAR and 260 WM_SYSKEYDOWN.
    WndProcRef rec = MakeWndProc([&](WindowHandle w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_CHAR)
            log.push_back(std::to_string(m) + ":" + std::to_string(wp));
        return WindowSystem::Current().DefWindowProc(w, m, wp, lp);
    });
    WindowHandle edit = Child(top, Rect::FromSize(10, 10, 50, 20), RGB(1, 1, 1), rec);
    ws->SetFocus(edit);
    ws->ProcessPending();
    backend->PressKey('A', "a\xC3\xA9\xE2\x82\xAC");  // a, e acute, euro sign
    ws->ProcessPending();
    // One key press with three characters of text produces a single key-down, one WM_CHAR per code
    // point in order, and a single key-up.
    EXPECT_EQ(log, (std::vector<std::string>{"256:65", "258:97", "258:233", "258:8364", "257:65"}));
    log.clear();
    backend->PressKey('X', "x", ModAlt);
    ws->ProcessPending();
    // With Alt held the key arrives as WM_SYSKEYDOWN. No key-up appears in the log because
    // WM_SYSKEYUP is not recorded.
    EXPECT_EQ(log, (std::vector<std::string>{"260:88"})) << "no characters with Alt";
}

TEST_F(Fixture, FocusActivatesItsWindowAndActivationPassesOnWhenTheActiveWindowGoes) {
    WindowHandle first = TopLevel(Rect::FromSize(0, 0, 200, 200), WS_CAPTION | WS_VISIBLE);
    WindowHandle second = TopLevel(Rect::FromSize(300, 0, 200, 200), WS_CAPTION | WS_VISIBLE);
    // The window shown last, second, is the active one.
    EXPECT_EQ(ws->GetActiveWindow(), second) << "a shown window becomes active";
    WindowHandle field = Child(first, Rect::FromSize(10, 10, 50, 20), RGB(1, 1, 1));
    ws->SetFocus(field);
    EXPECT_EQ(ws->GetActiveWindow(), first) << "the focus brings its window forward";
    EXPECT_EQ(ws->GetFocus(), field);

    ws->ShowWindow(field, false);
    // Hiding the focused child leaves no window with the focus.
    EXPECT_EQ(ws->GetFocus(), NullWindow) << "a hidden window cannot keep the focus";

    // Destroying the active window hands activation to the remaining top-level window.
    ws->DestroyWindow(first);
    EXPECT_EQ(ws->GetActiveWindow(), second);
}

TEST_F(Fixture, DraggingTheCaptionMovesTheWindowWithThePointer) {
    // The window starts at (100,50). Dragging from (200,60) to (260,130) moves the pointer by
    // (60,70), so the expected rectangle begins at (160,120).
    WindowHandle h = TopLevel(Rect::FromSize(100, 50, 300, 200));
    ws->ShowWindow(h, true);
    ws->ProcessPending();
    backend->MoveMouse(Point{200, 60});
    backend->PressButton(ButtonLeft);
    backend->MoveMouse(Point{250, 100});
    backend->MoveMouse(Point{260, 130});
    backend->ReleaseButton(ButtonLeft);
    backend->MoveMouse(Point{400, 400});  // after the release nothing follows the pointer
    ws->ProcessPending();
    EXPECT_EQ(ws->GetWindowRect(h), Rect::FromSize(160, 120, 300, 200));
    // The backend's surface must have moved to the same place as the window rectangle.
    EXPECT_EQ(backend->Info(ws->SurfaceOf(h))->Bounds, Rect::FromSize(160, 120, 300, 200));
}

// "Move" from the system menu is modal: while it runs the keys are its own. Escape puts the
// window back where it began, Return ends the move where it stands, the arrows step it (Ctrl:
// one pixel), and nothing reaches the focused window meanwhile.
TEST_F(Fixture, TheKeyboardDrivesAMoveAndNothingElseWhileItRuns) {
    std::vector<UINT> keysSeen;
    WindowHandle h =
        TopLevel(Rect::FromSize(100, 50, 300, 200), WS_CAPTION | WS_SYSMENU,
                 MakeWndProc([&](WindowHandle w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                     if (m == WM_KEYDOWN || m == WM_CHAR) keysSeen.push_back(m);
                     return WindowSystem::Current().DefWindowProc(w, m, wp, lp);
                 }));
    ws->ShowWindow(h, true);
    ws->SetFocus(h);
    ws->ProcessPending();
    const Rect start = Rect::FromSize(100, 50, 300, 200);
    const int step = CaptionTracker::KeyStep;
    // The pointer is placed before SC_MOVE is sent, so pointer motion during the move is measured
    // from (200,60).
    auto startMove = [&] {
        backend->MoveMouse(Point{200, 60});
        ws->ProcessPending();
        ws->SendMessage(h, WM_SYSCOMMAND, SC_MOVE, 0);
    };

    startMove();
    backend->MoveMouse(Point{260, 130});  // the window follows the pointer, no button held
    backend->PressKey(VK_RIGHT, "");
    backend->PressKey(VK_DOWN, "", ModControl);
    ws->ProcessPending();
    // The pointer moved by (60,70). The plain right arrow adds one KeyStep, and Ctrl with the down
    // arrow adds a single pixel.
    EXPECT_EQ(ws->GetWindowRect(h), start.Offset(60 + step, 70 + 1));
    backend->PressKey(VK_ESCAPE, "\x1b");
    ws->ProcessPending();
    EXPECT_EQ(ws->GetWindowRect(h), start) << "Escape puts the window back";
    // Once the move has ended, pointer motion no longer moves the window.
    backend->MoveMouse(Point{500, 500});
    ws->ProcessPending();
    EXPECT_EQ(ws->GetWindowRect(h), start) << "the move has ended";

    startMove();
    backend->PressKey(VK_LEFT, "");
    backend->PressKey(VK_UP, "");
    backend->PressKey(VK_RETURN, "\r");
    backend->MoveMouse(Point{600, 600});
    ws->ProcessPending();
    // Left and up each move one KeyStep, Return ends the move there, and the pointer motion after
    // Return changes nothing.
    EXPECT_EQ(ws->GetWindowRect(h), start.Offset(-step, -step)) << "Return keeps the new place";
    // Neither move delivered any of its keys to the focused window, not even Escape or Return.
    EXPECT_TRUE(keysSeen.empty()) << "the window heard keys that belonged to the move";

    backend->PressKey(VK_RIGHT, "");
    ws->ProcessPending();
    EXPECT_FALSE(keysSeen.empty()) << "after the move the keys go to the window again";
}

TEST_F(Fixture, CloseButtonClosesOnlyWhenReleasedOverIt) {
    std::vector<std::string> log;
    // The log receives "form:16" when WM_CLOSE, which is 16, arrives.
    WindowHandle h = TopLevel(Rect::FromSize(0, 0, 300, 200), WS_CAPTION | WS_SYSMENU,
                              Recorder(log, "form", WM_CLOSE));
    ws->ShowWindow(h, true);
    ws->ProcessPending();
    // The window sits at (0,0), so the close button's frame coordinates are also screen
    // coordinates.
    FrameLayout f = ComputeFrameLayout(ws->GetStyle(h), 0, Size{300, 200}, ws->Metrics());
    Point close{f.CloseButton.Left + 3, f.CloseButton.Top + 3};
    backend->MoveMouse(close);
    backend->PressButton(ButtonLeft);
    // Pressing on the close button and releasing elsewhere must neither send WM_CLOSE nor destroy
    // the window.
    backend->MoveMouse(Point{150, 100});
    backend->ReleaseButton(ButtonLeft);
    ws->ProcessPending();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(ws->IsWindow(h));
    backend->Click(close);
    ws->ProcessPending();
    EXPECT_EQ(log, (std::vector<std::string>{"form:16"}));
    EXPECT_FALSE(ws->IsWindow(h));
}

// A second click makes a double click within the double-click distance on each axis, that
// distance included, and within the double-click time.
TEST_F(Fixture, DoubleClickDistanceAndTimeBoundaries) {
    struct Case {
        int Dx, Dy;
        unsigned Ms;
        bool Double;
    };
    const int d = SystemMetrics{}.DoubleClickDistance;
    const unsigned t = unsigned(SystemMetrics{}.DoubleClickMs);
    // Offsets of exactly d on either axis, or on both axes negatively, still make a double click,
    // and d+1 does not. A gap of exactly t ms counts, and t+1 does not.
    const Case cases[] = {{d, 0, 10, true},      {0, d, 10, true},       {-d, -d, 10, true},
                          {d + 1, 0, 10, false}, {0, -d - 1, 10, false}, {0, 0, t, true},
                          {0, 0, t + 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Dx << "," << c.Dy << " after " << c.Ms << " ms");
        WindowHandle top = TopLevel(Rect::FromSize(0, 0, 100, 100), WS_POPUP | WS_VISIBLE);
        int doubles = 0;
        ws->SetWindowProc(top,
                          MakeWndProc([&](WindowHandle w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                              if (m == WM_LBUTTONDBLCLK) ++doubles;
                              return WindowSystem::Current().DefWindowProc(w, m, wp, lp);
                          }));
        ws->ProcessPending();
        backend->Click(Point{50, 50});
        ws->ProcessPending();
        clock->Advance(c.Ms);
        backend->Click(Point{50 + c.Dx, 50 + c.Dy});
        ws->ProcessPending();
        EXPECT_EQ(doubles, c.Double ? 1 : 0);
        ws->DestroyWindow(top);
        // The long gap stops the first click of the next case from pairing with this case's second
        // click.
        clock->Advance(2000);  // no double click across cases
        ws->ProcessPending();
    }
}

// The grandchild's client origin is (20,20) plus (10,10), which is (30,30) on the screen, so a
// click at (35,36) arrives at (5,6). Messages 513, 514 and 515 are down, up and double click: the
// second click 100 ms later becomes 515, and the third click after 1000 ms is a plain press again.
TEST_F(Fixture, MouseGoesToTheDeepestChildWithClientCoordinatesAndDoubleClicks) {
    std::vector<std::string> log;
    WindowHandle top = TopLevel(Rect::FromSize(0, 0, 200, 200), WS_POPUP | WS_VISIBLE);
    WindowHandle panel = Child(top, Rect::FromSize(20, 20, 100, 100), RGB(1, 1, 1));
    WndProcRef rec = MakeWndProc([&](WindowHandle w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK || m == WM_LBUTTONUP)
            log.push_back(std::to_string(m) + "@" + std::to_string(GetXLParam(lp)) + "," +
                          std::to_string(GetYLParam(lp)));
        return WindowSystem::Current().DefWindowProc(w, m, wp, lp);
    });
    Child(panel, Rect::FromSize(10, 10, 30, 30), RGB(2, 2, 2), rec);
    ws->ProcessPending();
    backend->Click(Point{35, 36});
    clock->Advance(100);
    backend->Click(Point{35, 36});
    clock->Advance(1000);
    backend->Click(Point{35, 36});
    ws->ProcessPending();
    EXPECT_EQ(log, (std::vector<std::string>{"513@5,6", "514@5,6", "515@5,6", "514@5,6", "513@5,6",
                                             "514@5,6"}));
}

// The child covers (0,0) to (50,50). Two moves inside reach it, and the move to (150,150) is
// outside it, so it gets exactly one leave report even though it asks for leave tracking on every
// move.
TEST_F(Fixture, CaptureKeepsTheMouseAndLeaveIsReportedOnce) {
    int leaves = 0, moves = 0;
    WindowHandle top = TopLevel(Rect::FromSize(0, 0, 200, 200), WS_POPUP | WS_VISIBLE);
    WindowHandle c =
        Child(top, Rect::FromSize(0, 0, 50, 50), RGB(1, 1, 1),
              MakeWndProc([&](WindowHandle w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                  if (m == WM_MOUSELEAVE) ++leaves;
                  if (m == WM_MOUSEMOVE) {
                      ++moves;
                      ws->TrackMouseLeave(w);
                  }
                  return WindowSystem::Current().DefWindowProc(w, m, wp, lp);
              }));
    ws->ProcessPending();
    backend->MoveMouse(Point{10, 10});
    backend->MoveMouse(Point{20, 10});
    backend->MoveMouse(Point{150, 150});
    ws->ProcessPending();
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(leaves, 1);
    // With capture set, a move far outside the child is still delivered to it. ReleaseCapture
    // afterwards clears the capture set here.
    ws->SetCapture(c);
    backend->MoveMouse(Point{160, 160});
    ws->ProcessPending();
    EXPECT_EQ(moves, 3);
    ws->ReleaseCapture();
}

}  // namespace

// A layered window marked click-through lets the pointer reach the window under it, at any
// opacity; made solid again it takes the clicks itself. Its opacity can change after it was made
// and the screen shows the change at once.
TEST_F(Fixture, ClickThroughLayeredWindowPassesClicksOnAndFadesOnTheScreen) {
    std::vector<std::string> log;
    WindowHandle under = TopLevel(Rect::FromSize(0, 0, 200, 200), WS_POPUP | WS_VISIBLE,
                                  Recorder(log, "under", WM_LBUTTONDOWN));
    ws->SetBackground(under, RGB(0, 0, 255));
    ws->InvalidateRect(under, nullptr, true);
    CreateParams p;
    p.ClassName = "Fade";
    p.Style = WS_POPUP | WS_VISIBLE;
    // The layered and transparent styles together make the window click-through.
    p.ExStyle = WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW;
    p.Bounds = Rect::FromSize(50, 50, 40, 40);
    p.Background = RGB(255, 0, 0);
    p.Proc = Recorder(log, "over", WM_LBUTTONDOWN);
    WindowHandle over = ws->CreateWindow(p);
    ws->ProcessPending();

    // The click lands inside the layered window's rectangle (50,50 to 90,90), yet it reaches the
    // window below, and WindowFromPoint skips the layered window as well.
    backend->Click(Point{60, 60});
    ws->ProcessPending();
    EXPECT_EQ(log, (std::vector<std::string>{"under:513"}));
    EXPECT_EQ(ws->WindowFromPoint(Point{60, 60}), under);
    // The low 24 bits hold the colour. Before any alpha is set the red window covers the blue one
    // completely.
    EXPECT_EQ(ScreenPixel(60, 60) & 0xFFFFFF, 0xFF0000u);  // opaque: only the window shows

    struct Step {
        std::uint8_t Alpha;
        int Red, Blue;
    };
    // The shown red is about alpha and the blue about 255 minus alpha. Alpha 128 gives red 128 and
    // blue 127, each within 1, and alpha 0 leaves only the blue window visible.
    for (const Step& s : {Step{128, 128, 127}, Step{25, 25, 230}, Step{0, 0, 255}}) {
        ws->SetLayeredAlpha(over, s.Alpha);
        const Pixel shown = ScreenPixel(60, 60);
        EXPECT_NEAR(int((shown >> 16) & 0xFF), s.Red, 1) << int(s.Alpha);
        EXPECT_NEAR(int(shown & 0xFF), s.Blue, 1) << int(s.Alpha);
    }

    ws->SetLayeredAlpha(over, 255);
    // Back at full opacity and without WS_EX_TRANSPARENT, the layered window takes the next click
    // and is found by WindowFromPoint.
    ws->SetExStyle(over, ws->GetExStyle(over) & ~WS_EX_TRANSPARENT);
    backend->Click(Point{61, 61});
    ws->ProcessPending();
    EXPECT_EQ(log, (std::vector<std::string>{"under:513", "over:513"}));
    EXPECT_EQ(ws->WindowFromPoint(Point{60, 60}), over);
}
