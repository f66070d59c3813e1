/*
 * Follows the pointer after a press on a window's caption: either a drag that moves the window
 * with the pointer or the arrow keys, or a pressed caption button that sends a system command only
 * if released over it. StartDrag and StartButton record the window and hit code in the shared
 * fields and grab the pointer; Continue and ContinueKey then route each event by hit_. Every
 * ending goes through Stop, which clears window_ so that IsTracking turns false.
 */
#include "platform/CaptionTracker.h"

#include "platform/WindowSystem.h"

namespace platform {

void CaptionTracker::Grab(WindowHandle h, bool grab) {
    // The grab is taken on the surface of h's top-level window.
    backend_.GrabPointer(ws_.SurfaceOf(ws_.GetTopLevel(h)), grab);
}

void CaptionTracker::Stop() {
    window_ = NullWindow;
    hit_ = HTNOWHERE;
    grabOffset_ = Point{};
    pressed_ = false;
}

void CaptionTracker::StartDrag(WindowHandle h, Point grabOffset) {
    window_ = h;
    hit_ = HTCAPTION;
    grabOffset_ = grabOffset;
    // Kept for Escape, which moves the window back here.
    startBounds_ = ws_.GetWindowRectLocal(h);
    pressed_ = false;
    Grab(h, true);
    ws_.SendMessage(h, WM_ENTERSIZEMOVE, 0, 0);
}

void CaptionTracker::StartButton(WindowHandle h, int hit) {
    window_ = h;
    hit_ = hit;
    grabOffset_ = Point{};
    pressed_ = true;
    Grab(h, true);
    ws_.InvalidateNonClient(h);
    ws_.UpdateWindow(h);
}

void CaptionTracker::Forget(WindowHandle h) {
    if (window_ == h) Stop();
}

void CaptionTracker::Continue(const NativeEvent& e) {
    // The tracked window was destroyed, so tracking just ends.
    if (!ws_.IsWindow(window_)) {
        Stop();
        return;
    }
    bool released = e.Kind == NativeEventKind::ButtonUp && e.Button == ButtonLeft;
    if (hit_ == HTCAPTION)
        ContinueDrag(e, released);
    else
        ContinueButton(e, released);
}

void CaptionTracker::ContinueDrag(const NativeEvent& e, bool released) {
    WindowHandle h = window_;
    if (e.Kind == NativeEventKind::MouseMove) {
        Rect b = ws_.GetWindowRectLocal(h);
        // The size is kept and the top-left follows the pointer: a pointer at (500, 300) with
        // grabOffset_ (40, 10) puts it at (460, 290).
        ws_.MoveWindow(h,
                       Rect::FromSize(e.ScreenPosition.X - grabOffset_.X,
                                      e.ScreenPosition.Y - grabOffset_.Y, b.Width(), b.Height()));
    }
    if (released) EndDrag(false);
}

void CaptionTracker::EndDrag(bool cancelled) {
    WindowHandle h = window_;
    const Rect start = startBounds_;
    // Stop clears window_, so the handle and bounds are read first; WM_EXITSIZEMOVE is sent only
    // after tracking has ended.
    Stop();
    Grab(h, false);
    if (cancelled) ws_.MoveWindow(h, start);
    ws_.SendMessage(h, WM_EXITSIZEMOVE, 0, 0);
}

// With grabOffset_ (40, 10), Right moves the window 8 pixels and the offset becomes (32, 10).
void CaptionTracker::MoveBy(int dx, int dy) {
    const Rect b = ws_.GetWindowRectLocal(window_);
    ws_.MoveWindow(window_, b.Offset(dx, dy));
    // The pointer keeps its place on the screen: a later move of it carries the window on from
    // where the keys left it.
    grabOffset_ = Point{grabOffset_.X - dx, grabOffset_.Y - dy};
}

void CaptionTracker::ContinueKey(const NativeEvent& e) {
    if (!ws_.IsWindow(window_)) {
        Stop();
        return;
    }
    if (e.Kind != NativeEventKind::KeyDown) return;
    if (hit_ != HTCAPTION) {
        // A pressed caption button: Escape lets it go without acting; other keys wait.
        if (e.VirtualKey != VK_ESCAPE) return;
        WindowHandle h = window_;
        Stop();
        Grab(h, false);
        ws_.InvalidateNonClient(h);
        return;
    }
    const int step = (e.Modifiers & ModControl) != 0 ? 1 : KeyStep;
    switch (e.VirtualKey) {
        case VK_ESCAPE: EndDrag(true); break;
        case VK_RETURN: EndDrag(false); break;
        case VK_LEFT: MoveBy(-step, 0); break;
        case VK_RIGHT: MoveBy(step, 0); break;
        case VK_UP: MoveBy(0, -step); break;
        case VK_DOWN: MoveBy(0, step); break;
        default: break;
    }
}

void CaptionTracker::ContinueButton(const NativeEvent& e, bool released) {
    WindowHandle h = window_;
    Point screen = e.ScreenPosition;
    // Whether the pointer is over the pressed button is asked of the window afresh on every event,
    // the release included.
    bool over = int(ws_.SendMessage(h, WM_NCHITTEST, 0, MakeLParam(screen.X, screen.Y))) == hit_;
    if (e.Kind == NativeEventKind::MouseMove && over != pressed_) {
        pressed_ = over;
        ws_.InvalidateNonClient(h);
    }
    if (!released) return;
    // Stop resets hit_, so the code is read first.
    int hit = hit_;
    Stop();
    Grab(h, false);
    ws_.InvalidateNonClient(h);
    if (!over) return;
    // Any other code, HTMAXBUTTON included, maximizes.
    WPARAM cmd = hit == HTCLOSE ? SC_CLOSE : hit == HTMINBUTTON ? SC_MINIMIZE : SC_MAXIMIZE;
    ws_.SendMessage(h, WM_SYSCOMMAND, cmd, MakeLParam(screen.X, screen.Y));
}

}  // namespace platform
