// The X11 backend against a real (virtual) X server: pixels read back from the screen, input
// sent through xdotool, window-manager messages sent from a second connection.

#include "platform/x11/X11Backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gui/support/Xvfb.h"
#include "platform/WindowSystem.h"

// After our own headers: Xlib's macros (None, CursorShape, FocusIn) would clash with them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using platform::Backend;
using platform::Bitmap32;
using platform::NativeEvent;
using platform::NativeEventKind;
using platform::Pixel;
using platform::Point;
using platform::Rect;
using platform::Region;
using platform::SurfaceId;
using platform::SurfaceKind;
using platform::SurfaceParams;

// Default limit for the event waits below: WaitFor uses it unless a caller passes less, and the
// modifier test's pump loop stops after it.
constexpr int EVENT_TIMEOUT_MS = 5000;

// Deleter for the fixture's second connection, so it closes when the fixture is destroyed; a null
// pointer is never passed to it.
struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Runs a command line, never longer than ten seconds.
int RunTool(const std::string& command) { return std::system(("timeout 10 " + command).c_str()); }

// A pattern where neighbouring pixels differ, so an offset or a swapped channel shows.
Bitmap32 Pattern(int width, int height) {
    // Each channel comes from its own mix of x and y: red from x*7, green from y*5, blue from x^y.
    // Alpha is always 0xFF, so the pattern is fully opaque and survives a trip through the screen.
    // For example, (3,2) gives red 21, green 10, blue 1, which is 0xFF150A01. Values wrap at 256,
    // so x=40 gives red 280&0xFF = 24.
    Bitmap32 b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.SetPixel(x, y,
                       0xFF000000 | Pixel((x * 7) & 0xFF) << 16 | Pixel((y * 5) & 0xFF) << 8 |
                           Pixel((x ^ y) & 0xFF));
    return b;
}

// Each test gets the X server from XvfbTest, a backend under test, and `peer`, a second client
// that reads properties and plays the other desktop clients or a window manager.
class X11BackendTest : public guitest::XvfbTest {
protected:
    // Stops before building anything when the base could not bring up the server. `peer` opens the
    // display named by the DISPLAY environment variable.
    void SetUp() override {
        XvfbTest::SetUp();
        if (HasFatalFailure()) return;
        backend = platform::CreateX11Backend();
        peer.reset(XOpenDisplay(nullptr));
        ASSERT_TRUE(peer);
    }

    // Only Kind and Bounds are set, so all other parameters keep their defaults. Passing
    // show=false lets a test present pixels before the window maps.
    SurfaceId Create(SurfaceKind kind, const Rect& bounds, bool show = true) {
        SurfaceParams params;
        params.Kind = kind;
        params.Bounds = bounds;
        SurfaceId id = backend->CreateSurface(params);
        if (show) backend->Show(id, true);
        return id;
    }

    // Requests of two connections are not ordered against each other: a round trip on the
    // backend's connection makes sure the server has done everything it asked for, before
    // xdotool or the second connection look.
    void SyncBackend() { backend->CursorPosition(); }

    // The dirty region covers the whole bitmap, so every pixel is copied, not just a changed part.
    void PresentAll(SurfaceId id, const Bitmap32& pixels) {
        backend->Present(id, pixels, Region(pixels.Bounds()));
    }

    // Pumps events until one matches; everything seen on the way is kept in `seen`.
    std::optional<NativeEvent> WaitFor(const std::function<bool(const NativeEvent&)>& match,
                                       int timeoutMs = EVENT_TIMEOUT_MS) {
        // The deadline is fixed once, so a stream of events that do not match cannot stretch the
        // total wait. Each WaitEvent gets only what is left: with 5000 ms allowed and 1200 ms
        // already spent, the next call waits at most about 3800 ms.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            NativeEvent event;
            // The remaining time is checked before the call because WaitEvent(-1) waits without
            // end (see the Wake test). Passing a zero or negative remainder could therefore hang
            // instead of timing out.
            if (left.count() <= 0 || !backend->WaitEvent(event, int(left.count())))
                return std::nullopt;
            // Non-matching events are kept as well, in arrival order; the move test scans them
            // afterwards. Events pumped here are gone from the backend, so a later wait cannot see
            // them again.
            seen.push_back(event);
            if (match(event)) return event;
        }
    }

    // Takes the first event of that kind still in the queue, even one caused by an earlier action,
    // with the default timeout.
    std::optional<NativeEvent> WaitForKind(NativeEventKind kind) {
        return WaitFor([kind](const NativeEvent& e) { return e.Kind == kind; });
    }

    // Reads a property of a window through the second connection.
    template <typename T>
    std::vector<T> Property(std::uint64_t window, const char* name, Atom type) {
        // Passing False creates the atom if the server does not know the name yet. The read starts
        // at offset 0 and does not delete the property. The length of 65536 counts 32-bit units,
        // which is ample: the three-size icon below needs 2+256 + 2+1024 + 2+2304 = 3590 items.
        // When the property is missing or the read fails, nothing is appended, so callers compare
        // against an empty vector.
        Atom property = XInternAtom(peer.get(), name, False);
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::vector<T> values;
        if (XGetWindowProperty(peer.get(), Window(window), property, 0, 65536, False, type,
                               &actualType, &format, &count, &after, &data) == Success &&
            data) {
            // Xlib hands 32-bit properties over as longs, 8-bit ones as chars.
            if (format == 32)
                for (unsigned long i = 0; i < count; ++i)
                    values.push_back(T(reinterpret_cast<long*>(data)[i]));
            else
                for (unsigned long i = 0; i < count; ++i) values.push_back(T(data[i]));
        }
        if (data) XFree(data);
        return values;
    }

    // Owned by the fixture; the modifier test moves it into a WindowSystem, which leaves this
    // pointer null for the rest of that test.
    std::unique_ptr<Backend> backend;
    // The second client connection, separate from the backend's own connection.
    DisplayPtr peer;
    // Every event WaitFor has pumped during the test, matching or not.
    std::vector<NativeEvent> seen;
};

