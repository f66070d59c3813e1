/* Watches a top-level window appear on the X display and tells, in milliseconds from a given
 * launch time, when it was first painted and when the test card's first frame showed in its
 * video area.
 *
 *   FrameProbe <window name> <launch, ns since the epoch> <video x> <video y>
 *              [click x y [click delay ms]]
 *
 * The video area's origin is given relative to the window. Painted: the window is viewable and
 * the point to click, or without one the middle of its video area, is no longer the root's
 * white (run Xvfb with -wr): a user clicks as soon as the button shows. First frame:
 * the card's yellow bar shows on the row 60 pixels into the video area. With a click point
 * (relative to the window) the probe clicks there as soon as the window is painted: the
 * program's play button. The click goes through the XTEST extension from this process, as a
 * press and a release at once, so that no helper program's start-up is counted; libXtst is
 * opened at run time (it comes with xdotool, its headers need not be installed), and xdotool is
 * the fallback. With a delay it clicks that much later instead, as a user does who looks first.
 * Prints "painted_ms=<n> clicked_ms=<n> frame_ms=<n>" (clicked_ms -1 without a click); gives up
 * after 20 s. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double MsSince(long long launchNs) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return ((long long)now.tv_sec * 1000000000LL + now.tv_nsec - launchNs) / 1e6;
}

static Window FindNamed(Display* display, Window parent, const char* name) {
    Window root, up, *children = NULL;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* title = NULL;
        if (XFetchName(display, children[i], &title) && title != NULL) {
            if (strcmp(title, name) == 0) found = children[i];
            XFree(title);
        }
    }
    if (children != NULL) XFree(children);
    return found;
}

static unsigned long PixelAt(Display* display, Window window, int x, int y) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == NULL) return 0xFFFFFF;
    unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel;
}

static int YellowOnRow(Display* display, Window window, int x, int y, int width) {
    XImage* image = XGetImage(display, window, x, y, (unsigned)width, 1, AllPlanes, ZPixmap);
    if (image == NULL) return 0;
    int yellow = 0;
    for (int i = 0; i < width && !yellow; ++i) {
        unsigned long p = XGetPixel(image, i, 0);
        unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        yellow = r > 0x90 && g > 0x90 && b < 0x50;
    }
    XDestroyImage(image);
    return yellow;
}

/* libXtst's calls, as its header declares them. */
typedef int (*FakeMotionFunction)(Display*, int, int, int, unsigned long);
typedef int (*FakeButtonFunction)(Display*, unsigned, Bool, unsigned long);
static FakeMotionFunction fakeMotion;
static FakeButtonFunction fakeButton;

/* Opened before the window is looked for: loading a library at the click would put a
 * millisecond or two of the probe's own into the program's time to its first frame. */
static void OpenXtst(void) {
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (xtst == NULL) return;
    fakeMotion = (FakeMotionFunction)dlsym(xtst, "XTestFakeMotionEvent");
    fakeButton = (FakeButtonFunction)dlsym(xtst, "XTestFakeButtonEvent");
}

static void Click(Display* display, int x, int y) {
    if (fakeMotion != NULL && fakeButton != NULL) {
        fakeMotion(display, DefaultScreen(display), x, y, CurrentTime);
        fakeButton(display, 1, True, CurrentTime);
        fakeButton(display, 1, False, CurrentTime);
        XFlush(display);
        return;
    }
    char command[128];
    snprintf(command, sizeof command, "xdotool mousemove %d %d click 1 &", x, y);
    if (system(command) != 0) fprintf(stderr, "xdotool failed\n");
}

static int IgnoreErrors(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;  /* the window may go or be unmapped between two looks */
}

int main(int argc, char** argv) {
    if (argc != 5 && argc != 7 && argc != 8) {
        fprintf(stderr,
                "usage: %s <name> <launch-ns> <video-x> <video-y> [click-x click-y [delay-ms]]\n",
                argv[0]);
        return 2;
    }
    const char* name = argv[1];
    long long launchNs = atoll(argv[2]);
    int videoX = atoi(argv[3]), videoY = atoi(argv[4]);
    int click = argc >= 7;
    int clickDelayMs = argc == 8 ? atoi(argv[7]) : 0;
    if (click) OpenXtst();
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) return 1;
    XSetErrorHandler(IgnoreErrors);
    Window root = DefaultRootWindow(display);
    Window window = 0;
    double painted = -1, clicked = -1, frame = -1;
    while (frame < 0 && MsSince(launchNs) < 20000) {
        if (window == 0) window = FindNamed(display, root, name);
        XWindowAttributes attributes;
        if (window != 0 && XGetWindowAttributes(display, window, &attributes) &&
            attributes.map_state == IsViewable) {
            int lookX = click ? atoi(argv[5]) : videoX + 200;
            int lookY = click ? atoi(argv[6]) : videoY + 150;
            if (painted < 0 && (PixelAt(display, window, lookX, lookY) & 0xFFFFFF) != 0xFFFFFF) {
                painted = MsSince(launchNs);
                if (click) {
                    if (clickDelayMs > 0) {
                        struct timespec delay = {clickDelayMs / 1000, clickDelayMs % 1000 * 1000000L};
                        nanosleep(&delay, NULL);
                    }
                    int x, y;
                    Window child;
                    XTranslateCoordinates(display, window, root, atoi(argv[5]), atoi(argv[6]),
                                          &x, &y, &child);
                    Click(display, x, y);
                    clicked = MsSince(launchNs);
                }
            }
            if (painted >= 0 && YellowOnRow(display, window, videoX, videoY + 60, 461))
                frame = MsSince(launchNs);
        }
        usleep(2000);
    }
    printf("painted_ms=%.0f clicked_ms=%.0f frame_ms=%.0f\n", painted, clicked, frame);
    return frame < 0;
}
