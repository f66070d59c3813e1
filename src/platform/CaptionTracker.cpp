#include "platform/CaptionTracker.h"

#include "platform/WindowSystem.h"

namespace platform {

void CaptionTracker::Grab(WindowHandle h, bool grab) {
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
        ws_.MoveWindow(h,
                       Rect::FromSize(e.ScreenPosition.X - grabOffset_.X,
                                      e.ScreenPosition.Y - grabOffset_.Y, b.Width(), b.Height()));
    }
    if (!released) return;
    Stop();
    Grab(h, false);
    ws_.SendMessage(h, WM_EXITSIZEMOVE, 0, 0);
}

void CaptionTracker::ContinueButton(const NativeEvent& e, bool released) {
    WindowHandle h = window_;
    Point screen = e.ScreenPosition;
    bool over = int(ws_.SendMessage(h, WM_NCHITTEST, 0, MakeLParam(screen.X, screen.Y))) == hit_;
    if (e.Kind == NativeEventKind::MouseMove && over != pressed_) {
        pressed_ = over;
        ws_.InvalidateNonClient(h);
    }
    if (!released) return;
    int hit = hit_;
    Stop();
    Grab(h, false);
    ws_.InvalidateNonClient(h);
    if (!over) return;
    WPARAM cmd = hit == HTCLOSE ? SC_CLOSE : hit == HTMINBUTTON ? SC_MINIMIZE : SC_MAXIMIZE;
    ws_.SendMessage(h, WM_SYSCOMMAND, cmd, MakeLParam(screen.X, screen.Y));
}

}  // namespace platform