// No server is expected at display :64999. rfind with position 0 only matches at the start, so the
// check asks that the message begins with the words.
TEST_F(X11BackendTest, UnreachableDisplayIsReported) {
    try {
        platform::CreateX11Backend(":64999");
        FAIL() << "no error for a display that is not there";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot open display", 0), 0u) << e.what();
    }
}

// Comparing the grab with the bitmap shows the window sits exactly at its bounds on the screen,
// with no frame and no offset.
TEST_F(X11BackendTest, PresentedPixelsReachTheScreenExactly) {
    Rect bounds = Rect::FromSize(200, 150, 64, 48);
    SurfaceId id = Create(SurfaceKind::Managed, bounds);
    Bitmap32 pattern = Pattern(64, 48);
    PresentAll(id, pattern);
    EXPECT_EQ(backend->GrabScreen(bounds), pattern);

    // Only the dirty part is copied: the rest keeps the first frame.
    Bitmap32 second(64, 48, 0xFF102030);
    // FromSize(8,4,20,10) covers x 8 to 27 and y 4 to 13. The first loop checks two of its corners
    // and one inside point; the second checks the pixels just past its left, right and bottom
    // edges plus the far corner of the surface.
    Rect dirty = Rect::FromSize(8, 4, 20, 10);
    backend->Present(id, second, Region(dirty));
    Bitmap32 shown = backend->GrabScreen(bounds);
    for (Point p : {Point{8, 4}, Point{27, 13}, Point{15, 9}})
        EXPECT_EQ(shown.GetPixel(p.X, p.Y), 0xFF102030u) << p.X << "," << p.Y;
    for (Point p : {Point{7, 4}, Point{28, 13}, Point{8, 14}, Point{63, 47}})
        EXPECT_EQ(shown.GetPixel(p.X, p.Y), pattern.GetPixel(p.X, p.Y)) << p.X << "," << p.Y;
}

// A popup is created hidden, so the pixels are presented before any map or Expose. The 100 ms wait
// at the end shows that a map yields a single Exposed.
TEST_F(X11BackendTest, PixelsPresentedBeforeMappingAppearOnExpose) {
    Rect bounds = Rect::FromSize(40, 500, 30, 20);
    SurfaceId id = Create(SurfaceKind::Popup, bounds, false);
    Bitmap32 pattern = Pattern(30, 20);
    PresentAll(id, pattern);
    backend->Show(id, true);
    auto exposed = WaitForKind(NativeEventKind::Exposed);
    ASSERT_TRUE(exposed);
    EXPECT_EQ(exposed->Surface, id);
    EXPECT_EQ(backend->GrabScreen(bounds), pattern);
    // However many rectangles X reported, the surface hears about it once.
    EXPECT_FALSE(
        WaitFor([](const NativeEvent& e) { return e.Kind == NativeEventKind::Exposed; }, 100));
}

// The first thing the screen shows of a window is what was presented before it mapped, before
// the backend has read a single event: whether the window maps at once (no window manager) or
// later, when a window manager maps it for us.
TEST_F(X11BackendTest, TheFirstPixelsOnTheScreenAreThosePresentedBeforeMapping) {
    // With no window manager, Show maps at once. The round trip lets the grab see the result
    // without the backend reading any events.
    Rect bounds = Rect::FromSize(600, 300, 50, 40);
    Bitmap32 pattern = Pattern(50, 40);
    SurfaceId direct = Create(SurfaceKind::Managed, bounds, false);
    PresentAll(direct, pattern);
    backend->Show(direct, true);
    SyncBackend();
    EXPECT_EQ(backend->GrabScreen(bounds), pattern) << "the window showed something else first";
    backend->Show(direct, false);

    // The second connection plays the window manager: our map reaches it as a request, and
    // it maps the window itself; then the screen is read without the backend pumping events.
    Window root = DefaultRootWindow(peer.get());
    // Selecting SubstructureRedirect on the root makes `peer` the window manager: map requests for
    // top-level windows reach it as MapRequest events instead of taking effect. XSync puts the
    // selection in place before the backend's Show.
    XSelectInput(peer.get(), root, SubstructureRedirectMask);
    XSync(peer.get(), False);
    Rect managedBounds = Rect::FromSize(700, 400, 50, 40);
    SurfaceId managed = Create(SurfaceKind::Managed, managedBounds, false);
    PresentAll(managed, pattern);
    backend->Show(managed, true);
    SyncBackend();
    bool requested = false;
    // The backend's round trip has already finished, so the server produced the MapRequest before
    // this point, and XPending reads it from peer's connection.
    while (XPending(peer.get()) > 0) {
        XEvent e;
        XNextEvent(peer.get(), &e);
        if (e.type == MapRequest && e.xmaprequest.window == Window(backend->NativeHandle(managed)))
            requested = true;
    }
    ASSERT_TRUE(requested) << "the map did not go through the window manager";
    // Peer maps the window itself, as a window manager would. XSync makes the map complete before
    // the grab.
    XMapWindow(peer.get(), Window(backend->NativeHandle(managed)));
    XSync(peer.get(), False);
    EXPECT_EQ(backend->GrabScreen(managedBounds), pattern);
}

