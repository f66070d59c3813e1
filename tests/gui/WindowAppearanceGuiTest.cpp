// The real program's window as the desktop first meets it: what the screen shows of it from the
// moment it maps, and the pictures it gives task bars and window switchers.

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "skin/SkinImages.h"
#include "support/RunningProgram.h"

// After our own headers: Xlib's macros (None, CursorShape, FocusIn) would clash with them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using platform::Bitmap32;

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// A window that goes away while it is read makes XGetImage fail; that is no test failure.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Whether every pixel of a window's contents is black; false when they cannot be read.
bool ShowsOnlyBlack(Display* display, Window window) {
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth))
        return false;
    XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image) return false;
    bool black = true;
    for (unsigned row = 0; row < height && black; ++row)
        for (unsigned col = 0; col < width && black; ++col)
            black = (XGetPixel(image, int(col), int(row)) & 0xFFFFFF) == 0;
    XDestroyImage(image);
    return black;
}

// The next event within the time left; false when none came.
bool NextEvent(Display* display, XEvent& event, std::chrono::steady_clock::time_point deadline) {
    while (XPending(display) == 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, int(left.count()));
    }
    XNextEvent(display, &event);
    return true;
}

class WindowAppearanceGuiTest : public guitest::RunningProgramTest {};

// From the moment a window of the program maps, the screen shows its composed frame: it is
// read at once, and then as fast as the server answers for a while, and is never all black.
TEST_F(WindowAppearanceGuiTest, NoWindowShowsBlackBeforeItsFirstFrame) {
    DisplayPtr watcher(XOpenDisplay(nullptr));
    ASSERT_TRUE(watcher);
    auto previous = XSetErrorHandler(IgnoreErrors);
    XSelectInput(watcher.get(), DefaultRootWindow(watcher.get()), SubstructureNotifyMask);
    XSync(watcher.get(), False);
    StartProgram();

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int mapped = 0;
    int samples = 0;
    XEvent event;
    while (mapped == 0 && NextEvent(watcher.get(), event, deadline)) {
        if (event.type != MapNotify) continue;
        ++mapped;
        const Window window = event.xmap.window;
        const auto watchEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < watchEnd) {
            EXPECT_FALSE(ShowsOnlyBlack(watcher.get(), window))
                << "sample " << samples << " after the map of window " << window;
            ++samples;
            if (HasFailure()) break;
        }
    }
    XSetErrorHandler(previous);
    ASSERT_GT(mapped, 0) << "no window of the program mapped within 60 s";
    EXPECT_GT(samples, 10);
    EXPECT_TRUE(WaitForMainWindow());
}

// Task bars and window switchers read the program's picture from the window: the icons that
// ship with the desktop entry, at 16, 32 and 48 pixels.
TEST_F(WindowAppearanceGuiTest, TheWindowCarriesTheProgramsIconInThreeSizes) {
    StartProgram();
    ASSERT_TRUE(WaitForMainWindow());
    FILE* search = ::popen(
        "timeout 10 xdotool search --onlyvisible --name '^Telvaro 2.0 FREE$' | head -1", "r");
    ASSERT_TRUE(search);
    unsigned long window = 0;
    const int found = std::fscanf(search, "%lu", &window);
    ::pclose(search);
    ASSERT_EQ(found, 1);

    DisplayPtr display(XOpenDisplay(nullptr));
    ASSERT_TRUE(display);
    Atom icon = XInternAtom(display.get(), "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(display.get(), window, icon, 0, 1 << 20, False, XA_CARDINAL, &type,
                                 &format, &count, &after, &data),
              Success);
    std::vector<long> items;
    if (data) {
        // Xlib hands the items of a 32-bit property over as longs.
        const long* longs = reinterpret_cast<const long*>(data);
        items.assign(longs, longs + count);
        XFree(data);
    }
    ASSERT_EQ(format, 32);

    std::vector<int> sizes;
    for (std::size_t at = 0; at + 2 <= items.size();) {
        const int width = int(items[at]), height = int(items[at + 1]);
        ASSERT_LE(at + 2 + std::size_t(width) * std::size_t(height), items.size());
        sizes.push_back(width);
        EXPECT_EQ(width, height);
        std::ifstream file(std::string(TELVARO_TEST_DATA_DIR) + "/../../packaging/icons/telvaro-" +
                               std::to_string(width) + ".png",
                           std::ios::binary);
        const std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(file)),
                                            std::istreambuf_iterator<char>());
        const Bitmap32 expected = skin::DecodePng(png);
        int differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                differing += std::uint32_t(items[at + 2 + std::size_t(y * width + x)]) !=
                             expected.GetPixel(x, y);
        EXPECT_EQ(differing, 0) << "the " << width << " px picture is not the program's icon";
        at += 2 + std::size_t(width) * std::size_t(height);
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48}));
}

}  // namespace
