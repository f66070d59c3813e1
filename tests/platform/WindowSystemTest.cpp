// The window system's own behaviour, on the headless backend with a hand-driven clock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/FrameLayout.h"
#include "platform/support/WindowSystemFixture.h"

using namespace platform;

namespace {

using Fixture = platform::testsupport::WindowSystemFixture;

// Two layers subclass the window in turn. Each saves the procedure it replaced and forwards to it,
// so a message runs newest first: B, then A, then the original.
TEST_F(Fixture, SubclassChainCallsNewestFirstAndRestoresInReverse) {
    std::vector<std::string> log;
    WindowHandle h = TopLevel(Rect::FromSize(10, 10, 100, 80));
    auto original = ws->GetWindowProc(h);
    // Each layer captures its own saved slot by reference, so it can be built before SetWindowProc
    // fills that slot.
    auto makeLayer = [&](std::string name, WndProcRef& saved) {
        return MakeWndProc([&, name](WindowHandle w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_USER) log.push_back(name);
            return WindowSystem::CallWindowProc(saved, w, m, wp, lp);
        });
    };
    WndProcRef savedA, savedB;
    WndProcRef a = makeLayer("A", savedA);
    WndProcRef b = makeLayer("B", savedB);
    savedA = ws->SetWindowProc(h, a);
    savedB = ws->SetWindowProc(h, b);
    ws->SendMessage(h, WM_USER);
    EXPECT_EQ(log, (std::vector<std::string>{"B", "A"}));

    // A subclass only restores while the window still runs its procedure.
    EXPECT_NE(ws->GetWindowProc(h), a);
    // SetWindowProc returns the procedure it replaced. Undoing in reverse therefore returns the
    // layer being removed each time, first B and then A, ending at the original.
    EXPECT_EQ(ws->SetWindowProc(h, savedB), b);
    EXPECT_EQ(ws->GetWindowProc(h), a);
    EXPECT_EQ(ws->SetWindowProc(h, savedA), a);
    EXPECT_EQ(ws->GetWindowProc(h), original);
    log.clear();
    ws->SendMessage(h, WM_USER);
    // With both layers removed, WM_USER reaches only the original procedure, which logs nothing.
    EXPECT_TRUE(log.empty());
}

// The procedure replaces itself while it handles WM_USER. Its state must survive until that call
// returns.
TEST_F(Fixture, ProcedureReplacedDuringItsOwnCallStaysAliveUntilItReturns) {
    WindowHandle h = TopLevel(Rect::FromSize(0, 0, 50, 50));
    int calls = 0;
    WndProcRef self;
    self = MakeWndProc([&](WindowHandle w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_USER) {
            ws->SetWindowProc(w, MakeWndProc([&](WindowHandle w2, UINT m2, WPARAM a, LPARAM b) {
                                  return WindowSystem::Current().DefWindowProc(w2, m2, a, b);
                              }));
            ++calls;  // the replaced procedure's captures are still valid here
            return 7;
        }
        return WindowSystem::Current().DefWindowProc(w, m, wp, lp);
    });
    ws->SetWindowProc(h, self);
    // After the reset, only the window system still holds the procedure, so replacing it mid-call
    // must not destroy the running closure.
    self.reset();
    // The first send returns the old procedure's 7. The second reaches the replacement, whose
    // default handling returns 0 here.
    EXPECT_EQ(ws->SendMessage(h, WM_USER), 7);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ws->SendMessage(h, WM_USER), 0);
}

TEST_F(Fixture, SendRunsAtOnceWhilePostWaitsForTheLoopInOrder) {
    std::vector<std::string> log;
    WindowHandle h = TopLevel(Rect::FromSize(0, 0, 50, 50));
    ws->SetWindowProc(h, MakeWndProc([&](WindowHandle w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                          if (m >= WM_USER) {
                              log.push_back(std::to_string(m - WM_USER));
                              // A message posted while message 1 is handled goes into the queue
                              // behind the already queued message 2.
                              if (m == WM_USER + 1)
                                  ws->PostMessage(w, WM_USER + 9);  // goes behind what is queued
                          }
                          return WindowSystem::Current().DefWindowProc(w, m, wp, lp);
                      }));
    ws->PostMessage(h, WM_USER + 1);
    ws->PostMessage(h, WM_USER + 2);
    // A sent message runs at once, before both posted ones.
    ws->SendMessage(h, WM_USER + 3);
    EXPECT_EQ(log, (std::vector<std::string>{"3"}));
    // Pending work is processed twice so that message 9, posted during the first pass, is handled
    // whichever pass picks it up.
    ws->ProcessPending();
    ws->ProcessPending();
    EXPECT_EQ(log, (std::vector<std::string>{"3", "1", "2", "9"}));
}

