/* libvlc's own station change, timed from inside: a plain X11 window of the program's video
 * size (461 x 297), one media player drawing into it, and a change of station done the way a
 * player that only stops and starts does it (stop, set_media, play), timed from the call to the
 * first picture of the new station in the window. The stations come from bench/live-streams.py:
 * each has a flat colour of its own in the top half of its picture, which is what tells its
 * first picture.
 *
 *   ZapProbe <changes> <address with %d for the station> <stations> [libvlc option...]
 *   ZapProbe <changes> <address with %d for the station> <stations> --mpv [mpv option...]
 *
 * Options that begin with ':' go to every media instead of libvlc_new. With --mpv the same
 * window and changes are mpv's instead: mpv draws into the window (--wid) with its X11 output,
 * and a change is its "loadfile" command over its command socket, timed from the write. Before
 * each change the probe waits 0.7 to 2.7 s: the stations' keyframes come every 2 s, all at the
 * same moments, and the waits spread the changes over the whole of that interval, as a user's
 * changes fall. Prints one line per change, "zap_ms=<n>", then "cpu=<percent of a core>" over
 * 4 s of playing and "rss_mb=<peak>" (of the player: this process, or mpv's). */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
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
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 +
           usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
}

static int IgnoreErrors(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

/* --- libvlc --------------------------------------------------------------------------------- */

static libvlc_instance_t* instance;
static libvlc_media_player_t* player;
static const char* mediaOptions[MaxOptions];
static int mediaCount;

static int StartLibvlc(Window window, int argc, char** argv) {
    const char* options[MaxOptions] = {"-I", "dummy"};
    int count = 2;
    for (int i = 0; i < argc && count < MaxOptions && mediaCount < MaxOptions; ++i) {
        if (argv[i][0] == ':')
            mediaOptions[mediaCount++] = argv[i];
        else
            options[count++] = argv[i];
    }
    instance = libvlc_new(count, options);
    if (instance == NULL) {
        fprintf(stderr, "libvlc_new failed: %s\n", libvlc_errmsg());
        return 0;
    }
    player = libvlc_media_player_new(instance);
    libvlc_media_player_set_xwindow(player, (uint32_t)window);
    return 1;
}

static void ChangeLibvlc(const char* address) {
    libvlc_media_t* media = libvlc_media_new_location(instance, address);
    for (int i = 0; i < mediaCount; ++i) libvlc_media_add_option(media, mediaOptions[i]);
    libvlc_media_player_stop(player);
    libvlc_media_player_set_media(player, media);
    libvlc_media_release(media);
    libvlc_media_player_play(player);
}

static void EndLibvlc(void) {
    libvlc_media_player_stop(player);
    libvlc_media_player_release(player);
    libvlc_release(instance);
}

/* --- mpv ------------------------------------------------------------------------------------ */

extern char** environ;
static pid_t mpv = -1;
static int mpvSocket = -1;
static char socketPath[108];

/* mpv in the window, idle, listening on its command socket; with the X11 output and neither
 * hardware decoding nor sound, as libvlc runs beside it on a machine without a GPU. */
static int StartMpv(Window window, int argc, char** argv) {
    char wid[32], server[160];
    snprintf(wid, sizeof wid, "--wid=%lu", (unsigned long)window);
    snprintf(socketPath, sizeof socketPath, "/tmp/zapprobe-mpv-%d.sock", (int)getpid());
    snprintf(server, sizeof server, "--input-ipc-server=%s", socketPath);
    const char* args[MaxOptions + 12] = {
        "mpv",        wid,         server,          "--idle=yes",    "--vo=x11",
        "--hwdec=no", "--ao=null", "--osd-level=0", "--really-quiet"};
    int count = 9;
    for (int i = 0; i < argc && i < MaxOptions; ++i) args[count++] = argv[i];
    args[count] = NULL;
    unlink(socketPath);
    if (posix_spawnp(&mpv, "mpv", NULL, NULL, (char* const*)args, environ) != 0) {
        fprintf(stderr, "mpv could not be started\n");
        return 0;
    }
    struct sockaddr_un address = {.sun_family = AF_UNIX};
    memcpy(address.sun_path, socketPath, strlen(socketPath) + 1);
    for (int tries = 0; tries < 1000 && mpvSocket < 0; ++tries) {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (connect(fd, (struct sockaddr*)&address, sizeof address) == 0) {
            mpvSocket = fd;
            break;
        }
        close(fd);
        SleepMs(10);
    }
    if (mpvSocket < 0) {
        fprintf(stderr, "mpv's command socket did not open\n");
        return 0;
    }
    fcntl(mpvSocket, F_SETFL, O_NONBLOCK);
    return 1;
}

/* mpv answers every command and reports its events on the socket: read away, so that it never
 * waits for the probe. */
static void DrainMpv(void) {
    char buffer[4096];
    while (read(mpvSocket, buffer, sizeof buffer) > 0) {}
}

static void SendMpv(const char* command) {
    DrainMpv();
    size_t length = strlen(command), sent = 0;
    while (sent < length) {
        ssize_t n = write(mpvSocket, command + sent, length - sent);
        if (n > 0)
            sent += (size_t)n;
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
    }
}

static void ChangeMpv(const char* address) {
    char command[700];
    snprintf(command, sizeof command, "{\"command\": [\"loadfile\", \"%s\", \"replace\"]}\n",
             address);
    SendMpv(command);
}

static void EndMpv(void) {
    SendMpv("{\"command\": [\"quit\"]}\n");
    for (int waited = 0; waited < 300 && waitpid(mpv, NULL, WNOHANG) == 0; ++waited) SleepMs(10);
    if (waitpid(mpv, NULL, WNOHANG) == 0) {
        kill(mpv, SIGKILL);
        waitpid(mpv, NULL, 0);
    }
    close(mpvSocket);
    unlink(socketPath);
}

/* mpv's processor time and peak memory, from /proc. */
static double MpvCpuMs(void) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)mpv);
    FILE* file = fopen(path, "r");
    if (file == NULL) return 0;
    char line[1024];
    double ms = 0;
    if (fgets(line, sizeof line, file) != NULL) {
        const char* after = strrchr(line, ')');
        unsigned long user = 0, system = 0;
        if (after != NULL &&
            sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user,
                   &system) == 2)
            ms = (user + system) * 1000.0 / sysconf(_SC_CLK_TCK);
    }
    fclose(file);
    return ms;
}

