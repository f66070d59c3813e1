// Turning X events into NativeEvents, and waiting for them.

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

#include "platform/x11/X11BackendImpl.h"
#include "platform/x11/X11Input.h"

namespace platform::x11 {

namespace {

constexpr int WHEEL_UP_BUTTON = 4;
constexpr int WHEEL_DOWN_BUTTON = 5;

bool IsGrabCrossing(int mode) { return mode == NotifyGrab || mode == NotifyUngrab; }

}  // namespace

bool X11Backend::WaitEvent(NativeEvent& event, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        if (TakeWake(event)) return true;
        // QueuedAfterFlush sends what we wrote and reads what has arrived, without blocking.
        while (queued_.empty() && XEventsQueued(dpy_, QueuedAfterFlush) > 0) {
            XEvent xevent;
            XNextEvent(dpy_, &xevent);
            Translate(xevent);
        }
        if (!queued_.empty()) {
            event = std::move(queued_.front());
            queued_.pop_front();
            return true;
        }
        int wait = -1;
        if (timeoutMs >= 0) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return false;
            wait = int(left.count());
        }
        pollfd fds[2] = {{ConnectionNumber(dpy_), POLLIN, 0}, {wakeFd_.Get(), POLLIN, 0}};
        if (poll(fds, 2, wait) < 0 && errno != EINTR) return false;
    }
}

void X11Backend::Wake() {
    // Only the counter is touched here, so any thread may call it.
    std::uint64_t one = 1;
    // A failed write means the counter is full, which wakes the loop just the same.
    [[maybe_unused]] ssize_t written = write(wakeFd_.Get(), &one, sizeof one);
}

bool X11Backend::TakeWake(NativeEvent& event) {
    std::uint64_t count = 0;
    if (read(wakeFd_.Get(), &count, sizeof count) != ssize_t(sizeof count)) return false;
    event = NativeEvent{};
    event.Kind = NativeEventKind::Wake;
    event.TimeMs = lastTimeMs_;
    return true;
}

NativeEvent X11Backend::MakeEvent(NativeEventKind kind, const Surface& surface) const {
    NativeEvent event;
    event.Kind = kind;
    event.Surface = surface.Id;
    event.TimeMs = lastTimeMs_;
    return event;
}

void X11Backend::Translate(XEvent& xevent) {
    Surface* surface = FindByWindow(xevent.xany.window);
    if (!surface) return;  // a window we no longer have, or someone else's
    switch (xevent.type) {
        case MotionNotify:
        case ButtonPress:
        case ButtonRelease:
        case LeaveNotify: TranslatePointer(xevent, *surface); break;
        case KeyPress:
        case KeyRelease: TranslateKey(xevent, *surface); break;
        case Expose: TranslateExpose(xevent, *surface); break;
        case ConfigureNotify:
            if (surface->Kind != SurfaceKind::Child) TranslateConfigure(*surface);
            break;
        case MapNotify:
        case UnmapNotify:
            if (surface->Kind != SurfaceKind::Child && xevent.xany.window == surface->Window.Get())
                TranslateMapping(xevent, *surface);
            break;
        case X_FOCUS_IN:
        case X_FOCUS_OUT: {
            const XFocusChangeEvent& focus = xevent.xfocus;
            // Focus moving inside our window, or changes caused by grabs, are no news above.
            if (IsGrabCrossing(focus.mode) || focus.detail == NotifyInferior ||
                focus.detail == NotifyPointer)
                break;
            queued_.push_back(MakeEvent(
                xevent.type == X_FOCUS_IN ? NativeEventKind::FocusIn : NativeEventKind::FocusOut,
                *surface));
            break;
        }
        case ClientMessage:
            if (xevent.xclient.message_type == atoms_.WmProtocols && xevent.xclient.format == 32 &&
                Atom(xevent.xclient.data.l[0]) == atoms_.WmDeleteWindow)
                queued_.push_back(MakeEvent(NativeEventKind::CloseRequest, *surface));
            break;
        default: break;
    }
}

