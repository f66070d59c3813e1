// Minimised and restored top-level windows: the state, the messages that announce it, what the
// screen and the mouse see, and the ways back.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/FrameLayout.h"
#include "platform/support/WindowSystemFixture.h"

using namespace platform;

namespace {

// Desktop is the colour ExpectMinimized expects at the client point once the minimised window is
// off the screen.
constexpr Pixel White = 0xFFFFFFFFu;
constexpr Pixel Desktop = 0xFF000000u;
constexpr Pixel Red = 0xFFFF0000u;

// The fixture builds a captioned top-level form with a minimise box and a white child edit that
// holds the focus. Its procedure records every WM_SIZE as a kind plus the client width and height.
struct MinimizedState : platform::testsupport::WindowSystemFixture {
    struct SizeMessage {
        WPARAM Kind;
        int Width;
        int Height;
        bool operator==(const SizeMessage&) const = default;
    };
    // This is cleared at the end of SetUp and before each step, so it holds only the size messages
    // caused by the step under test.
    std::vector<SizeMessage> sizes;
    WindowHandle form = NullWindow;
    WindowHandle edit = NullWindow;

    void SetUp() override {
        WindowSystemFixture::SetUp();
        auto proc = MakeWndProc([this](WindowHandle h, UINT m, WPARAM wp, LPARAM lp) {
            // WM_SIZE carries the client width in the low word of lp and the height in the high
            // word.
            if (m == WM_SIZE) sizes.push_back({wp, LoWord(lp), HiWord(lp)});
            return WindowSystem::Current().DefWindowProc(h, m, wp, lp);
        });
        form = TopLevel(Rect::FromSize(100, 100, 200, 150),
                        WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, proc);
        ws->SetBackground(form, RGB(255, 255, 255));
        edit = Child(form, Rect::FromSize(10, 10, 50, 20), RGB(255, 255, 255));
        // The form is shown, focused and painted before sizes is cleared, so the sizing caused by
        // creating and showing it never counts.
        ws->ShowWindow(form, true);
        ws->SetFocus(edit);
        ws->PaintAll();
        sizes.clear();
    }

    // This is a fixed point of the form's client area, in screen coordinates. It is used to probe
    // both the screen pixel and what the mouse would hit.
    Point ClientPoint() const { return ws->ClientToScreen(form, Point{100, 80}); }
    Pixel ClientPixel() { return ScreenPixel(ClientPoint().X, ClientPoint().Y); }
    // The expected size message is built from the current client rect, so it matches whatever
    // client size the frame metrics produce.
    SizeMessage Sized(WPARAM kind) const {
        Rect c = ws->GetClientRect(form);
        return {kind, c.Width(), c.Height()};
    }

