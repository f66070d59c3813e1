#pragma once

// Private to the X11 backend: only src/platform/x11/*.cpp include this header, so the Xlib
// names never leak into the layers above.

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

// Some Xlib macros collide with our own names (SurfaceId::None, CursorShape,
// NativeEventKind::FocusIn); the X values we need live on under other names.
namespace platform::x11 {
constexpr long X_NONE = None;
constexpr int X_FOCUS_IN = FocusIn;
constexpr int X_FOCUS_OUT = FocusOut;
}  // namespace platform::x11
#undef None
#undef CursorShape
#undef FocusIn
#undef FocusOut

#include <memory>
#include <string>

#include "platform/Bitmap32.h"
#include "platform/Geometry.h"

namespace platform::x11 {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Opens a connection. The first call makes Xlib thread-safe (libvlc draws into our windows
// from its own threads) and installs our error handler, which reports a failing request on
// stderr instead of ending the process. Throws std::runtime_error when the server is not there.
DisplayPtr OpenDisplay(const char* name);

// True when the connection goes through a local socket, so shared memory can be used.
bool IsLocalDisplay(const char* name);

// Catches the X errors of the requests made while it lives (used where a failure is expected
// and has a fallback, such as attaching shared memory), instead of reporting them.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits until the server has handled every request so far; returns the first error code
    // caught (0 when none).
    int Sync();

private:
    Display* display_;
};

// An X resource named by an XID, freed with `Free` when the handle goes.
template <auto Free>
class XidHandle {
public:
    XidHandle() = default;
    XidHandle(Display* display, XID id) : display_(display), id_(id) {}
    ~XidHandle() { Reset(); }
    XidHandle(XidHandle&& other) noexcept : display_(other.display_), id_(other.Release()) {}
    XidHandle& operator=(XidHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            display_ = other.display_;
            id_ = other.Release();
        }
        return *this;
    }
    XidHandle(const XidHandle&) = delete;
    XidHandle& operator=(const XidHandle&) = delete;

    XID Get() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    XID Release() {
        XID id = id_;
        id_ = 0;
        return id;
    }
    void Reset() {
        if (id_ != 0) Free(display_, id_);
        id_ = 0;
    }

private:
    Display* display_ = nullptr;
    XID id_ = 0;
};

using WindowHandle = XidHandle<XDestroyWindow>;
using ColormapHandle = XidHandle<XFreeColormap>;
using CursorHandle = XidHandle<XFreeCursor>;
using PixmapHandle = XidHandle<XFreePixmap>;

struct GcDeleter {
    Display* Dpy = nullptr;
    void operator()(GC gc) const { XFreeGC(Dpy, gc); }
};
using GcPtr = std::unique_ptr<std::remove_pointer_t<GC>, GcDeleter>;

struct XImageDeleter {
    // The pixel memory of our images is never Xlib's: it is a vector or a shared segment that
    // its owner frees, so it is unhooked before the image goes.
    void operator()(XImage* image) const {
        image->data = nullptr;
        XDestroyImage(image);
    }
};
using XImagePtr = std::unique_ptr<XImage, XImageDeleter>;

// The atoms the backend talks to window managers with, fetched in one round trip.
struct Atoms {
    explicit Atoms(Display* display);

    Atom WmProtocols = X_NONE;
    Atom WmDeleteWindow = X_NONE;
    Atom NetWmName = X_NONE;
    Atom Utf8String = X_NONE;
    Atom NetWmState = X_NONE;
    Atom NetWmStateAbove = X_NONE;
    Atom MotifWmHints = X_NONE;
    Atom NetWmPid = X_NONE;
    Atom NetSupportingWmCheck = X_NONE;
    Atom NetWmIcon = X_NONE;
};

// The pixel layout our bitmaps already have: a TrueColor visual with 8-bit red, green and blue
// in the low three bytes of a 32-bit pixel.
bool IsArgbLayout(const Visual* visual);

// Reads a rectangle of the root window into a bitmap (opaque pixels). Parts off the screen
// stay black.
Bitmap32 ReadScreen(Display* display, const Rect& area);

}  // namespace platform::x11
