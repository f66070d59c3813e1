/* libvlc's own station change, timed from inside: a plain X11 window of the program's video
 * size (461 x 297), one media player drawing into it, and a change of station done the way a
 * player that only stops and starts does it (stop, set_media, play), timed from the call to the
 * first picture of the new station in the window. The stations come from bench/live-streams.py:
 * each has a flat colour of its own in the top half of its picture, which is what tells its
 * first picture.
 *
 *   ZapProbe <changes> <address with %d for the station> <stations> [libvlc option...]
 *
 * Options that begin with ':' go to every media instead of libvlc_new. Before each change the
 * probe waits 0.7 to 2.7 s: the stations' keyframes come every 2 s, all at the same moments, and
 * the waits spread the changes over the whole of that interval, as a user's changes fall. Prints one
 * line per change, "zap_ms=<n>", then "cpu=<percent of a core>" over 4 s of playing and
 * "rss_mb=<peak>". */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <vlc/vlc.h>

enum { VideoWidth = 461, VideoHeight = 297, MaxOptions = 64 };

/* The stations' colours, as bench/live-streams.py paints them. */
static const int Colours[][3] = {{220, 30, 30},  {30, 200, 30},  {40, 40, 230},
                                 {230, 220, 30}, {220, 40, 220}, {40, 210, 220}};

static double NowMs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

static void SleepMs(double ms) {
    struct timespec t = {(time_t)(ms / 1000), (long)((ms - (time_t)(ms / 1000) * 1000) * 1e6)};
    nanosleep(&t, NULL);
}

static int Near(unsigned long pixel, const int* rgb) {
    int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return abs(r - rgb[0]) < 45 && abs(g - rgb[1]) < 45 && abs(b - rgb[2]) < 45;
}

/* The station's colour at three of five points across the upper part of the picture (the white
 * bar may cover one). */
static int ShowsStation(Display* display, Window window, int station) {
    XImage* image = XGetImage(display, window, 0, 70, VideoWidth, 1, AllPlanes, ZPixmap);
    if (image == NULL) return 0;
    int hits = 0;
    for (int i = 0; i < 5; ++i)
        hits += Near(XGetPixel(image, 30 + i * 100, 0), Colours[station % 6]);
    XDestroyImage(image);
    return hits >= 3;
}

static double WaitForStation(Display* display, Window window, int station, double since) {
    while (NowMs() - since < 15000) {
        if (ShowsStation(display, window, station)) return NowMs() - since;
        SleepMs(1);
    }
    return -1;
}

static double CpuMs(void) {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3 +
           usage.ru_stime.tv_usec / 1e3;
}

static int IgnoreErrors(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: %s <changes> <address-%%d> <stations> [option...]\n", argv[0]);
        return 2;
    }
    int changes = atoi(argv[1]), stations = atoi(argv[3]);
    const char* pattern = argv[2];
    XInitThreads();
    Display* display = XOpenDisplay(NULL);
    if (display == NULL || stations < 2) return 1;
    XSetErrorHandler(IgnoreErrors);
    int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, VideoWidth,
                                        VideoHeight, 0, BlackPixel(display, screen),
                                        BlackPixel(display, screen));
    XStoreName(display, window, "ZapProbe");
    XMapWindow(display, window);
    XSync(display, False);

    const char* options[MaxOptions] = {"-I", "dummy"};
    const char* mediaOptions[MaxOptions];
    int count = 2, mediaCount = 0;
    for (int i = 4; i < argc && count < MaxOptions && mediaCount < MaxOptions; ++i) {
        if (argv[i][0] == ':')
            mediaOptions[mediaCount++] = argv[i];
        else
            options[count++] = argv[i];
    }
    libvlc_instance_t* instance = libvlc_new(count, options);
    if (instance == NULL) {
        fprintf(stderr, "libvlc_new failed: %s\n", libvlc_errmsg());
        return 1;
    }
    libvlc_media_player_t* player = libvlc_media_player_new(instance);
    libvlc_media_player_set_xwindow(player, (uint32_t)window);
    srand(7);
    int failures = 0;
    for (int change = 0; change <= changes; ++change) {
        int station = change % stations;
        char address[512];
        snprintf(address, sizeof address, pattern, station);
        libvlc_media_t* media = libvlc_media_new_location(instance, address);
        for (int i = 0; i < mediaCount; ++i) libvlc_media_add_option(media, mediaOptions[i]);
        double start = NowMs();
        libvlc_media_player_stop(player);
        libvlc_media_player_set_media(player, media);
        libvlc_media_release(media);
        libvlc_media_player_play(player);
        double ms = WaitForStation(display, window, station, start);
        /* The first start of all is not a change: libvlc loads its modules then. */
        if (change > 0) printf("zap_ms=%.1f\n", ms);
        if (ms < 0) ++failures;
        fflush(stdout);
        SleepMs(700 + rand() % 2000);
    }
    double cpuBefore = CpuMs(), wallBefore = NowMs();
    SleepMs(4000);
    printf("cpu=%.1f\n", 100 * (CpuMs() - cpuBefore) / (NowMs() - wallBefore));
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    printf("rss_mb=%ld\n", usage.ru_maxrss / 1024);
    libvlc_media_player_stop(player);
    libvlc_media_player_release(player);
    libvlc_release(instance);
    XCloseDisplay(display);
    return failures > 0;
}