void X11Backend::TranslatePointer(XEvent& xevent, Surface& surface) {
    NativeEvent event;
    switch (xevent.type) {
        case MotionNotify: {
            // Only the latest position of a burst matters (a drag produces many).
            while (XCheckTypedWindowEvent(dpy_, xevent.xmotion.window, MotionNotify, &xevent)) {}
            const XMotionEvent& m = xevent.xmotion;
            lastTimeMs_ = m.time;
            event = MakeEvent(NativeEventKind::MouseMove, surface);
            event.Position = Point{m.x, m.y};
            event.ScreenPosition = Point{m.x_root, m.y_root};
            event.Modifiers = ModifiersFromState(m.state);
            break;
        }
        case ButtonPress:
        case ButtonRelease: {
            const XButtonEvent& b = xevent.xbutton;
            lastTimeMs_ = b.time;
            bool press = xevent.type == ButtonPress;
            if (b.button == WHEEL_UP_BUTTON || b.button == WHEEL_DOWN_BUTTON) {
                if (!press) return;  // a wheel notch is a press and a release; report it once
                event = MakeEvent(NativeEventKind::Wheel, surface);
                event.Button = b.button == WHEEL_UP_BUTTON ? 1 : -1;
            } else if (b.button >= Button1 && b.button <= Button3) {
                event = MakeEvent(press ? NativeEventKind::ButtonDown : NativeEventKind::ButtonUp,
                                  surface);
                event.Button = int(b.button);
            } else {
                return;  // sideways scrolling and extra buttons mean nothing to us
            }
            event.Position = Point{b.x, b.y};
            event.ScreenPosition = Point{b.x_root, b.y_root};
            event.Modifiers = ModifiersFromState(b.state);
            break;
        }
        case LeaveNotify: {
            const XCrossingEvent& c = xevent.xcrossing;
            if (IsGrabCrossing(c.mode)) return;
            lastTimeMs_ = c.time;
            event = MakeEvent(NativeEventKind::PointerLeft, surface);
            event.Position = Point{c.x, c.y};
            event.ScreenPosition = Point{c.x_root, c.y_root};
            event.Modifiers = ModifiersFromState(c.state);
            break;
        }
        default: return;
    }
    queued_.push_back(std::move(event));
}

void X11Backend::TranslateKey(XEvent& xevent, Surface& surface) {
    XKeyEvent& k = xevent.xkey;
    lastTimeMs_ = k.time;
    bool press = xevent.type == KeyPress;
    NativeEvent event =
        MakeEvent(press ? NativeEventKind::KeyDown : NativeEventKind::KeyUp, surface);
    // The unshifted level names the key; the shifted one only changes the text it types.
    event.VirtualKey = VirtualKeyFromKeysym(XLookupKeysym(&k, 0));
    event.Modifiers = ModifiersFromState(k.state);
    event.Position = Point{k.x, k.y};
    event.ScreenPosition = Point{k.x_root, k.y_root};
    if (press) event.Text = TextFromKeyEvent(k);
    queued_.push_back(std::move(event));
}

void X11Backend::TranslateExpose(XEvent& xevent, Surface& surface) {
    // One event for a whole series of exposures of the surface.
    Window window = xevent.xexpose.window;
    Rect area;
    do {
        const XExposeEvent& e = xevent.xexpose;
        area = area.Union(Rect::FromSize(e.x, e.y, e.width, e.height));
    } while (XCheckTypedWindowEvent(dpy_, window, Expose, &xevent));
    // The server filled the damage from the backing already; a surface without one (a child)
    // is repaired from our copy at once. The layer above may still paint anew.
    if (!surface.Backing) {
        surface.Image->Put(window, surface.Gc.get(), area);
        if (surface.Image->UsesShm()) XSync(dpy_, False);
    }
    NativeEvent event = MakeEvent(NativeEventKind::Exposed, surface);
    event.Bounds = area;
    queued_.push_back(std::move(event));
}

// Our own maps and unmaps come back as no news. A shown window that someone else unmaps (a
// window manager iconifying it) is minimised; a minimised one that someone maps again (the
// window manager, or a tool such as xdotool) is restored.
void X11Backend::TranslateMapping(const XEvent& xevent, Surface& surface) {
    bool mapped = xevent.type == MapNotify;
    if (xevent.xany.serial < surface.MappingSerial) return;
    if (!surface.Visible || mapped != surface.Minimized) return;
    surface.Minimized = !mapped;
    // The window manager brought it back: what was presented meanwhile goes up at once.
    if (mapped) ShowUnshown(surface);
    queued_.push_back(
        MakeEvent(mapped ? NativeEventKind::Restored : NativeEventKind::Minimized, surface));
}

void X11Backend::TranslateConfigure(Surface& surface) {
    Window window = surface.Window.Get();
    XEvent later;
    while (XCheckTypedWindowEvent(dpy_, window, ConfigureNotify, &later)) {}
    // Ask the server where the window is now: a window manager's frame makes the event's
    // coordinates parent-relative, and our own moves still in flight make them stale.
    Window rootReturn = X_NONE;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    if (!XGetGeometry(dpy_, window, &rootReturn, &x, &y, &width, &height, &border, &depth)) return;
    Window child = X_NONE;
    if (!XTranslateCoordinates(dpy_, window, root_, 0, 0, &x, &y, &child)) return;
    Rect bounds = Rect::FromSize(x, y, int(width), int(height));
    // Empty surfaces are 1x1 windows; do not report that as a change.
    if (surface.Bounds.IsEmpty() && width == 1 && height == 1)
        bounds = Rect::FromSize(x, y, surface.Bounds.Width(), surface.Bounds.Height());
    if (bounds == surface.Bounds) return;  // our own SetBounds coming back
    Rect old = surface.Bounds;
    surface.Bounds = bounds;
    if (surface.Rule == PixelRule::OverScreen && surface.Visible) {
        RefreshBackground(surface, old);
        Recompose(surface);
    }
    NativeEvent event = MakeEvent(NativeEventKind::Moved, surface);
    event.Bounds = bounds;
    queued_.push_back(std::move(event));
}

}  // namespace platform::x11
