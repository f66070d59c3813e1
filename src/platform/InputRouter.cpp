/*
 * Routes native mouse and key events to windows as messages and keeps the input state they need:
 * cursor, held buttons, modifiers, focus, active top-level window, capture and hover tracking. A
 * mouse event goes to the capture window if one is set. Otherwise it goes to the deepest visible
 * child under the point, as long as that child and its top-level window are enabled. It is then
 * hit-tested with WM_NCHITTEST and sent as a client or non-client message, and the click detector
 * decides double clicks. Key events go to the focus window, then to the active window, then to the
 * surface's window. While the caption tracker is moving a window it takes every mouse and key
 * event, and Forget drops a destroyed window from the router's state.
 */
#include "platform/InputRouter.h"

#include "platform/WindowSystem.h"
#include "platform/text/Utf8.h"

namespace platform {

namespace {
LPARAM PackPoint(Point p) { return MakeLParam(p.X, p.Y); }

// The MK_ bit kept in buttonsDown_ for a button; any other button adds no bit.
WPARAM ButtonBit(int button) {
    switch (button) {
        case ButtonLeft: return MK_LBUTTON;
        case ButtonRight: return MK_RBUTTON;
        case ButtonMiddle: return MK_MBUTTON;
        default: return 0;
    }
}

// The messages of each button come in the order down, up, double click, so base+1 is the release
// and base+2 the double click. Any button number other than right or middle is treated as the left
// button.
UINT ClientButtonMessage(int button, bool down, bool dbl) {
    UINT base = button == ButtonRight    ? WM_RBUTTONDOWN
                : button == ButtonMiddle ? WM_MBUTTONDOWN
                                         : WM_LBUTTONDOWN;
    if (!down) return base + 1;
    return dbl ? base + 2 : base;
}

// The non-client messages follow the same order. SendButton never passes the middle button here;
// any button other than the right one maps to the left messages.
UINT NonClientButtonMessage(int button, bool down, bool dbl) {
    UINT base = button == ButtonRight ? WM_NCRBUTTONDOWN : WM_NCLBUTTONDOWN;
    if (!down) return base + 1;
    return dbl ? base + 2 : base;
}

// Outside the window's rectangle nothing hits. Inside it, a window without a shape hits
// everywhere.
bool InShape(const Window& w, Point windowPoint) {
    if (!Rect{0, 0, w.Width(), w.Height()}.Contains(windowPoint)) return false;
    return !w.Shape || w.Shape->Contains(windowPoint);
}

// A popup without a full caption; MouseTarget does not activate such a window on a click.
bool IsPopup(const Window& w) {
    return (w.Style & WS_POPUP) && (w.Style & WS_CAPTION) != WS_CAPTION;
}

// The code points of UTF-8 text that reach a window as WM_CHAR: printable ones and the editing
// controls (return, tab, backspace, escape).
template <typename Deliver>
void ForEachTypedChar(const std::string& utf8, Deliver deliver) {
    // 0x7F and above pass as well, so only the C0 controls other than these four are dropped.
    for (char32_t cp : DecodeUtf8(utf8))
        if (cp >= 0x20 || cp == '\r' || cp == '\t' || cp == 0x08 || cp == 0x1B) deliver(cp);
}
}  // namespace

InputRouter::InputRouter(WindowSystem& ws, WindowTable& table, Backend& backend, const Clock& clock,
                         const SystemMetrics& metrics, CbtHooks& hooks)
    : ws_(ws),
      table_(table),
      backend_(backend),
      clock_(clock),
      metrics_(metrics),
      hooks_(hooks),
      caption_(ws, backend),
      clicks_(metrics.DoubleClickMs, metrics.DoubleClickDistance) {}

// --- mouse ------------------------------------------------------------------------------------------

// The deepest visible child under a point given in the root window's coordinates.
WindowHandle InputRouter::ChildAt(WindowHandle root, Point p) const {
    // Each pass goes down one level and keeps local in the current window's coordinates. Children
    // are tried from the back of the list, the topmost first. A child counts only while the point
    // also lies in the parent's client area. For example, with the client area at (4,24) and a
    // child at (10,10), the root point (20,40) becomes (16,16) in the client and (6,6) in the
    // child.
    const Window* w = &table_.Get(root);
    Point local = p;  // window coordinates of w
    for (;;) {
        Point inClient{local.X - w->ClientArea.Left, local.Y - w->ClientArea.Top};
        const Window* hit = nullptr;
        for (auto it = w->Children.rbegin(); it != w->Children.rend(); ++it) {
            const Window& c = table_.Get(*it);
            if (!c.Visible() || c.InputTransparent()) continue;
            Point inChild{inClient.X - c.Bounds.Left, inClient.Y - c.Bounds.Top};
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

WindowHandle InputRouter::WindowFromPoint(Point screen) const {
    const auto& tops = table_.TopLevels();
    // Top-level windows are tried from the end of the list, the front one first.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        const Window& t = table_.Get(*it);
        if (!t.OnScreen() || t.InputTransparent()) continue;
        Point local{screen.X - t.Bounds.Left, screen.Y - t.Bounds.Top};
        if (InShape(t, local)) return ChildAt(t.Handle, local);
    }
    return NullWindow;
}

void InputRouter::HandleMouse(const NativeEvent& e) {
    cursor_ = e.ScreenPosition;
    modifiers_ = e.Modifiers;
    // The held-button mask is updated before anything else, so it stays right even when the
    // caption tracker takes the event.
    if (e.Kind == NativeEventKind::ButtonDown) buttonsDown_ |= unsigned(ButtonBit(e.Button));
    if (e.Kind == NativeEventKind::ButtonUp) buttonsDown_ &= ~unsigned(ButtonBit(e.Button));
    if (caption_.IsTracking()) {
        caption_.Continue(e);
        return;
    }
    // The capture window gets every mouse event wherever the pointer is, without hit-testing by
    // position or activation.
    WindowHandle target = IsNull(capture_) ? MouseTarget(e) : capture_;
    if (!IsNull(target)) SendMouse(target, e);
}

WindowHandle InputRouter::MouseTarget(const NativeEvent& e) {
    WindowHandle root = table_.WindowOfSurface(e.Surface);
    // The event's position is in the root's window coordinates; a point outside its shape goes
    // nowhere.
    if (IsNull(root) || !InShape(table_.Get(root), e.Position)) return NullWindow;
    WindowHandle target = ChildAt(root, e.Position);
    // Hover follows the deepest child even when that window is refused below.
    if (e.Kind == NativeEventKind::MouseMove) {
        UpdateHover(target);
        if (trackHover_) hoverSince_ = clock_.NowMs();
    }
    // Windows behind a modal window, and disabled controls, take no mouse input.
    WindowHandle top = table_.TopLevelOf(target);
    // The event is dropped. A press on a disabled top-level still sends it WM_NULL.
    if (!ws_.IsEnabled(top) || !ws_.IsEnabled(target)) {
        if (e.Kind == NativeEventKind::ButtonDown && !ws_.IsEnabled(top))
            ws_.SendMessage(top, WM_NULL, 0, 0);
        return NullWindow;
    }
    // A press on another top-level activates it first, unless it is a popup. The activation
    // messages can destroy the target, so it is checked again.
    if (e.Kind == NativeEventKind::ButtonDown && top != active_) {
        if (!IsPopup(table_.Get(top))) Activate(top, true);
        if (!ws_.IsWindow(target)) return NullWindow;
    }
    return target;
}

void InputRouter::SendMouse(WindowHandle target, const NativeEvent& e) {
    Point screen = e.ScreenPosition;
    int hit = HTCLIENT;
    if (IsNull(capture_)) {
        // A window may declare itself transparent to the mouse; the parent gets it then.
        for (;;) {
            // Each step up to a parent sends a new WM_NCHITTEST with the same screen point. The
            // loop ends at the first answer other than HTTRANSPARENT or at a window without a
            // parent. Under capture, hit stays HTCLIENT without asking.
            hit = int(ws_.SendMessage(target, WM_NCHITTEST, 0, PackPoint(screen)));
            if (hit != HTTRANSPARENT || IsNull(ws_.GetParent(target))) break;
            target = ws_.GetParent(target);
        }
    }
    // The hit-test handlers may have destroyed the target.
    if (!ws_.IsWindow(target)) return;
    WPARAM keys = buttonsDown_ | ((modifiers_ & ModShift) ? WPARAM(MK_SHIFT) : 0) |
                  ((modifiers_ & ModControl) ? WPARAM(MK_CONTROL) : 0);
    Point client = ws_.ScreenToClient(target, screen);
    switch (e.Kind) {
        case NativeEventKind::Wheel: {
            // The wheel goes to the focus window when there is one, not to the window under the
            // pointer. Button carries the notch count, scaled by 120 per notch.
            WindowHandle to = IsNull(focus_) ? target : focus_;
            ws_.SendMessage(to, WM_MOUSEWHEEL, MakeWParam(int(keys), e.Button * 120),
                            PackPoint(screen));
            break;
        }
        case NativeEventKind::MouseMove:
            if (hit == HTCLIENT)
                ws_.SendMessage(target, WM_MOUSEMOVE, keys, PackPoint(client));
            else
                ws_.SendMessage(target, WM_NCMOUSEMOVE, WPARAM(hit), PackPoint(screen));
            break;
        default: SendButton(target, hit, e, keys, client); break;
    }
}

void InputRouter::SendButton(WindowHandle target, int hit, const NativeEvent& e, WPARAM keys,
                             Point client) {
    bool down = e.Kind == NativeEventKind::ButtonDown;
    // Only presses count toward a double click, and only when the window's class has CS_DBLCLKS.
    bool dbl = down && clicks_.Press(target, e.Button, clock_.NowMs(), e.ScreenPosition,
                                     (table_.Get(target).ClassStyle & CS_DBLCLKS) != 0);
    if (hit == HTCLIENT) {
        ws_.SendMessage(target, ClientButtonMessage(e.Button, down, dbl), keys, PackPoint(client));
    } else if (e.Button != ButtonMiddle) {
        ws_.SendMessage(target, NonClientButtonMessage(e.Button, down, dbl), WPARAM(hit),
                        PackPoint(e.ScreenPosition));
    }
}

void InputRouter::PointerLeft() {
    // While capture or a caption drag holds the pointer, leaving the surface does not end hover.
    if (IsNull(capture_) && !caption_.IsTracking()) UpdateHover(NullWindow);
}

// --- hover and leave ------------------------------------------------------------------------------

void InputRouter::UpdateHover(WindowHandle under) {
    // Only a change of window matters. Tracking is cleared before WM_MOUSELEAVE is posted, so one
    // TrackMouseLeave brings at most one leave message.
    if (under == hover_) return;
    hover_ = under;
    hoverSince_ = clock_.NowMs();
    if (!IsNull(tracked_) && tracked_ != under) {
        WindowHandle left = tracked_;
        tracked_ = NullWindow;
        trackHover_ = false;
        ws_.PostMessage(left, WM_MOUSELEAVE, 0, 0);
    }
    // The cursor is set on the surface of the hovered window's surface root.
    if (!IsNull(under) && ws_.IsWindow(under))
        backend_.SetCursor(ws_.SurfaceOf(table_.SurfaceRootOf(under)), table_.Get(under).Cursor);
}

void InputRouter::TrackMouseLeave(WindowHandle h, bool hover) {
    if (!ws_.IsWindow(h)) return;
    // Asking to track a window the pointer is not over posts WM_MOUSELEAVE at once and tracks
    // nothing.
    if (hover_ != h) {
        ws_.PostMessage(h, WM_MOUSELEAVE, 0, 0);
        return;
    }
    tracked_ = h;
    trackHover_ = hover;
    hoverSince_ = clock_.NowMs();
}

std::optional<std::uint64_t> InputRouter::HoverDue() const {
    if (!trackHover_ || IsNull(tracked_)) return std::nullopt;
    // When the hover message falls due: a hover that started at 1000 with HoverMs 400 is due at
    // 1400. There is none while no hover is asked for.
    return hoverSince_ + std::uint64_t(metrics_.HoverMs);
}

void InputRouter::DeliverHover() {
    if (!trackHover_ || IsNull(tracked_) || tracked_ != hover_) return;
    if (clock_.NowMs() < hoverSince_ + std::uint64_t(metrics_.HoverMs)) return;
    // The flag is cleared before sending, so each request yields at most one WM_MOUSEHOVER;
    // tracking for the leave stays.
    trackHover_ = false;
    Point p = ws_.ScreenToClient(tracked_, cursor_);
    ws_.SendMessage(tracked_, WM_MOUSEHOVER, buttonsDown_, PackPoint(p));
}

// --- keys ---------------------------------------------------------------------------------------------

void InputRouter::HandleKey(const NativeEvent& e) {
    modifiers_ = e.Modifiers;
    // Moving the window is modal: its keys are its own.
    if (caption_.IsTracking()) {
        caption_.ContinueKey(e);
        return;
    }
    // Fallback: focus, then the active top-level, then the window of the event's surface. No keys
    // reach a disabled top-level.
    WindowHandle target = focus_;
    if (IsNull(target) || !ws_.IsWindow(target)) target = active_;
    if (IsNull(target)) target = table_.WindowOfSurface(e.Surface);
    if (IsNull(target) || !ws_.IsEnabled(table_.TopLevelOf(target))) return;
    // With Alt held, keys go as WM_SYSKEYDOWN or WM_SYSKEYUP and produce no WM_CHAR.
    bool alt = (e.Modifiers & ModAlt) != 0;
    if (e.Kind == NativeEventKind::KeyUp) {
        ws_.SendMessage(target, alt ? WM_SYSKEYUP : WM_KEYUP, e.VirtualKey, 0);
        return;
    }
    ws_.SendMessage(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, e.VirtualKey, 0);
    // The key-down handler may destroy the target, and then no characters follow.
    if (alt || !ws_.IsWindow(target)) return;
    ForEachTypedChar(e.Text, [&](std::uint32_t cp) { ws_.SendMessage(target, WM_CHAR, cp, 0); });
}

// --- focus, activation, capture ----------------------------------------------------------------

WindowHandle InputRouter::SetFocus(WindowHandle h) {
    // Returns the previous focus. A stale handle is refused and leaves the focus as it was; null
    // clears it.
    WindowHandle old = focus_;
    if (old == h) return old;
    if (!IsNull(h) && !ws_.IsWindow(h)) return old;
    // focus_ is set before WM_KILLFOCUS. The focus_ == h check below catches a handler that moved
    // the focus elsewhere.
    focus_ = h;
    if (!IsNull(old) && ws_.IsWindow(old)) ws_.SendMessage(old, WM_KILLFOCUS, WPARAM(h), 0);
    if (!IsNull(h) && ws_.IsWindow(h) && focus_ == h) {
        WindowHandle top = table_.TopLevelOf(h);
        // Focusing a window in an inactive top-level activates that top-level, not by click.
        if (top != active_) Activate(top, false);
        ws_.SendMessage(h, WM_SETFOCUS, WPARAM(old), 0);
    }
    return old;
}

void InputRouter::Activate(WindowHandle top, bool byClick) {
    if (top == active_ || !ws_.IsWindow(top)) return;
    // The CBT hook is told first and may destroy the window, so it is checked again.
    hooks_.Notify(HCBT_ACTIVATE, top);
    if (!ws_.IsWindow(top)) return;
    WindowHandle old = active_;
    // active_ changes before any message is sent. If the old window's handlers activate something
    // else, the check below stops the rest.
    active_ = top;
    if (!IsNull(old) && ws_.IsWindow(old)) {
        ws_.SendMessage(old, WM_NCACTIVATE, 0, 0);
        ws_.SendMessage(old, WM_ACTIVATE, WA_INACTIVE, LPARAM(top));
    }
    if (!ws_.IsWindow(top) || active_ != top) return;
    ws_.SendMessage(top, WM_NCACTIVATE, 1, 0);
    ws_.SendMessage(top, WM_ACTIVATE, byClick ? WA_CLICKACTIVE : WA_ACTIVE, LPARAM(old));
    // The surface gets the native keyboard focus only while the window is visible.
    if (ws_.IsWindow(top) && ws_.IsVisible(top)) backend_.SetFocus(ws_.SurfaceOf(top));
}

// Deactivating a window that is not active does nothing. lParam 0 names no window taking over.
void InputRouter::Deactivate(WindowHandle top) {
    if (active_ != top) return;
    active_ = NullWindow;
    ws_.SendMessage(top, WM_NCACTIVATE, 0, 0);
    ws_.SendMessage(top, WM_ACTIVATE, WA_INACTIVE, 0);
}

// Activates the frontmost top-level window that is on screen, not being destroyed and not a popup.
// If there is none, no window stays active.
void InputRouter::PassActivationOn() {
    active_ = NullWindow;
    const auto& tops = table_.TopLevels();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        const Window& t = table_.Get(*it);
        if (t.OnScreen() && !t.Destroying && (t.Style & WS_POPUP) == 0) {
            Activate(*it, false);
            return;
        }
    }
}

void InputRouter::SetCapture(WindowHandle h) {
    // Setting capture to the same window again, or to a stale handle, does nothing. The pointer is
    // grabbed on the surface of the window's top-level.
    if (capture_ == h || !ws_.IsWindow(h)) return;
    WindowHandle old = capture_;
    capture_ = h;
    if (!IsNull(old) && ws_.IsWindow(old)) ws_.SendMessage(old, WM_CAPTURECHANGED, 0, LPARAM(h));
    backend_.GrabPointer(ws_.SurfaceOf(table_.TopLevelOf(h)), true);
}

void InputRouter::ReleaseCapture() {
    WindowHandle old = capture_;
    if (IsNull(old)) return;
    capture_ = NullWindow;
    // The grab is released only if the window still exists. WM_CAPTURECHANGED is sent in any case,
    // after capture_ is cleared.
    if (table_.Find(old)) backend_.GrabPointer(ws_.SurfaceOf(table_.TopLevelOf(old)), false);
    ws_.SendMessage(old, WM_CAPTURECHANGED, 0, 0);
}

// Clears each handle of this window that the router keeps, and also in the caption tracker and the
// click detector. active_ and capture_ are not touched here.
void InputRouter::Forget(WindowHandle h) {
    if (focus_ == h) focus_ = NullWindow;
    if (hover_ == h) hover_ = NullWindow;
    if (tracked_ == h) tracked_ = NullWindow;
    caption_.Forget(h);
    clicks_.Forget(h);
}

}  // namespace platform