// What is presented while the window is minimised shows the moment it is back, whoever brings
// it back.
TEST_F(X11BackendTest, PixelsPresentedWhileMinimisedShowWhenTheWindowIsBack) {
    // The first half has the backend minimise and restore the window itself. The second half has
    // an outside client map it with xdotool, and the backend must report that as Restored.
    Rect bounds = Rect::FromSize(600, 500, 30, 20);
    SurfaceId id = Create(SurfaceKind::Managed, bounds);
    PresentAll(id, Pattern(30, 20));
    backend->Minimize(id);
    const Bitmap32 meanwhile(30, 20, 0xFF336699);
    PresentAll(id, meanwhile);
    backend->Restore(id);
    SyncBackend();
    EXPECT_EQ(backend->GrabScreen(bounds), meanwhile);

    backend->Minimize(id);
    const Bitmap32 later(30, 20, 0xFF996633);
    PresentAll(id, later);
    ASSERT_EQ(RunTool("xdotool windowmap " + std::to_string(backend->NativeHandle(id))), 0);
    ASSERT_TRUE(WaitForKind(NativeEventKind::Restored));
    SyncBackend();
    EXPECT_EQ(backend->GrabScreen(bounds), later);
}

// The desktop's pictures of a top-level window: every size given, in order, as width, height
// and straight ARGB rows; an empty list takes them away, and a child window has none.
TEST_F(X11BackendTest, IconPicturesBecomeTheWindowsNetWmIcon) {
    // Each picture gets a half-transparent pixel and a fully transparent one, to show alpha is
    // stored as given and not premultiplied or dropped.
    SurfaceId id = Create(SurfaceKind::Managed, Rect::FromSize(20, 20, 40, 30), false);
    std::vector<Bitmap32> pictures;
    for (int size : {16, 32, 48}) {
        Bitmap32 picture = Pattern(size, size);
        picture.SetPixel(0, 0, 0x80FF0000);  // half-transparent red stays as it is
        picture.SetPixel(size - 1, size - 1, 0x00000000);
        pictures.push_back(picture);
    }
    backend->SetIcon(id, pictures);
    SyncBackend();
    const std::uint64_t window = backend->NativeHandle(id);
    // The expected layout, for each picture in the order given: width, height, then the pixels row
    // by row from the top, each as one ARGB value. For 16, 32 and 48 that is 3590 items.
    std::vector<std::uint32_t> expected;
    for (const Bitmap32& picture : pictures) {
        expected.push_back(std::uint32_t(picture.Width()));
        expected.push_back(std::uint32_t(picture.Height()));
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x) expected.push_back(picture.GetPixel(x, y));
    }
    EXPECT_EQ(Property<std::uint32_t>(window, "_NET_WM_ICON", XA_CARDINAL), expected);

    // An empty list removes the property, so reading it back yields nothing.
    backend->SetIcon(id, {});
    SyncBackend();
    EXPECT_TRUE(Property<std::uint32_t>(window, "_NET_WM_ICON", XA_CARDINAL).empty());

    // Child windows are not top-level, so SetIcon on one leaves no _NET_WM_ICON behind.
    SurfaceParams child;
    child.Kind = SurfaceKind::Child;
    child.Parent = id;
    child.Bounds = Rect::FromSize(0, 0, 10, 10);
    SurfaceId inside = backend->CreateSurface(child);
    backend->SetIcon(inside, pictures);
    SyncBackend();
    EXPECT_TRUE(Property<std::uint32_t>(backend->NativeHandle(inside), "_NET_WM_ICON", XA_CARDINAL)
                    .empty());
}