static long MpvPeakMb(void) {
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/status", (int)mpv);
    FILE* file = fopen(path, "r");
    long kb = 0;
    while (file != NULL && fgets(line, sizeof line, file) != NULL)
        if (sscanf(line, "VmHWM: %ld", &kb) == 1) break;
    if (file != NULL) fclose(file);
    return kb / 1024;
}

/* -------------------------------------------------------------------------------------------- */

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: %s <changes> <address-%%d> <stations> [--mpv] [option...]\n",
                argv[0]);
        return 2;
    }
    int changes = atoi(argv[1]), stations = atoi(argv[3]);
    const char* pattern = argv[2];
    const int withMpv = argc > 4 && strcmp(argv[4], "--mpv") == 0;
    XInitThreads();
    Display* display = XOpenDisplay(NULL);
    if (display == NULL || stations < 2) return 1;
    XSetErrorHandler(IgnoreErrors);
    int screen = DefaultScreen(display);
    Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, VideoWidth, VideoHeight, 0,
                            BlackPixel(display, screen), BlackPixel(display, screen));
    XStoreName(display, window, "ZapProbe");
    XMapWindow(display, window);
    XSync(display, False);

    const int started =
        withMpv ? StartMpv(window, argc - 5, argv + 5) : StartLibvlc(window, argc - 4, argv + 4);
    if (!started) return 1;
    void (*change_to)(const char*) = withMpv ? ChangeMpv : ChangeLibvlc;
    srand(7);
    int failures = 0;
    for (int change = 0; change <= changes; ++change) {
        int station = change % stations;
        char address[512];
        snprintf(address, sizeof address, pattern, station);
        double start = NowMs();
        change_to(address);
        double ms = WaitForStation(display, window, station, start);
        /* The first start of all is not a change: the player loads its modules then. */
        if (change > 0) printf("zap_ms=%.1f\n", ms);
        if (ms < 0) ++failures;
        fflush(stdout);
        SleepMs(700 + rand() % 2000);
    }
    double cpuBefore = withMpv ? MpvCpuMs() : CpuMs(), wallBefore = NowMs();
    SleepMs(4000);
    double cpuAfter = withMpv ? MpvCpuMs() : CpuMs();
    printf("cpu=%.1f\n", 100 * (cpuAfter - cpuBefore) / (NowMs() - wallBefore));
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    printf("rss_mb=%ld\n", withMpv ? MpvPeakMb() : usage.ru_maxrss / 1024);
    if (withMpv)
        EndMpv();
    else
        EndLibvlc();
    XCloseDisplay(display);
    return failures > 0;
}