TEST_F(Fixture, PostMessageFromAnotherThreadWakesTheLoop) {
    WindowHandle h = TopLevel(Rect::FromSize(0, 0, 50, 50));
    bool got = false;
    ws->SetWindowProc(h, MakeWndProc([&](WindowHandle w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                          if (m == WM_USER) got = true;
                          return WindowSystem::Current().DefWindowProc(w, m, wp, lp);
                      }));
    std::thread poster([&] { ws->PostMessage(h, WM_USER); });
    // Up to 100 pump turns give the cross-thread post time to arrive and wake the loop.
    for (int i = 0; i < 100 && !got; ++i) ws->PumpOnce(100);
    poster.join();
    EXPECT_TRUE(got);
}

// Timer 1 ticks every 1000 ms. Timer 2 fires at 1500 ms and runs a modal loop, which advances the
// clock 1000 ms per check until five ticks of timer 1 have landed inside it.
TEST_F(Fixture, TimersKeepTickingInsideANestedModalLoop) {
    WindowHandle h = TopLevel(Rect::FromSize(0, 0, 50, 50));
    int outerTicks = 0, modalTicks = 0;
    bool inModal = false;
    ws->SetWindowProc(h, MakeWndProc([&](WindowHandle w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                          // Each tick of timer 1 is counted for the loop it arrived in.
                          if (m == WM_TIMER && wp == 1) ++(inModal ? modalTicks : outerTicks);
                          if (m == WM_TIMER && wp == 2) {
                              // Timer 2 is killed first so it cannot fire again and enter a second
                              // modal loop.
                              ws->KillTimer(w, 2);
                              inModal = true;
                              // A message box's loop: ends when the fifth tick of timer 1 arrives inside it.
                              ws->RunModalLoop([&] {
                                  // The predicate moves the clock itself, because nothing else
                                  // advances the manual clock while the modal loop runs.
                                  if (modalTicks < 5) clock->Advance(1000);
                                  return modalTicks >= 5;
                              });
                              inModal = false;
                          }
                          return WindowSystem::Current().DefWindowProc(w, m, wp, lp);
                      }));
    ws->SetTimer(h, 1, 1000);
    ws->SetTimer(h, 2, 1500);
    // At 1000 ms only timer 1 is due, which gives one outer tick.
    clock->Advance(1000);
    ws->ProcessPending();
    EXPECT_EQ(outerTicks, 1);
    clock->Advance(500);
    ws->ProcessPending();  // timer 2 fires and runs the modal loop to its end
    EXPECT_EQ(modalTicks, 5);
    // Once the modal loop has ended, one more second must give exactly one more outer tick.
    clock->Advance(1000);
    ws->ProcessPending();
    EXPECT_EQ(outerTicks, 2);
}

TEST_F(Fixture, KilledTimerNeverFiresAndLongBlockGivesOneTick) {
    WindowHandle h = TopLevel(Rect::FromSize(0, 0, 50, 50));
    int ticks = 0;
    ws->SetWindowProc(h, MakeWndProc([&](WindowHandle w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                          if (m == WM_TIMER) ++ticks;
                          return WindowSystem::Current().DefWindowProc(w, m, wp, lp);
                      }));
    ws->SetTimer(h, 5, 1000);
    // 10000 ms covers ten periods, but the late timer ticks only once.
    clock->Advance(10000);
    ws->ProcessPending();
    EXPECT_EQ(ticks, 1);
    ws->KillTimer(h, 5);
    // After the kill, another 5000 ms produces no tick.
    clock->Advance(5000);
    ws->ProcessPending();
    EXPECT_EQ(ticks, 1);
}