TEST_F(X11BackendTest, ManagedSurfaceTellsTheWindowManagerWhatItIs) {
    SurfaceParams params;
    params.Bounds = Rect::FromSize(10, 20, 120, 90);
    // The UTF-8 title must appear unchanged in _NET_WM_NAME. WM_NAME is read as STRING, which
    // holds Latin-1: the en dash has no Latin-1 form and becomes '?', while é becomes the single
    // byte 0xE9.
    params.Title = "Telvaro \xE2\x80\x93 caf\xC3\xA9";  // an en dash (not Latin-1) and an é
    params.StayOnTop = true;
    SurfaceId id = backend->CreateSurface(params);
    backend->Show(id, true);
    SyncBackend();
    std::uint64_t window = backend->NativeHandle(id);
    ASSERT_NE(window, 0u);

    Atom utf8 = XInternAtom(peer.get(), "UTF8_STRING", False);
    auto netName = Property<char>(window, "_NET_WM_NAME", utf8);
    EXPECT_EQ(std::string(netName.begin(), netName.end()), params.Title);
    auto wmName = Property<char>(window, "WM_NAME", XA_STRING);
    EXPECT_EQ(std::string(wmName.begin(), wmName.end()), "Telvaro ? caf\xE9");

    // StayOnTop is expected to put _NET_WM_STATE_ABOVE among the window's states.
    Atom above = XInternAtom(peer.get(), "_NET_WM_STATE_ABOVE", False);
    auto state = Property<Atom>(window, "_NET_WM_STATE", XA_ATOM);
    EXPECT_NE(std::find(state.begin(), state.end(), above), state.end());

    // Motif hints are five longs: flags, functions, decorations, input mode and status. Flag bit 2
    // marks the decorations field as used, and a decorations value of 0 asks for no frame.
    auto motif = Property<long>(window, "_MOTIF_WM_HINTS", AnyPropertyType);
    ASSERT_EQ(motif.size(), 5u);
    EXPECT_TRUE(motif[0] & 2) << "decorations field not marked";
    EXPECT_EQ(motif[2], 0) << "the window manager would draw a frame";

    Atom deleteWindow = XInternAtom(peer.get(), "WM_DELETE_WINDOW", False);
    auto protocols = Property<Atom>(window, "WM_PROTOCOLS", XA_ATOM);
    EXPECT_NE(std::find(protocols.begin(), protocols.end(), deleteWindow), protocols.end());

    // Equal minimum and maximum sizes, both matching the bounds, keep a window manager from
    // resizing the window. USPosition asks it to keep the given position.
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(peer.get(), Window(window), &hints, &supplied));
    EXPECT_TRUE(hints.flags & USPosition);
    EXPECT_EQ(hints.min_width, 120);
    EXPECT_EQ(hints.max_width, 120);
    EXPECT_EQ(hints.min_height, 90);
    EXPECT_EQ(hints.max_height, 90);

    // Turning it off while mapped goes through the window manager; without one the property
    // stays ours to read only before mapping, so check the hidden case.
    backend->Show(id, false);
    // Because the window is hidden, the backend can rewrite the property itself, so it is read
    // back empty.
    backend->SetStayOnTop(id, false);
    SyncBackend();
    EXPECT_TRUE(Property<Atom>(window, "_NET_WM_STATE", XA_ATOM).empty());

    // Managed windows go through a window manager and so are not override-redirect. Popups are, so
    // a window manager leaves them alone.
    XWindowAttributes attributes{};
    XGetWindowAttributes(peer.get(), Window(window), &attributes);
    EXPECT_FALSE(attributes.override_redirect);
    SurfaceId popup = Create(SurfaceKind::Popup, Rect::FromSize(0, 0, 10, 10));
    SyncBackend();
    XGetWindowAttributes(peer.get(), Window(backend->NativeHandle(popup)), &attributes);
    EXPECT_TRUE(attributes.override_redirect);
}

// The surface's top-left is at (300,200), so a click at screen (340,230) arrives at surface
// position (40,30).
TEST_F(X11BackendTest, MouseButtonsAndWheelArriveRelativeToTheSurface) {
    Rect bounds = Rect::FromSize(300, 200, 100, 80);
    SurfaceId id = Create(SurfaceKind::Managed, bounds);
    PresentAll(id, Pattern(100, 80));
    SyncBackend();
    ASSERT_EQ(RunTool("xdotool mousemove 340 230 click 1"), 0);

    auto down = WaitForKind(NativeEventKind::ButtonDown);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->Surface, id);
    EXPECT_EQ(down->Button, platform::ButtonLeft);
    EXPECT_EQ(down->Position, (Point{40, 30}));
    EXPECT_EQ(down->ScreenPosition, (Point{340, 230}));
    auto up = WaitForKind(NativeEventKind::ButtonUp);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->Button, platform::ButtonLeft);
    EXPECT_EQ(up->Position, (Point{40, 30}));
    EXPECT_EQ(backend->CursorPosition(), (Point{340, 230}));

    // xdotool buttons 4 and 5 are X's wheel up and down. The backend reports each as a Wheel event
    // carrying +1 or -1 in Button, collected here in order.
    ASSERT_EQ(RunTool("xdotool click 3 click 4 click 5"), 0);
    auto right = WaitForKind(NativeEventKind::ButtonDown);
    ASSERT_TRUE(right);
    EXPECT_EQ(right->Button, platform::ButtonRight);
    std::vector<int> wheel;
    while (wheel.size() < 2) {
        auto notch = WaitForKind(NativeEventKind::Wheel);
        ASSERT_TRUE(notch);
        wheel.push_back(notch->Button);
    }
    EXPECT_EQ(wheel, (std::vector<int>{1, -1}));
}