    // A minimised form keeps its style bit, its visibility and its window rect. It is gone from
    // the screen and from the mouse, it loses activation and focus, and it has sent exactly one
    // SIZE_MINIMIZED.
    void ExpectMinimized() {
        EXPECT_TRUE(ws->IsMinimized(form));
        EXPECT_TRUE(ws->GetStyle(form) & WS_MINIMIZE);
        EXPECT_TRUE(ws->IsVisible(form)) << "a minimised window is still a shown window";
        EXPECT_EQ(ws->GetWindowRect(form), Rect::FromSize(100, 100, 200, 150));
        EXPECT_EQ(ClientPixel(), Desktop) << "the screen still shows the window";
        EXPECT_EQ(ws->WindowFromPoint(ClientPoint()), NullWindow);
        EXPECT_EQ(ws->GetActiveWindow(), NullWindow);
        EXPECT_EQ(ws->GetFocus(), NullWindow);
        EXPECT_EQ(sizes, std::vector<SizeMessage>{Sized(SIZE_MINIMIZED)});
    }
};

TEST_F(MinimizedState, EveryWayBackShowsActivatesAndPaintsTheWindowAgain) {
    struct Way {
        const char* Name;
        std::function<void(MinimizedState&)> Restore;
    };
    const Way ways[] = {
        {"SC_RESTORE",
         [](MinimizedState& t) { t.ws->SendMessage(t.form, WM_SYSCOMMAND, SC_RESTORE, 0); }},
        {"ShowWindow", [](MinimizedState& t) { t.ws->ShowWindow(t.form, true); }},
        {"Restore", [](MinimizedState& t) { t.ws->Restore(t.form); }},
        {"the user", [](MinimizedState& t) { t.backend->RestoreByUser(t.ws->SurfaceOf(t.form)); }},
    };
    // Each pass starts again from a white, repainted form with no recorded sizes, because the
    // previous pass left the background red.
    for (const Way& way : ways) {
        SCOPED_TRACE(way.Name);
        ws->SetBackground(form, RGB(255, 255, 255));
        ws->RedrawAll(form);
        ws->ProcessPending();
        sizes.clear();

        // The window is minimised through the system command, as the frame's button does, before
        // each way back is tried.
        ws->SendMessage(form, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        ws->ProcessPending();
        ExpectMinimized();

        // What changes while it is away shows when it comes back: it paints again.
        ws->SetBackground(form, RGB(255, 0, 0));
        // Sizes are cleared again so that only the restore's own WM_SIZE is compared.
        sizes.clear();
        way.Restore(*this);
        ws->ProcessPending();
        EXPECT_FALSE(ws->IsMinimized(form));
        EXPECT_EQ(sizes, std::vector<SizeMessage>{Sized(SIZE_RESTORED)});
        // Red proves the form painted afresh after the restore, rather than bringing back the
        // white it showed before.
        EXPECT_EQ(ClientPixel(), Red);
        EXPECT_EQ(ws->GetActiveWindow(), form);
        EXPECT_EQ(ws->WindowFromPoint(ClientPoint()), form);
    }
}

TEST_F(MinimizedState, ThePlainFrameButtonAndTheDesktopMinimiseToo) {
    Rect bounds = ws->GetWindowRect(form);
    // The minimise button's place comes from the same layout the frame uses, so a click 3 pixels
    // inside its top-left corner lands on it whatever the metrics are.
    FrameLayout f = ComputeFrameLayout(ws->GetStyle(form), ws->GetExStyle(form),
                                       Size{bounds.Width(), bounds.Height()}, ws->Metrics());
    backend->Click(
        Point{bounds.Left + f.MinimizeButton.Left + 3, bounds.Top + f.MinimizeButton.Top + 3});
    ws->ProcessPending();
    ExpectMinimized();

    ws->Restore(form);
    ws->ProcessPending();
    // The edit is focused again so the second ExpectMinimized proves that a user minimise clears
    // the focus, rather than finding it already empty.
    ws->SetFocus(edit);
    sizes.clear();
    // The backend minimises the surface as the desktop would, and the window system must follow
    // with the same state and messages.
    backend->MinimizeByUser(ws->SurfaceOf(form));
    ws->ProcessPending();
    ExpectMinimized();
}

TEST_F(MinimizedState, RepeatedCallsChildrenStyleBitsAndHidingChangeNothingTheyShouldNot) {
    // Minimising a child is ignored, and setting WS_MINIMIZE by hand does not minimise the form.
    // Restoring a form that is not minimised therefore sends no WM_SIZE.
    ws->Minimize(edit);
    ws->SetStyle(form, ws->GetStyle(form) | WS_MINIMIZE);
    ws->Restore(form);
    EXPECT_FALSE(ws->IsMinimized(edit));
    EXPECT_FALSE(ws->IsMinimized(form)) << "the style bit alone minimised the window";
    EXPECT_TRUE(sizes.empty());

    // A second Minimize sends no second WM_SIZE. Clearing the style bit by hand then leaves the
    // form minimised, so the state is kept apart from the style bits.
    ws->Minimize(form);
    ws->Minimize(form);
    ws->SetStyle(form, ws->GetStyle(form) & ~WS_MINIMIZE);
    EXPECT_TRUE(ws->IsMinimized(form));
    EXPECT_EQ(sizes.size(), 1u) << "a second minimise announced itself again";

    // Hidden, it is no longer minimised: shown again, it is a normal window.
    ws->ShowWindow(form, false);
    EXPECT_FALSE(ws->IsMinimized(form));
    ws->ShowWindow(form, true);
    ws->ProcessPending();
    // White is the background from SetUp, so the form shown again paints as an ordinary window.
    EXPECT_EQ(ClientPixel(), White);
    // The backend's surface has also left its minimised state.
    EXPECT_FALSE(backend->Info(ws->SurfaceOf(form))->Minimized);
}

TEST_F(MinimizedState, AHiddenWindowMinimisedAppearsOnlyWhenRestored) {
    ws->ShowWindow(form, false);
    sizes.clear();
    // Minimising a hidden form makes it shown but minimised: ExpectMinimized's visibility check
    // passes, and only the restore puts it on the screen.
    ws->Minimize(form);
    ws->ProcessPending();
    ExpectMinimized();
    ws->Restore(form);
    ws->ProcessPending();
    EXPECT_EQ(ClientPixel(), White);
}

}  // namespace
