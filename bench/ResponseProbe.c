/* Measures how fast a running Telvaro answers the user from the outside: every 250 ms it turns
 * the mouse wheel one notch over the volume gauge (up and down in turn, so the volume never
 * reaches an end) and times how long the gauge's pixels take to change, as a user sees the
 * window answer. The wheel goes through the XTEST extension from this process (libXtst opened
 * at run time).
 *
 *   ResponseProbe <window name> <seconds> [--until <path>] [--gauge <x> <y>]
 *
 * With --until it stops earlier, once the path exists (the end of the work being watched). The
 * gauge's rectangle (9 x 85) is given relative to the top-level window (default: the shipped
 * layout's, 167 325). Prints "answers=<n> median_ms=<m> p95_ms=<p> max_ms=<x> over_50ms=<k>
 * unanswered=<u>"; an answer that takes more than 2 s counts as unanswered. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { GaugeWidth = 9, GaugeHeight = 85, MaxAnswers = 4096 };

static double NowMs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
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

/* The gauge's pixels folded into one number: any change of the bar changes it. */
static unsigned long long GaugeSum(Display* display, Window window, int x, int y) {
    XImage* image = XGetImage(display, window, x, y, GaugeWidth, GaugeHeight, AllPlanes, ZPixmap);
    if (image == NULL) return 0;
    unsigned long long sum = 0;
    for (int j = 0; j < GaugeHeight; ++j)
        for (int i = 0; i < GaugeWidth; ++i) sum = sum * 31 + (XGetPixel(image, i, j) & 0xFFFFFF);
    XDestroyImage(image);
    return sum;
}

typedef int (*FakeMotionFunction)(Display*, int, int, int, unsigned long);
typedef int (*FakeButtonFunction)(Display*, unsigned, Bool, unsigned long);

static int CompareDoubles(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

static int IgnoreErrors(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s <window name> <seconds> [--until <path>] [--gauge <x> <y>]\n",
                argv[0]);
        return 2;
    }
    const double seconds = atof(argv[2]);
    const char* until = NULL;
    int gaugeX = 167, gaugeY = 325;
    for (int i = 3; i < argc; ++i) {
        if (strcmp(argv[i], "--until") == 0 && i + 1 < argc) {
            until = argv[++i];
        } else if (strcmp(argv[i], "--gauge") == 0 && i + 2 < argc) {
            gaugeX = atoi(argv[++i]);
            gaugeY = atoi(argv[++i]);
        } else {
            fprintf(stderr, "unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (xtst == NULL) {
        fprintf(stderr, "libXtst.so.6 cannot be opened\n");
        return 1;
    }
    FakeMotionFunction fakeMotion = (FakeMotionFunction)dlsym(xtst, "XTestFakeMotionEvent");
    FakeButtonFunction fakeButton = (FakeButtonFunction)dlsym(xtst, "XTestFakeButtonEvent");
    Display* display = XOpenDisplay(NULL);
    if (display == NULL || fakeMotion == NULL || fakeButton == NULL) return 1;
    XSetErrorHandler(IgnoreErrors);
    Window root = DefaultRootWindow(display);
    Window window = 0;
    const double start = NowMs();
    while (window == 0 && NowMs() - start < 10000) {
        window = FindNamed(display, root, argv[1]);
        if (window == 0) usleep(10000);
    }
    if (window == 0) {
        fprintf(stderr, "no window named \"%s\"\n", argv[1]);
        return 1;
    }
    int screenX, screenY;
    Window child;
    XTranslateCoordinates(display, window, root, gaugeX + GaugeWidth / 2, gaugeY + GaugeHeight / 2,
                          &screenX, &screenY, &child);
    fakeMotion(display, DefaultScreen(display), screenX, screenY, CurrentTime);
    XFlush(display);
    usleep(100000);
    static double answers[MaxAnswers];
    int count = 0, unanswered = 0;
    unsigned button = 4; /* wheel up, then down in turn */
    while (NowMs() - start < seconds * 1000 && count < MaxAnswers &&
           (until == NULL || access(until, F_OK) != 0)) {
        const unsigned long long before = GaugeSum(display, window, gaugeX, gaugeY);
        const double sent = NowMs();
        fakeButton(display, button, True, CurrentTime);
        fakeButton(display, button, False, CurrentTime);
        XFlush(display);
        double answered = -1;
        while (NowMs() - sent < 2000) {
            if (GaugeSum(display, window, gaugeX, gaugeY) != before) {
                answered = NowMs() - sent;
                break;
            }
            usleep(500);
        }
        if (answered < 0)
            ++unanswered;
        else
            answers[count++] = answered;
        button = button == 4 ? 5 : 4;
        const double next = sent + 250;
        while (NowMs() < next) usleep(1000);
    }
    qsort(answers, (size_t)count, sizeof answers[0], CompareDoubles);
    int over = 0;
    for (int i = 0; i < count; ++i) over += answers[i] > 50;
    printf("answers=%d median_ms=%.1f p95_ms=%.1f max_ms=%.1f over_50ms=%d unanswered=%d\n", count,
           count ? answers[count / 2] : -1.0, count ? answers[count * 95 / 100] : -1.0,
           count ? answers[count - 1] : -1.0, over, unanswered);
    return 0;
}