// Shift and Control held down at a real click reach the window procedure as MK_SHIFT and
// MK_CONTROL beside MK_LBUTTON.
TEST_F(X11BackendTest, ModifiersHeldAtAClickReachTheWindowAsKeyFlags) {
    // The keys held during a click, paired with the wParam the window procedure should receive.
    struct Case {
        std::vector<std::string> Held;
        platform::WPARAM Keys;
    };
    const Case cases[] = {
        {{}, platform::MK_LBUTTON},
        {{"shift"}, platform::MK_LBUTTON | platform::MK_SHIFT},
        {{"ctrl"}, platform::MK_LBUTTON | platform::MK_CONTROL},
        {{"shift", "ctrl"}, platform::MK_LBUTTON | platform::MK_SHIFT | platform::MK_CONTROL},
    };
    // The backend now belongs to the WindowSystem; from here on it is reached through
    // ws.GetBackend().
    platform::WindowSystem ws(std::move(backend));
    std::optional<platform::WPARAM> keys;
    platform::CreateParams params;
    params.ClassName = "ClickTarget";
    params.Style = platform::WS_POPUP | platform::WS_VISIBLE;
    params.Bounds = Rect::FromSize(200, 150, 120, 90);
    // Records the wParam of each left-button press and hands every message on to the default
    // procedure.
    params.Proc = platform::MakeWndProc(
        [&](platform::WindowHandle h, platform::UINT m, platform::WPARAM wp, platform::LPARAM lp) {
            if (m == platform::WM_LBUTTONDOWN) keys = wp;
            return ws.DefWindowProc(h, m, wp, lp);
        });
    ws.CreateWindow(params);
    ws.ProcessPending();
    // The clicks land at x 230, 250, 270 and 290 with y 190, all inside the window's 200..320 by
    // 150..240.
    int x = 210;
    for (const Case& c : cases) {
        // Each click lands apart from the one before, so none makes a double click.
        x += 20;
        std::string command = "xdotool mousemove " + std::to_string(x) + " 190";
        for (const std::string& key : c.Held) command += " keydown " + key;
        command += " click 1";
        // Keys are released in reverse order, so none is still held when the next case starts.
        for (auto key = c.Held.rbegin(); key != c.Held.rend(); ++key) command += " keyup " + *key;
        SCOPED_TRACE(command);
        // Cleared so a value left over from the previous case cannot end this case's wait.
        keys.reset();
        ws.GetBackend().CursorPosition();  // the window is on the screen before xdotool looks
        ASSERT_EQ(RunTool(command), 0);
        auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(EVENT_TIMEOUT_MS);
        while (!keys && std::chrono::steady_clock::now() < deadline) ws.PumpOnce(100);
        ASSERT_TRUE(keys);
        EXPECT_EQ(*keys, c.Keys);
    }
}

// (120,120) is inside the 100..150 square and (300,300) is outside it, so the second move must
// yield PointerLeft for this surface.
TEST_F(X11BackendTest, PointerLeavingIsReportedAndAGrabKeepsTheMotion) {
    SurfaceId id = Create(SurfaceKind::Managed, Rect::FromSize(100, 100, 50, 50));
    PresentAll(id, Pattern(50, 50));
    SyncBackend();
    ASSERT_EQ(RunTool("xdotool mousemove 120 120"), 0);
    ASSERT_TRUE(WaitForKind(NativeEventKind::MouseMove));
    ASSERT_EQ(RunTool("xdotool mousemove 300 300"), 0);
    auto left = WaitForKind(NativeEventKind::PointerLeft);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->Surface, id);

    // While grabbed (a drag), motion far outside still comes to the surface.
    ASSERT_EQ(RunTool("xdotool mousemove 120 120"), 0);
    ASSERT_TRUE(WaitForKind(NativeEventKind::MouseMove));
    backend->GrabPointer(id, true);
    SyncBackend();
    ASSERT_EQ(RunTool("xdotool mousemove 400 260"), 0);
    auto outside = WaitFor([](const NativeEvent& e) {
        return e.Kind == NativeEventKind::MouseMove && e.ScreenPosition == Point{400, 260};
    });
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->Surface, id);
    // Position stays relative to the surface even far outside it: 400-100 and 260-100.
    EXPECT_EQ(outside->Position, (Point{300, 160}));

    // After the grab is released, motion outside the surface must produce no MouseMove within 200
    // ms.
    backend->GrabPointer(id, false);
    SyncBackend();
    ASSERT_EQ(RunTool("xdotool mousemove 410 270"), 0);
    EXPECT_FALSE(
        WaitFor([](const NativeEvent& e) { return e.Kind == NativeEventKind::MouseMove; }, 200));
}

TEST_F(X11BackendTest, KeysArriveAsVirtualKeysWithTheirText) {
    struct Case {
        const char* Keys;
        std::uint32_t VirtualKey;
        const char* Text;
        unsigned Modifiers;
    };
    // Letters arrive as the upper-case code whether or not shift is held; only Text follows shift.
    // Left and F5 carry empty text, while Escape, Delete, Return and space carry a control or
    // space character.
    const Case cases[] = {
        {"Escape", 0x1B, "\x1b", 0},
        {"a", 'A', "a", 0},
        {"shift+a", 'A', "A", platform::ModShift},
        {"ctrl+Left", 0x25, "", platform::ModControl},
        {"7", '7', "7", 0},
        {"F5", 0x74, "", 0},
        {"Delete", 0x2E, "\x7f", 0},
        {"Return", 0x0D, "\r", 0},
        {"space", 0x20, " ", 0},
    };
    SurfaceId id = Create(SurfaceKind::Managed, Rect::FromSize(500, 400, 60, 60));
    PresentAll(id, Pattern(60, 60));
    // xdotool key without a target window types into whatever has the focus, so the surface must
    // hold it.
    backend->SetFocus(id);
    SyncBackend();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Keys);
        ASSERT_EQ(RunTool(std::string("xdotool key ") + c.Keys), 0);
        // The match also requires the case's VirtualKey, so events for the held Shift or Control
        // key are skipped.
        auto down = WaitFor([&](const NativeEvent& e) {
            return e.Kind == NativeEventKind::KeyDown && e.VirtualKey == c.VirtualKey;
        });
        ASSERT_TRUE(down);
        EXPECT_EQ(down->Surface, id);
        EXPECT_EQ(down->Text, c.Text);
        EXPECT_EQ(down->Modifiers, c.Modifiers);
        auto up = WaitFor([&](const NativeEvent& e) {
            return e.Kind == NativeEventKind::KeyUp && e.VirtualKey == c.VirtualKey;
        });
        ASSERT_TRUE(up);
    }
}

