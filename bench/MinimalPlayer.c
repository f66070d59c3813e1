/* The smallest libvlc player there is, to measure the program against: one plain X11 window of
 * the program's video size (461 x 297), one media player drawing into it, and the file given on
 * the command line played as soon as the window is mapped. Every further argument goes to
 * libvlc_new as it is, so that both players run with the same libvlc options.
 *
 *   MinimalPlayer <file> [libvlc option...]
 *
 * It plays until it is killed. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <vlc/vlc.h>

enum { VideoWidth = 461, VideoHeight = 297 };

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s <file> [libvlc option...]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "no X display\n");
        return 1;
    }
    int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, VideoWidth,
                                        VideoHeight, 0, BlackPixel(display, screen),
                                        BlackPixel(display, screen));
    XStoreName(display, window, "MinimalPlayer");
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (XEvent event;;) {
        XNextEvent(display, &event);
        if (event.type == MapNotify) break;
    }

    const char* options[64] = {"-I", "dummy"};
    int count = 2;
    for (int i = 2; i < argc && count < 64; ++i) options[count++] = argv[i];
    libvlc_instance_t* instance = libvlc_new(count, options);
    if (instance == NULL) {
        fprintf(stderr, "libvlc_new failed: %s\n", libvlc_errmsg());
        return 1;
    }
    libvlc_media_player_t* player = libvlc_media_player_new(instance);
    libvlc_media_player_set_xwindow(player, (uint32_t)window);
    libvlc_media_t* media = libvlc_media_new_path(instance, argv[1]);
    libvlc_media_player_set_media(player, media);
    libvlc_media_release(media);
    libvlc_media_player_play(player);

    /* libvlc draws from its own threads; this one only keeps the connection served. */
    for (XEvent event;;) XNextEvent(display, &event);
}
