#include "platform/x11/X11Display.h"

#include "platform/x11/X11Backend.h"

#include <atomic>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>

namespace platform::x11 {

namespace {

// Only one trap is active at a time: traps are used on the UI thread, around a request or two.
std::atomic<bool> trapActive{false};
std::atomic<int> trappedError{0};

int ReportXError(Display* display, XErrorEvent* error) {
    if (trapActive.load()) {
        int none = 0;
        trappedError.compare_exchange_strong(none, error->error_code);
        return 0;
    }
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    char request[128] = {};
    std::string code = std::to_string(error->request_code);
    XGetErrorDatabaseText(display, "XRequest", code.c_str(), code.c_str(), request, sizeof request);
    // A bad request is our bug, or a window that went away under us; neither should end the
    // program, but it must be visible.
    std::fprintf(stderr, "telvaro: X error: %s (request %s, minor %d, resource 0x%lx)\n", text,
                 request, error->minor_code, error->resourceid);
    return 0;
}

std::once_flag xlibSetUp;

std::function<void()>& DisplayLostHandler() {
    static std::function<void()> handler;
    return handler;
}

// Xlib ends the process when this returns, and the display is useless from here on; the
// handler saves what it can first. Nothing else runs on the way out: static destructors would
// race libvlc's threads.
int ReportLostDisplay(Display*) {
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true)) {
        std::fprintf(stderr, "telvaro: the connection to the X server was lost\n");
        if (auto& handler = DisplayLostHandler()) {
            try {
                handler();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "telvaro: %s\n", e.what());
            }
        }
    }
    std::_Exit(1);
}

}  // namespace

}  // namespace platform::x11

namespace platform {

void SetDisplayLostHandler(std::function<void()> handler) {
    x11::DisplayLostHandler() = std::move(handler);
}

}  // namespace platform

namespace platform::x11 {

DisplayPtr OpenDisplay(const char* name) {
    std::call_once(xlibSetUp, [] {
        XInitThreads();
        XSetErrorHandler(ReportXError);
        XSetIOErrorHandler(ReportLostDisplay);
    });
    DisplayPtr display(XOpenDisplay(name));
    if (!display) {
        const char* shown = name ? name : std::getenv("DISPLAY");
        throw std::runtime_error(std::string("Cannot open display \"") + (shown ? shown : "") +
                                 "\"");
    }
    return display;
}

bool IsLocalDisplay(const char* name) {
    if (!name) name = std::getenv("DISPLAY");
    if (!name || !*name) return false;
    return name[0] == ':' || name[0] == '/' || std::strncmp(name, "unix:", 5) == 0;
}

ErrorTrap::ErrorTrap(Display* display) : display_(display) {
    // Errors of earlier requests belong to the handler, not to us.
    XSync(display_, False);
    trappedError.store(0);
    trapActive.store(true);
}

ErrorTrap::~ErrorTrap() {
    XSync(display_, False);
    trapActive.store(false);
}

int ErrorTrap::Sync() {
    XSync(display_, False);
    return trappedError.load();
}

Atoms::Atoms(Display* display) {
    const char* names[] = {"WM_PROTOCOLS",    "WM_DELETE_WINDOW", "_NET_WM_NAME",
                           "UTF8_STRING",     "_NET_WM_STATE",    "_NET_WM_STATE_ABOVE",
                           "_MOTIF_WM_HINTS", "_NET_WM_PID",      "_NET_SUPPORTING_WM_CHECK",
                           "_NET_WM_ICON"};
    Atom* fields[] = {&WmProtocols,          &WmDeleteWindow,  &NetWmName,    &Utf8String,
                      &NetWmState,           &NetWmStateAbove, &MotifWmHints, &NetWmPid,
                      &NetSupportingWmCheck, &NetWmIcon};
    constexpr int count = sizeof names / sizeof names[0];
    Atom atoms[count] = {};
    XInternAtoms(display, const_cast<char**>(names), count, False, atoms);
    for (int i = 0; i < count; ++i) *fields[i] = atoms[i];
}

bool IsArgbLayout(const Visual* visual) {
    return visual && visual->c_class == TrueColor && visual->red_mask == 0xFF0000 &&
           visual->green_mask == 0x00FF00 && visual->blue_mask == 0x0000FF;
}

Bitmap32 ReadScreen(Display* display, const Rect& area) {
    if (area.IsEmpty()) return Bitmap32();
    Bitmap32 result(area.Width(), area.Height(), 0xFF000000);
    int screen = DefaultScreen(display);
    Rect visible =
        area.Intersect(Rect{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)});
    if (visible.IsEmpty()) return result;

    XImagePtr image(XGetImage(display, RootWindow(display, screen), visible.Left, visible.Top,
                              unsigned(visible.Width()), unsigned(visible.Height()), AllPlanes,
                              ZPixmap));
    if (!image) return Bitmap32();
    int nativeOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    bool direct = image->bits_per_pixel == 32 && image->byte_order == nativeOrder;
    // The image owns its data here (XGetImage allocated it), so free it ourselves before the
    // deleter unhooks it.
    std::unique_ptr<char, decltype(&XFree)> data(image->data, &XFree);
    for (int y = 0; y < visible.Height(); ++y) {
        Pixel* out = result.ScanLine(visible.Top - area.Top + y) + (visible.Left - area.Left);
        if (direct) {
            const char* row = image->data + std::size_t(y) * std::size_t(image->bytes_per_line);
            for (int x = 0; x < visible.Width(); ++x) {
                std::uint32_t p = 0;
                std::memcpy(&p, row + std::size_t(x) * 4, 4);
                out[x] = 0xFF000000 | (p & 0xFFFFFF);
            }
        } else {
            for (int x = 0; x < visible.Width(); ++x)
                out[x] = 0xFF000000 | (Pixel(XGetPixel(image.get(), x, y)) & 0xFFFFFF);
        }
    }
    return result;
}

}  // namespace platform::x11