TEST_F(X11BackendTest, WaitEventTimesOutAndWakeEndsAnEndlessWait) {
    NativeEvent event;
    // With nothing queued, a 30 ms wait ends with false.
    EXPECT_FALSE(backend->WaitEvent(event, 30));

    // If Wake were lost the wait would never end: a watchdog ends the program instead.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    // A hung WaitEvent(-1) cannot be interrupted, so after 10 s the watchdog ends the whole
    // process. Because the predicate is checked first, a flag set before the watchdog starts
    // waiting still counts, and spurious wakeups are handled.
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!done.wait_for(lock, std::chrono::seconds(10), [&] { return finished; })) {
            std::fprintf(stderr, "WaitEvent(-1) did not return after Wake\n");
            std::_Exit(1);
        }
    });
    // Wake is called from another thread and may run before WaitEvent starts. The expectations
    // below still demand the Wake event, so a Wake sent early must not be lost.
    std::thread waker([&] { backend->Wake(); });
    bool got = backend->WaitEvent(event, -1);
    {
        // The flag is set under the mutex before notifying, so the watchdog cannot miss it between
        // its check and its wait.
        std::lock_guard lock(mutex);
        finished = true;
    }
    done.notify_all();
    waker.join();
    watchdog.join();
    EXPECT_TRUE(got);
    EXPECT_EQ(event.Kind, NativeEventKind::Wake);
    // One Wake, one Wake event.
    EXPECT_FALSE(backend->WaitEvent(event, 30));
}

// The child sits at (20,30) inside the parent and is 80x60, so it covers x 20..99 and y 30..89 of
// the grab.
TEST_F(X11BackendTest, ChildSurfaceIsANativeChildWindowWithItsOwnPixels) {
    Rect bounds = Rect::FromSize(600, 100, 200, 150);
    SurfaceId top = Create(SurfaceKind::Managed, bounds);
    PresentAll(top, Bitmap32(200, 150, 0xFF0000FF));
    SurfaceParams params;
    params.Kind = SurfaceKind::Child;
    params.Parent = top;
    params.Bounds = Rect::FromSize(20, 30, 80, 60);
    SurfaceId child = backend->CreateSurface(params);
    backend->Show(child, true);
    PresentAll(child, Bitmap32(80, 60, 0xFFFF0000));

    SyncBackend();
    std::uint64_t handle = backend->NativeHandle(child);
    ASSERT_NE(handle, 0u);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // XQueryTree returns the child list even though only the parent is wanted; the list is freed
    // right after.
    ASSERT_TRUE(XQueryTree(peer.get(), Window(handle), &root, &parent, &children, &count));
    if (children) XFree(children);
    EXPECT_EQ(parent, Window(backend->NativeHandle(top)));

    Bitmap32 shown = backend->GrabScreen(bounds);
    // Each corner of the child is checked against the pixel just diagonally outside it, which must
    // still be the parent's blue.
    EXPECT_EQ(shown.GetPixel(19, 29), 0xFF0000FFu);
    EXPECT_EQ(shown.GetPixel(20, 30), 0xFFFF0000u);
    EXPECT_EQ(shown.GetPixel(99, 89), 0xFFFF0000u);
    EXPECT_EQ(shown.GetPixel(100, 90), 0xFF0000FFu);

    // Destroying the parent takes the child along.
    backend->DestroySurface(top);
    // After the parent is destroyed, the child's id is no longer valid: its handle reads as 0 and
    // Show rejects it with invalid_argument.
    EXPECT_EQ(backend->NativeHandle(child), 0u);
    EXPECT_THROW(backend->Show(child, false), std::invalid_argument);
}

TEST_F(X11BackendTest, ShapeLetsTheScreenShowThroughAndCanBeRemoved) {
    Rect bounds = Rect::FromSize(100, 600, 100, 80);
    // The screen under the popup is read before the popup exists, so it can be compared with what
    // shows through the cut-out part.
    Bitmap32 behind = backend->GrabScreen(bounds);
    SurfaceId id = Create(SurfaceKind::Popup, bounds);
    Bitmap32 red(100, 80, 0xFFFF0000);
    PresentAll(id, red);
    // As the points checked below show, these rectangles are given as left, top, right and bottom,
    // with right and bottom excluded. The shape is the left half plus the bottom strip of the
    // right half, x 50..99 and y 60..79.
    Region shape(Rect{0, 0, 50, 80});
    shape.Union(Rect{50, 60, 100, 80});
    backend->SetShape(id, &shape);
    Bitmap32 shown = backend->GrabScreen(bounds);
    EXPECT_EQ(shown.GetPixel(10, 10), 0xFFFF0000u);
    EXPECT_EQ(shown.GetPixel(70, 70), 0xFFFF0000u);
    EXPECT_EQ(shown.GetPixel(70, 10), behind.GetPixel(70, 10));
    // (50,59) lies just right of the left half and just above the bottom strip, so it must show
    // the screen behind.
    EXPECT_EQ(shown.GetPixel(50, 59), behind.GetPixel(50, 59));

    // Passing null removes the shape. The surface is presented again before the whole of it is
    // compared with red.
    backend->SetShape(id, nullptr);
    PresentAll(id, red);
    EXPECT_EQ(backend->GrabScreen(bounds), red);
}

