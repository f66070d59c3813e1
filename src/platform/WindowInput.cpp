// Native input turned into window messages: hit-testing, capture, focus, activation, hover.

#include <algorithm>
#include <cstdlib>

#include "platform/WindowRecord.h"
#include "platform/WindowSystem.h"

namespace platform {

namespace {
LPARAM PackPoint(Point p) { return MakeLParam(p.X, p.Y); }

// Also supplies the button bits of the keys word; an unknown button contributes none.
WPARAM ButtonBit(int button) {
    switch (button) {
        case ButtonLeft: return MK_LBUTTON;
        case ButtonRight: return MK_RBUTTON;
        case ButtonMiddle: return MK_MBUTTON;
        default: return 0;
    }
}

// Relies on the up and double-click messages following each down message by 1 and 2: a right press
// that is a double click gives WM_RBUTTONDOWN + 2.
UINT ClientButtonMessage(int button, bool down, bool dbl) {
    UINT base = button == ButtonRight ? WM_RBUTTONDOWN : button == ButtonMiddle ? WM_MBUTTONDOWN
                                                                                : WM_LBUTTONDOWN;
    if (!down) return base + 1;
    return dbl ? base + 2 : base;
}

UINT NonClientButtonMessage(int button, bool down, bool dbl) {
    UINT base = button == ButtonRight ? WM_NCRBUTTONDOWN : WM_NCLBUTTONDOWN;
    if (!down) return base + 1;
    return dbl ? base + 2 : base;
}

// windowPoint is in window coordinates; the window's rectangle is checked first, and a window with
// no Shape counts as its whole rectangle.
bool InShape(const Window& w, Point windowPoint) {
    if (!Rect{0, 0, w.Width(), w.Height()}.Contains(windowPoint)) return false;
    return !w.Shape || w.Shape->Contains(windowPoint);
}
}  // namespace

// A linear search that skips windows being destroyed, so events for a closing surface find no root
// and are dropped.
WindowHandle WindowSystem::RootForSurface(SurfaceId s) const {
    if (s == SurfaceId::None) return NullWindow;
    for (const auto& [id, w] : windows_)
        if (w->Surface == s && !w->Destroying) return w->Handle;
    return NullWindow;
}

// The deepest visible child under a point given in the root window's coordinates.
WindowHandle WindowSystem::ChildAt(WindowHandle root, Point p) const {
    const Window* w = &Get(root);
    Point local = p;  // window coordinates of w
    for (;;) {
        Point inClient{local.X - w->ClientArea.Left, local.Y - w->ClientArea.Top};
        const Window* hit = nullptr;
        // Children are stored bottom first, so scanning backwards lets the topmost visible child
        // under the point win.
        for (auto it = w->Children.rbegin(); it != w->Children.rend(); ++it) {
            const Window& c = Get(*it);
            if (!c.Visible()) continue;
            Point inChild{inClient.X - c.Bounds.Left, inClient.Y - c.Bounds.Top};
            // The point must also lie in the parent's client area, so children are clipped to it;
            // on a hit, local becomes the child's window coordinates and the loop descends one
            // level.
            if (InShape(c, inChild) && w->ClientArea.Contains(local)) {
                hit = &c;
                local = inChild;
                break;
            }
        }
        if (!hit) return w->Handle;
        w = hit;
    }
}

WindowHandle WindowSystem::WindowFromPoint(Point screen) {
    // Scans top-level windows from the back; the first visible one whose shape holds the point is
    // descended with ChildAt, in that window's coordinates.
    for (auto it = topLevels_.rbegin(); it != topLevels_.rend(); ++it) {
        const Window& t = Get(*it);
        if (!t.Visible()) continue;
        Point local{screen.X - t.Bounds.Left, screen.Y - t.Bounds.Top};
        if (InShape(t, local)) return ChildAt(t.Handle, local);
    }
    return NullWindow;
}

void WindowSystem::HandleNativeEvent(const NativeEvent& e) {
    switch (e.Kind) {
        case NativeEventKind::MouseMove:
        case NativeEventKind::ButtonDown:
        case NativeEventKind::ButtonUp:
        case NativeEventKind::Wheel: HandleMouse(e); break;
        case NativeEventKind::KeyDown:
        case NativeEventKind::KeyUp: HandleKey(e); break;
        case NativeEventKind::CloseRequest: {
            WindowHandle root = RootForSurface(e.Surface);
            // A disabled root ignores the close request.
            if (!IsNull(root) && IsEnabled(root)) SendMessage(root, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        }
        case NativeEventKind::Exposed: {
            WindowHandle root = RootForSurface(e.Surface);
            if (Window* w = Find(root)) {
                // The whole pixel buffer is presented again as it stands, without repainting.
                w->PendingPresent.Union(w->Pixels.Bounds());
                PresentRoot(*w);
            }
            break;
        }
        case NativeEventKind::Moved: {
            WindowHandle root = RootForSurface(e.Surface);
            Window* w = Find(root);
            // Only parentless windows follow native moves, and only when the position changed; the
            // size is kept, and WM_MOVE carries the screen position of the client origin.
            if (w && IsNull(w->Parent) && w->Bounds.TopLeft() != e.Bounds.TopLeft()) {
                w->Bounds = Rect::FromSize(e.Bounds.Left, e.Bounds.Top, w->Width(), w->Height());
                SendMessage(root, WM_MOVE, 0,
                            MakeLParam(w->Bounds.Left + w->ClientArea.Left,
                                       w->Bounds.Top + w->ClientArea.Top));
            }
            break;
        }
        case NativeEventKind::FocusIn: {
            WindowHandle root = RootForSurface(e.Surface);
            if (!IsNull(root) && IsNull(Get(root).Parent)) Activate(root, false);
            break;
        }
        case NativeEventKind::PointerLeft:
            // While capture or caption tracking holds the pointer, leaving the surface does not
            // clear the hover.
            if (IsNull(capture_) && IsNull(captionTracking_.Window)) UpdateHover(NullWindow);
            break;
        default: break;
    }
}

void WindowSystem::HandleMouse(const NativeEvent& e) {
    cursor_ = e.ScreenPosition;
    modifiers_ = e.Modifiers;
    // Updated before dispatch, so the keys word includes a button just pressed and excludes one
    // just released.
    if (e.Kind == NativeEventKind::ButtonDown) buttonsDown_ |= unsigned(ButtonBit(e.Button));
    if (e.Kind == NativeEventKind::ButtonUp) buttonsDown_ &= ~unsigned(ButtonBit(e.Button));
    // Caption tracking takes every mouse event ahead of capture and hit-testing.
    if (!IsNull(captionTracking_.Window)) {
        ContinueCaptionTracking(e, e.ScreenPosition);
        return;
    }
    // A capture window receives the event directly, with no hit-testing or hover update.
    WindowHandle target = capture_;
    if (IsNull(target)) {
        WindowHandle root = RootForSurface(e.Surface);
        if (IsNull(root)) return;
        Point local = e.Position;
        // e.Position is taken in the root's window coordinates; points outside its shape are
        // dropped.
        if (!InShape(Get(root), local)) return;
        target = ChildAt(root, local);
        if (e.Kind == NativeEventKind::MouseMove) {
            UpdateHover(target);
            // While hover tracking is on, each move restarts the hover clock.
            if (trackHover_) hoverSince_ = clock_->NowMs();
        }
        // Windows behind a modal window, and disabled controls, take no mouse input.
        WindowHandle top = GetTopLevel(target);
        if (!IsEnabled(top) || !IsEnabled(target)) {
            // Only a press on a disabled top-level sends it WM_NULL; input to a disabled control
            // inside an enabled window is simply dropped.
            if (e.Kind == NativeEventKind::ButtonDown && !IsEnabled(top))
                SendMessage(top, WM_NULL, 0, 0);
            return;
        }
        if (e.Kind == NativeEventKind::ButtonDown && IsNull(Get(top).Parent) && top != active_) {
            const Window& t = Get(top);
            // All WS_CAPTION bits must be set; a popup without a full caption is not activated by
            // a click.
            bool popup = (t.Style & WS_POPUP) && (t.Style & WS_CAPTION) != WS_CAPTION;
            if (!popup) Activate(top, true);
            // Activation runs window procedures that can destroy the target, so it is checked
            // again before any mouse message.
            if (!IsWindow(target)) return;
        }
    }
    SendMouse(target, e, e.ScreenPosition);
}

void WindowSystem::SendMouse(WindowHandle target, const NativeEvent& e, Point screen) {
    int hit = HTCLIENT;
    // Under capture no hit test runs, so hit stays HTCLIENT and every event arrives as a client
    // message.
    if (IsNull(capture_)) {
        // A window may declare itself transparent to the mouse; the parent gets it then.
        for (;;) {
            hit = int(SendMessage(target, WM_NCHITTEST, 0, PackPoint(screen)));
            // Climbs to the parent while the window answers HTTRANSPARENT, stopping at a window
            // without a parent.
            if (hit != HTTRANSPARENT || IsNull(GetParent(target))) break;
            target = GetParent(target);
        }
    }
    // The hit-test procedures may have destroyed the target.
    if (!IsWindow(target)) return;
    WPARAM keys = buttonsDown_ | ((modifiers_ & ModShift) ? WPARAM(MK_SHIFT) : 0) |
                  ((modifiers_ & ModControl) ? WPARAM(MK_CONTROL) : 0);
    Point client = ScreenToClient(target, screen);

    if (e.Kind == NativeEventKind::Wheel) {
        // The wheel goes to the focus window when there is one; e.Button times 120 is the delta,
        // so 2 gives 240.
        WindowHandle to = IsNull(focus_) ? target : focus_;
        SendMessage(to, WM_MOUSEWHEEL, MakeWParam(int(keys), e.Button * 120), PackPoint(screen));
        return;
    }
    if (e.Kind == NativeEventKind::MouseMove) {
        if (hit == HTCLIENT)
            SendMessage(target, WM_MOUSEMOVE, keys, PackPoint(client));
        else
            SendMessage(target, WM_NCMOUSEMOVE, WPARAM(hit), PackPoint(screen));
        return;
    }
    bool down = e.Kind == NativeEventKind::ButtonDown;
    bool dbl = false;
    if (down) {
        std::uint64_t now = clock_->NowMs();
        // A double click needs CS_DBLCLKS and the same window and button within the time and
        // distance limits: with a limit of 500 ms, a second press 300 ms later and 2 pixels away
        // counts.
        dbl = (Get(target).ClassStyle & CS_DBLCLKS) && lastClick_.Window == target &&
              lastClick_.Button == e.Button &&
              now - lastClick_.Time <= std::uint64_t(metrics_.DoubleClickMs) &&
              std::abs(screen.X - lastClick_.Screen.X) <= metrics_.DoubleClickDistance &&
              std::abs(screen.Y - lastClick_.Screen.Y) <= metrics_.DoubleClickDistance;
        // Resetting after a double click makes a third quick press start a new click instead of
        // another double.
        lastClick_ = dbl ? LastClick{} : LastClick{target, e.Button, now, screen};
    }
    if (hit == HTCLIENT) {
        SendMessage(target, ClientButtonMessage(e.Button, down, dbl), keys, PackPoint(client));
    } else if (e.Button != ButtonMiddle) {
        SendMessage(target, NonClientButtonMessage(e.Button, down, dbl), WPARAM(hit),
                    PackPoint(screen));
    }
}

void WindowSystem::UpdateHover(WindowHandle under) {
    if (under == hover_) return;
    hover_ = under;
    hoverSince_ = clock_->NowMs();
    // tracked_ is cleared before posting, so the tracked window gets exactly one WM_MOUSELEAVE and
    // hover tracking ends with it.
    if (!IsNull(tracked_) && tracked_ != under) {
        WindowHandle left = tracked_;
        tracked_ = NullWindow;
        trackHover_ = false;
        PostMessage(left, WM_MOUSELEAVE, 0, 0);
    }
    // The cursor comes from the window now under the pointer and is set on its surface root's
    // surface.
    if (!IsNull(under) && IsWindow(under))
        backend_->SetCursor(SurfaceOf(SurfaceRoot(under)), Get(under).Cursor);
}

void WindowSystem::TrackMouseLeave(WindowHandle h, bool hover) {
    if (!IsWindow(h)) return;
    // When the pointer is not over h, the leave message is posted at once instead of tracking.
    if (hover_ != h) {
        PostMessage(h, WM_MOUSELEAVE, 0, 0);
        return;
    }
    tracked_ = h;
    trackHover_ = hover;
    hoverSince_ = clock_->NowMs();
}

void WindowSystem::HandleKey(const NativeEvent& e) {
    modifiers_ = e.Modifiers;
    WindowHandle target = focus_;
    // Keys go to the focus window, else the active window, else the root of the event's surface.
    if (IsNull(target) || !IsWindow(target)) target = active_;
    if (IsNull(target)) target = RootForSurface(e.Surface);
    if (IsNull(target) || !IsEnabled(GetTopLevel(target))) return;
    bool alt = (e.Modifiers & ModAlt) != 0;
    if (e.Kind == NativeEventKind::KeyUp) {
        SendMessage(target, alt ? WM_SYSKEYUP : WM_KEYUP, e.VirtualKey, 0);
        return;
    }
    SendMessage(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, e.VirtualKey, 0);
    // Alt combinations and keys without text produce no WM_CHAR; the keydown handler may also have
    // destroyed the target.
    if (alt || e.Text.empty() || !IsWindow(target)) return;
    // One WM_CHAR per code point of the UTF-8 text.
    const auto* s = reinterpret_cast<const unsigned char*>(e.Text.data());
    std::size_t i = 0, n = e.Text.size();
    while (i < n) {
        std::uint32_t cp = s[i];
        // The lead byte gives the count of continuation bytes: bytes C3 A9 give extra 1, cp 0x03,
        // then (0x03 << 6) | 0x29 = 0xE9. A sequence cut short by the end of the text uses the
        // bytes present and then ends the loop.
        int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
        cp &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
        for (int k = 1; k <= extra && i + std::size_t(k) < n; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        i += std::size_t(extra) + 1;
        // Control characters below 0x20 are dropped except return, tab, backspace and escape.
        if (cp >= 0x20 || cp == '\r' || cp == '\t' || cp == 0x08 || cp == 0x1B)
            SendMessage(target, WM_CHAR, cp, 0);
    }
}

// --- focus, activation, capture ----------------------------------------------------------------

WindowHandle WindowSystem::SetFocus(WindowHandle h) {
    WindowHandle old = focus_;
    if (old == h) return old;
    // A non-null handle that is not a window leaves the focus unchanged.
    if (!IsNull(h) && !IsWindow(h)) return old;
    // Set before WM_KILLFOCUS, so the losing window already sees the new focus.
    focus_ = h;
    if (!IsNull(old) && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, WPARAM(h), 0);
    // The WM_KILLFOCUS handler may have moved the focus elsewhere; WM_SETFOCUS is sent only if h
    // still holds it.
    if (!IsNull(h) && IsWindow(h) && focus_ == h) {
        WindowHandle top = GetTopLevel(h);
        // Focusing a window in another top-level activates that top-level first, without counting
        // as a click.
        if (top != active_) Activate(top, false);
        SendMessage(h, WM_SETFOCUS, WPARAM(old), 0);
    }
    return old;
}

void WindowSystem::SetActiveWindow(WindowHandle h) {
    if (!IsNull(h)) Activate(GetTopLevel(h), false);
}

void WindowSystem::Activate(WindowHandle top, bool byClick) {
    if (top == active_ || !IsWindow(top)) return;
    // Hooks run newest first, before anything changes, and may destroy top.
    for (auto it = hooks_.rbegin(); it != hooks_.rend(); ++it) it->second(HCBT_ACTIVATE, top);
    if (!IsWindow(top)) return;
    WindowHandle old = active_;
    // Set before the old window is deactivated; if those handlers activate another window, active_
    // differs from top and this activation stops.
    active_ = top;
    if (!IsNull(old) && IsWindow(old)) {
        SendMessage(old, WM_NCACTIVATE, 0, 0);
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, LPARAM(top));
    }
    if (!IsWindow(top) || active_ != top) return;
    SendMessage(top, WM_NCACTIVATE, 1, 0);
    SendMessage(top, WM_ACTIVATE, byClick ? WA_CLICKACTIVE : WA_ACTIVE, LPARAM(old));
    // Native focus goes to the surface only when the window is visible.
    if (IsWindow(top) && IsVisible(top)) backend_->SetFocus(Get(top).Surface);
}

void WindowSystem::SetCapture(WindowHandle h) {
    // A null or destroyed handle leaves the capture unchanged; the previous holder is told which
    // window took over.
    if (capture_ == h || !IsWindow(h)) return;
    WindowHandle old = capture_;
    capture_ = h;
    if (!IsNull(old) && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, LPARAM(h));
    backend_->GrabPointer(SurfaceOf(GetTopLevel(h)), true);
}

void WindowSystem::ReleaseCapture() {
    WindowHandle old = capture_;
    if (IsNull(old)) return;
    // Cleared first, so the WM_CAPTURECHANGED handler sees no capture; the grab is released only
    // if the window still exists, but the message is sent either way.
    capture_ = NullWindow;
    if (Window* w = Find(old)) backend_->GrabPointer(SurfaceOf(GetTopLevel(w->Handle)), false);
    SendMessage(old, WM_CAPTURECHANGED, 0, 0);
}

}  // namespace platform