TEST_F(Fixture, OverlappingChildrenPaintParentFirstAndUpperSiblingWins) {
    std::vector<std::string> log;
    WindowHandle top = TopLevel(Rect::FromSize(100, 100, 200, 150), WS_POPUP);
    ws->SetBackground(top, RGB(0, 0, 255));
    // Recorder logs the child's name with the message number, so the log shows the paint order.
    WindowHandle lower = Child(top, Rect::FromSize(10, 10, 60, 40), RGB(255, 0, 0),
                               Recorder(log, "lower", WM_PAINT));
    WindowHandle upper = Child(top, Rect::FromSize(40, 20, 60, 40), RGB(0, 255, 0),
                               Recorder(log, "upper", WM_PAINT));
    ws->ShowWindow(top, true);
    ws->PaintAll();
    // The lower child, created first, paints before the upper one that lies above it.
    EXPECT_EQ(log, (std::vector<std::string>{"lower:15", "upper:15"}));
    EXPECT_EQ(ScreenPixel(100 + 5, 100 + 5), 0xFF0000FFu);    // parent
    EXPECT_EQ(ScreenPixel(100 + 15, 100 + 15), 0xFFFF0000u);  // lower only
    EXPECT_EQ(ScreenPixel(100 + 50, 100 + 30), 0xFF00FF00u);  // overlap: upper on top

    // Repainting the lower one alone must not paint over the upper one.
    log.clear();
    // Invalidating only the lower child repaints only that child. Its painting is clipped by the
    // sibling above, so the overlap stays green.
    ws->InvalidateRect(lower, nullptr, true);
    ws->PaintAll();
    EXPECT_EQ(log, (std::vector<std::string>{"lower:15"}));
    EXPECT_EQ(ScreenPixel(100 + 50, 100 + 30), 0xFF00FF00u);

    // Hiding the upper one exposes what lies beneath it.
    ws->ShowWindow(upper, false);
    ws->PaintAll();
    EXPECT_EQ(ScreenPixel(100 + 50, 100 + 30), 0xFFFF0000u);
    // (90, 50) lies inside the now hidden upper child only, so the parent's blue shows there.
    EXPECT_EQ(ScreenPixel(100 + 90, 100 + 50), 0xFF0000FFu);
}

TEST_F(Fixture, GetDCIsClippedToTheVisiblePartOfTheWindow) {
    WindowHandle top = TopLevel(Rect::FromSize(0, 0, 100, 100), WS_POPUP | WS_VISIBLE);
    WindowHandle a = Child(top, Rect::FromSize(0, 0, 50, 50), RGB(0, 0, 0));
    // The second child, at (25, 25), covers a's lower-right quarter and sits above it.
    Child(top, Rect::FromSize(25, 25, 50, 50), RGB(0, 0, 0));
    ws->PaintAll();
    {
        Canvas dc = ws->GetDC(a);
        // The fill reaches far beyond a's bounds. The device context must clip it to the part of a
        // that is not covered.
        dc.FillRect(Rect{-10, -10, 200, 200}, RGB(255, 255, 255));
    }
    ws->PaintAll();
    EXPECT_EQ(ScreenPixel(10, 10), 0xFFFFFFFFu);
    // (30, 30) is inside a but under the sibling, which keeps its black.
    EXPECT_EQ(ScreenPixel(30, 30), 0xFF000000u);  // covered by the sibling above
    // x = 60 is past a's right edge at 50.
    EXPECT_EQ(ScreenPixel(60, 10), 0xFFF0F0F0u);  // outside the window: the form's face
}

TEST_F(Fixture, NonClientHitTestingFollowsTheFrameLayout) {
    WindowHandle h = TopLevel(Rect::FromSize(100, 50, 300, 200));
    ws->ShowWindow(h, true);
    // Layout for the same style and the 300x200 size gives each frame part in window coordinates.
    // Each case probes a few pixels inside one part.
    FrameLayout f = ComputeFrameLayout(ws->GetStyle(h), 0, Size{300, 200}, ws->Metrics());
    struct Case {
        Point local;
        int hit;
    } cases[] = {
        {{f.Client.Left + 5, f.Client.Top + 5}, HTCLIENT},
        {{150, f.Caption.Top + 5}, HTCAPTION},
        {{f.CloseButton.Left + 2, f.CloseButton.Top + 2}, HTCLOSE},
        {{f.MinimizeButton.Left + 2, f.MinimizeButton.Top + 2}, HTMINBUTTON},
        {{f.MaximizeButton.Left + 2, f.MaximizeButton.Top + 2}, HTMAXBUTTON},
        {{f.Icon.Left + 1, f.Icon.Top + 1}, HTSYSMENU},
        {{0, 100}, HTBORDER},
        {{-1, 100}, HTNOWHERE},
    };
    for (const Case& c : cases) {
        LRESULT hit =
            ws->SendMessage(h, WM_NCHITTEST, 0, MakeLParam(100 + c.local.X, 50 + c.local.Y));
        EXPECT_EQ(hit, c.hit) << c.local.X << "," << c.local.Y;
    }
    // The frame takes 6 pixels across the width, and 6 plus the caption height down the height.
    EXPECT_EQ(ws->GetClientRect(h), Rect(0, 0, 300 - 6, 200 - 6 - ws->Metrics().CaptionHeight));
}