TEST_F(X11BackendTest, DeleteWindowMessageBecomesCloseRequest) {
    SurfaceId id = Create(SurfaceKind::Managed, Rect::FromSize(50, 50, 40, 40));
    SyncBackend();
    // Built as a window manager would build it: a format-32 WM_PROTOCOLS message with the protocol
    // atom and a time in its data.
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = Window(backend->NativeHandle(id));
    message.xclient.message_type = XInternAtom(peer.get(), "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = long(XInternAtom(peer.get(), "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    // With an empty event mask and no propagation, XSendEvent delivers the event to the client
    // that created the window, which is the backend.
    ASSERT_TRUE(XSendEvent(peer.get(), message.xclient.window, False, NoEventMask, &message));
    XSync(peer.get(), False);
    auto close = WaitForKind(NativeEventKind::CloseRequest);
    ASSERT_TRUE(close);
    EXPECT_EQ(close->Surface, id);
}

TEST_F(X11BackendTest, MovesByOthersAreReportedButOurOwnAreNot) {
    SurfaceId id = Create(SurfaceKind::Managed, Rect::FromSize(10, 10, 70, 50));
    // The backend's own two moves come before the outside move. If they echoed back, they would
    // show up in `seen` as Moved events with other bounds.
    backend->SetBounds(id, Rect::FromSize(50, 60, 70, 50));
    backend->SetBounds(id, Rect::FromSize(55, 65, 70, 50));
    std::uint64_t window = backend->NativeHandle(id);
    SyncBackend();
    ASSERT_EQ(RunTool("xdotool windowmove " + std::to_string(window) + " 400 300"), 0);
    auto moved = WaitForKind(NativeEventKind::Moved);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->Surface, id);
    EXPECT_EQ(moved->Bounds, Rect::FromSize(400, 300, 70, 50));
    // Every Moved event pumped so far must carry the outside move's bounds; one at (50,60) or
    // (55,65) would be an echo of the backend's own move.
    for (const NativeEvent& e : seen) {
        if (e.Kind == NativeEventKind::Moved) {
            EXPECT_EQ(e.Bounds, moved->Bounds) << "an echo of our own move was reported";
        }
    }
}

TEST_F(X11BackendTest, MinimisedSurfaceLeavesTheScreenAndAMapByOthersRestoresIt) {
    Rect bounds = Rect::FromSize(300, 200, 40, 30);
    SurfaceId id = Create(SurfaceKind::Managed, bounds);
    Bitmap32 pattern = Pattern(40, 30);
    PresentAll(id, pattern);
    // The first Exposed is used up here so that the later Exposed wait can only match the one that
    // follows the restore.
    ASSERT_TRUE(WaitForKind(NativeEventKind::Exposed));
    const std::string window = std::to_string(backend->NativeHandle(id));
    auto mapState = [&] {
        XWindowAttributes attributes{};
        XGetWindowAttributes(peer.get(), Window(backend->NativeHandle(id)), &attributes);
        return attributes.map_state;
    };
    auto minimisingNews = [](const NativeEvent& e) {
        return e.Kind == NativeEventKind::Minimized || e.Kind == NativeEventKind::Restored;
    };

    // No window manager runs: the window leaves the screen by our own hand, and says nothing.
    backend->Minimize(id);
    SyncBackend();
    // With no window manager, minimising unmaps the window, and the screen no longer shows its
    // pixels.
    EXPECT_EQ(mapState(), IsUnmapped);
    EXPECT_NE(backend->GrabScreen(bounds), pattern);
    EXPECT_FALSE(WaitFor(minimisingNews, 200)) << "our own minimise came back as news";

    // Someone else maps it: the user brought it back, and it shows its pixels again.
    ASSERT_EQ(RunTool("xdotool windowmap " + window), 0);
    auto restored = WaitForKind(NativeEventKind::Restored);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->Surface, id);
    ASSERT_TRUE(WaitForKind(NativeEventKind::Exposed));
    EXPECT_EQ(backend->GrabScreen(bounds), pattern);

    // Minimised and restored by ourselves at once: no stale news of either.
    backend->Minimize(id);
    backend->Restore(id);
    SyncBackend();
    EXPECT_EQ(mapState(), IsViewable);
    EXPECT_FALSE(WaitFor(minimisingNews, 300));

    // Someone else unmapping a shown window (a window manager iconifying it) minimised it.
    ASSERT_EQ(RunTool("xdotool windowunmap " + window), 0);
    auto minimized = WaitForKind(NativeEventKind::Minimized);
    ASSERT_TRUE(minimized);
    EXPECT_EQ(minimized->Surface, id);
}

