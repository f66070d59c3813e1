/* Changes the station of a running program the way a user does, and times what the user sees:
 * a click on the window's ">>" button (through XTEST), then the first picture of the new
 * station in the video area, then the picture moving. The stations come from
 * bench/live-streams.py: station n of the list shows colour n % 6 in the top half of its
 * picture, and a white bar crosses it once a second.
 *
 *   ZapClickProbe <window name> <changes> <first station index> <click x> <click y>
 *                 <video x> <video y> [interval ms]
 *
 * Coordinates are relative to the window. Without an interval the probe waits 0.7 to 2.7 s
 * before each change (the stations' keyframes come every 2 s, all at the same moments: the
 * changes fall anywhere in that interval; $ZAP_DWELL_MS "<least> <spread>" sets other bounds)
 * and prints one line per change: "zap_ms=<click to first picture> moving_ms=<click to the
 * bar's first move> since_ms=<the previous station's first picture to this click>" (-1: not
 * within 10 s). The last tells how long the program had to make the new station ready: its
 * neighbours begin to warm once a picture shows. With an interval it clicks that often without
 * looking, then waits for the station the clicks end on and prints "final_ms=<last click to its
 * picture>" (rapid changes). With no changes at all it only waits for the first station's
 * picture and prints "shows=1", or "shows=0" when it did not come within 15 s. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { VideoWidth = 461 };

static const int Colours[][3] = {{220, 30, 30},  {30, 200, 30},  {40, 40, 230},
                                 {230, 220, 30}, {220, 40, 220}, {40, 210, 220}};

typedef int (*FakeMotionFunction)(Display*, int, int, int, unsigned long);
typedef int (*FakeButtonFunction)(Display*, unsigned, Bool, unsigned long);
static FakeMotionFunction fakeMotion;
static FakeButtonFunction fakeButton;

static double NowMs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

static void SleepMs(double ms) {
    struct timespec t = {(time_t)(ms / 1000), (long)((ms - (time_t)(ms / 1000) * 1000) * 1e6)};
    nanosleep(&t, NULL);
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

static int Near(unsigned long pixel, const int* rgb) {
    int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return abs(r - rgb[0]) < 50 && abs(g - rgb[1]) < 50 && abs(b - rgb[2]) < 50;
}

/* The row the colour is read from: the station's colour at three of five points, and a sum of
 * the row's pixels (the bar's place changes it: the picture moved). */
static int ReadRow(Display* display, Window window, int x, int y, int station, int* bar) {
    XImage* image = XGetImage(display, window, x, y, VideoWidth, 1, AllPlanes, ZPixmap);
    *bar = -1;
    if (image == NULL) return 0;
    int hits = 0;
    for (int i = 0; i < 5; ++i)
        hits += Near(XGetPixel(image, 30 + i * 100, 0), Colours[station % 6]);
    unsigned sum = 0;
    for (int i = 0; i < VideoWidth; ++i)
        sum = sum * 31 + (unsigned)(XGetPixel(image, i, 0) & 0xFFFFFF);
    *bar = (int)(sum & 0x7FFFFFFF);
    XDestroyImage(image);
    return hits >= 3;
}

static void Click(Display* display, Window window, int x, int y) {
    int rx, ry;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rx, &ry, &child);
    fakeMotion(display, DefaultScreen(display), rx, ry, CurrentTime);
    fakeButton(display, 1, True, CurrentTime);
    fakeButton(display, 1, False, CurrentTime);
    XFlush(display);
}

static int IgnoreErrors(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

int main(int argc, char** argv) {
    if (argc != 8 && argc != 9) {
        fprintf(stderr,
                "usage: %s <name> <changes> <first> <click-x> <click-y> <video-x> <video-y> "
                "[interval-ms]\n",
                argv[0]);
        return 2;
    }
    int changes = atoi(argv[2]), station = atoi(argv[3]);
    int clickX = atoi(argv[4]), clickY = atoi(argv[5]);
    int videoX = atoi(argv[6]), rowY = atoi(argv[7]) + 70;
    int interval = argc == 9 ? atoi(argv[8]) : 0;
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (xtst == NULL) return 1;
    fakeMotion = (FakeMotionFunction)dlsym(xtst, "XTestFakeMotionEvent");
    fakeButton = (FakeButtonFunction)dlsym(xtst, "XTestFakeButtonEvent");
    Display* display = XOpenDisplay(NULL);
    if (display == NULL || fakeMotion == NULL || fakeButton == NULL) return 1;
    XSetErrorHandler(IgnoreErrors);
    Window window = FindNamed(display, DefaultRootWindow(display), argv[1]);
    if (window == 0) {
        fprintf(stderr, "no window named %s\n", argv[1]);
        return 1;
    }
    int bar;
    double start = NowMs();
    while (!ReadRow(display, window, videoX, rowY, station, &bar) && NowMs() - start < 15000)
        SleepMs(2);
    if (changes == 0) {
        printf("shows=%d\n", ReadRow(display, window, videoX, rowY, station, &bar));
        return 0;
    }
    srand(11);
    int dwellLeast = 700, dwellSpread = 2000;
    const char* dwell = getenv("ZAP_DWELL_MS");
    if (dwell != NULL && sscanf(dwell, "%d %d", &dwellLeast, &dwellSpread) != 2) {
        fprintf(stderr, "ZAP_DWELL_MS: \"<least> <spread>\" in ms\n");
        return 2;
    }
    if (dwellLeast < 0 || dwellSpread < 1) return 2;
    double previousShown = NowMs();
    if (interval > 0) {
        double last = 0;
        for (int i = 0; i < changes; ++i) {
            Click(display, window, clickX, clickY);
            last = NowMs();
            ++station;
            SleepMs(interval);
        }
        while (!ReadRow(display, window, videoX, rowY, station, &bar) && NowMs() - last < 10000)
            SleepMs(2);
        printf("final_ms=%.0f\n",
               ReadRow(display, window, videoX, rowY, station, &bar) ? NowMs() - last : -1.0);
        return 0;
    }
    for (int i = 0; i < changes; ++i) {
        SleepMs(dwellLeast + rand() % dwellSpread);
        ++station;
        double clicked = NowMs();
        double since = clicked - previousShown;
        Click(display, window, clickX, clickY);
        double shown = -1, moving = -1;
        int firstBar = -2;
        while (NowMs() - clicked < 10000 && moving < 0) {
            if (ReadRow(display, window, videoX, rowY, station, &bar)) {
                if (shown < 0) {
                    shown = NowMs() - clicked;
                    previousShown = NowMs();
                    firstBar = bar;
                } else if (bar != firstBar) {
                    moving = NowMs() - clicked;
                }
            }
            SleepMs(1);
        }
        printf("zap_ms=%.1f moving_ms=%.1f since_ms=%.0f\n", shown, moving, since);
        fflush(stdout);
    }
    return 0;
}