// After a long block the late tick comes at once and the next one a whole period after it:
// the missed ticks are not made up, and the rhythm starts again from the late one.
TEST_F(Fixture, AfterALongBlockTheNextTickIsAPeriodAfterTheLateOne) {
    WindowHandle h = TopLevel(Rect::FromSize(0, 0, 50, 50));
    int ticks = 0;
    // The timer calls its own procedure, so ticks are counted there rather than through WM_TIMER.
    ws->SetTimer(h, 7, 100, [&](WindowHandle, std::uintptr_t) { ++ticks; });
    // 1050 ms is ten and a half periods. That gives one tick, and the next is due 100 ms after
    // this late one, so 99 ms more adds nothing and the 100th adds the second tick.
    clock->Advance(1050);
    ws->ProcessPending();
    EXPECT_EQ(ticks, 1);
    clock->Advance(99);
    ws->ProcessPending();
    EXPECT_EQ(ticks, 1) << "a tick before its period was over";
    clock->Advance(1);
    ws->ProcessPending();
    EXPECT_EQ(ticks, 2);
}

TEST_F(Fixture, HooksSeeCreationActivationAndDestruction) {
    std::vector<std::string> log;
    // The hook logs each code it receives. Creating, showing and destroying each add one code, in
    // that order.
    ws->SetCbtHook([&](int code, WindowHandle) { log.push_back(std::to_string(code)); });
    WindowHandle h = TopLevel(Rect::FromSize(0, 0, 100, 100));
    ws->ShowWindow(h, true);
    ws->DestroyWindow(h);
    EXPECT_EQ(log, (std::vector<std::string>{"3", "5", "4"}));
}

TEST_F(Fixture, WindowRegionClipsPaintingAndMouse) {
    WindowHandle top = TopLevel(Rect::FromSize(0, 0, 100, 100), WS_POPUP);
    ws->SetBackground(top, RGB(255, 255, 255));
    // Two crossing rectangles leave each 10x10 corner of the 100x100 window outside the shape.
    Region shape(Rect{10, 0, 90, 100});
    shape.Union(Rect{0, 10, 100, 90});
    ws->SetWindowRegion(top, shape);
    ws->ShowWindow(top, true);
    ws->PaintAll();
    // (0, 0) lies in a cut corner, so the desktop shows there. The mouse at (2, 2) finds no window
    // either.
    EXPECT_EQ(ScreenPixel(0, 0), 0xFF000000u);  // the cut corner shows the desktop
    // (5, 50) lies in the horizontal bar of the shape.
    EXPECT_EQ(ScreenPixel(5, 50), 0xFFFFFFFFu);
    EXPECT_EQ(ws->WindowFromPoint(Point{2, 2}), NullWindow);
    EXPECT_EQ(ws->WindowFromPoint(Point{50, 2}), top);
}

}  // namespace

namespace {}  // namespace

namespace {

// A native child gets a surface of its own. The parent keeps its frame and its client painted
// outside the child. The child's pixels live on its own surface, placed at the parent's client
// origin, and the screen shows them there.
TEST_F(Fixture, NativeChildCutsOnlyItsOwnPlaceOutOfItsParent) {
    WindowHandle top = TopLevel(Rect::FromSize(0, 0, 200, 150));
    ws->SetBackground(top, RGB(255, 0, 0));
    CreateParams p;
    p.ClassName = "Video";
    p.Style = WS_CHILD | WS_VISIBLE;
    p.Bounds = Rect::FromSize(0, 0, 60, 40);
    p.Parent = top;
    p.Native = true;
    p.Background = RGB(0, 0, 255);
    WindowHandle video = ws->CreateWindow(p);
    ws->ShowWindow(top, true);
    ws->PaintAll();
    Rect client = ws->GetClientArea(top);
    const Bitmap32& topPixels = *ws->SurfacePixels(top);
    // The frame at the window's own top-left is painted, not cut away by the child.
    EXPECT_NE(topPixels.GetPixel(1, 1), 0xFF000000u);
    // 70 pixels right of the client's left edge is past the 60-pixel-wide child, so the parent's
    // red shows there.
    EXPECT_EQ(topPixels.GetPixel(client.Left + 70, client.Top + 5), 0xFFFF0000u);
    // The child's own surface holds its pixels, placed inside the client area.
    EXPECT_EQ(ws->SurfacePixels(video)->GetPixel(5, 5), 0xFF0000FFu);
    // The child's bounds start at (0, 0) relative to the client area, so its surface begins at the
    // client area's top-left corner.
    EXPECT_EQ(backend->Info(ws->SurfaceOf(video))->Bounds,
              Rect::FromSize(client.Left, client.Top, 60, 40));
    EXPECT_EQ(ScreenPixel(client.Left + 5, client.Top + 5), 0xFF0000FFu);
    // A native child has a non-zero native handle.
    EXPECT_NE(ws->NativeHandle(video), 0u);
}

}  // namespace