TEST_F(X11BackendTest, WithAWindowManagerMinimiseAsksItToIconify) {
    SurfaceId id = Create(SurfaceKind::Managed, Rect::FromSize(500, 200, 40, 30));
    SyncBackend();
    // The second connection plays the window manager: it announces itself on the root and
    // takes the requests that concern top-level windows.
    Window root = DefaultRootWindow(peer.get());
    // A window named in _NET_SUPPORTING_WM_CHECK on the root tells clients that a window manager
    // runs. The backend is then expected to ask for iconifying instead of unmapping.
    Window check = XCreateSimpleWindow(peer.get(), root, 0, 0, 1, 1, 0, 0, 0);
    Atom supporting = XInternAtom(peer.get(), "_NET_SUPPORTING_WM_CHECK", False);
    // Window is an unsigned long, which is what Xlib expects for the items of a format-32
    // property.
    XChangeProperty(peer.get(), root, supporting, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&check), 1);
    XSelectInput(peer.get(), root, SubstructureRedirectMask);
    XSync(peer.get(), False);

    backend->Minimize(id);
    SyncBackend();
    // The second XSync makes sure the message the backend sent to the root is in peer's queue
    // before it is drained.
    XSync(peer.get(), False);
    Atom changeState = XInternAtom(peer.get(), "WM_CHANGE_STATE", False);
    bool asked = false;
    while (XPending(peer.get()) > 0) {
        XEvent e;
        XNextEvent(peer.get(), &e);
        if (e.type == ClientMessage && e.xclient.message_type == changeState &&
            e.xclient.window == Window(backend->NativeHandle(id)))
            asked = e.xclient.data.l[0] == IconicState;
    }
    EXPECT_TRUE(asked) << "the window manager was not asked to iconify the window";
    XWindowAttributes attributes{};
    XGetWindowAttributes(peer.get(), Window(backend->NativeHandle(id)), &attributes);
    // Only the window manager may take the window off the screen; the backend itself leaves it
    // mapped.
    EXPECT_EQ(attributes.map_state, IsViewable) << "the window left the screen by itself";

    // The announcement and its check window are removed, so the display no longer appears to have
    // a window manager.
    XDeleteProperty(peer.get(), root, supporting);
    XDestroyWindow(peer.get(), check);
    XSync(peer.get(), False);
}

// A click-through layered surface lets the pointer reach the window under it; turned back, it
// takes the clicks itself.
TEST_F(X11BackendTest, ClickPassesThroughAClickThroughLayeredSurface) {
    SurfaceId under = Create(SurfaceKind::Managed, Rect::FromSize(500, 100, 120, 80));
    PresentAll(under, Pattern(120, 80));
    SurfaceParams params;
    params.Kind = SurfaceKind::Popup;
    params.Bounds = Rect::FromSize(530, 120, 40, 30);
    params.Layered = true;
    SurfaceId over = backend->CreateSurface(params);
    backend->Show(over, true);
    PresentAll(over, Bitmap32(40, 30, 0xC0FF4000));
    backend->SetInputTransparent(over, true);
    SyncBackend();

    auto clickAt = [&](int x, int y) {
        EXPECT_EQ(RunTool("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                          " click 1"),
                  0);
        return WaitForKind(NativeEventKind::ButtonDown);
    };
    // The click falls inside the layered surface's 530..569 by 120..149, yet reaches the window
    // under it: (545-500, 135-100) gives (45,35).
    auto down = clickAt(545, 135);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->Surface, under);
    EXPECT_EQ(down->Position, (Point{45, 35}));

    backend->SetInputTransparent(over, false);
    SyncBackend();
    // The first click's ButtonUp is taken before the second click, so that click's press is the
    // next ButtonDown.
    ASSERT_TRUE(WaitForKind(NativeEventKind::ButtonUp));
    // With click-through off, the same spot now reaches the layered surface itself: (546-530,
    // 136-120) gives (16,16).
    down = clickAt(546, 136);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->Surface, over);
    EXPECT_EQ(down->Position, (Point{16, 16}));
}

// Without a compositor (Xvfb has none) a layered surface is laid over what the screen shows.
TEST_F(X11BackendTest, LayeredSurfaceIsComposedOverTheScreenBehindIt) {
    Rect first = Rect::FromSize(700, 600, 40, 30);
    Rect second = first.Offset(15, 10);  // overlaps the first place
    // The screen is read before the surface exists, over the union of both places. Since the
    // second place is offset by +15 and +10, the union starts at (700,600), which is why the
    // offsets below subtract those numbers.
    Bitmap32 behind = backend->GrabScreen(first.Union(second));
    SurfaceParams params;
    params.Kind = SurfaceKind::Popup;
    params.Bounds = first;
    params.Layered = true;
    SurfaceId id = backend->CreateSurface(params);
    backend->Show(id, true);
    Bitmap32 pixels(40, 30, 0x80FF4000);
    pixels.SetPixel(0, 0, 0xFF00FF00);  // opaque stays as it is
    pixels.SetPixel(1, 0, 0x00FFFFFF);  // transparent shows the screen
    PresentAll(id, pixels);

    auto expectComposed = [&](const Rect& place) {
        Bitmap32 shown = backend->GrabScreen(place);
        for (int y = 0; y < place.Height(); ++y)
            for (int x = 0; x < place.Width(); ++x) {
                Pixel top = pixels.GetPixel(x, y);
                Pixel below = behind.GetPixel(place.Left - 700 + x, place.Top - 600 + y);
                Pixel got = shown.GetPixel(x, y);
                unsigned a = top >> 24;
                for (int shift : {0, 8, 16}) {
                    // This is the expected blend of each colour channel, allowing 1 for rounding.
                    // For the 0x80FF4000 fill over a black screen, red is 255*128/255 = 128. The
                    // opaque pixel at (0,0) keeps its own colour, and the transparent one at (1,0)
                    // keeps the screen's.
                    double want =
                        (((top >> shift) & 0xFF) * a + ((below >> shift) & 0xFF) * (255 - a)) /
                        255.0;
                    double diff = double((got >> shift) & 0xFF) - want;
                    ASSERT_LE(std::abs(diff), 1.0) << x << "," << y << " channel " << shift;
                }
            }
    };
    expectComposed(first);
    // Moved onto part of its old place: what lies behind there is the screen, not itself.
    backend->SetBounds(id, second);
    expectComposed(second);
}

}  // namespace
