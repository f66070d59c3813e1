/* What one reading of a playing media's statistics costs: the call the player panel makes on
 * its player thread once a second while a stream plays (libvlc_media_get_stats), timed many
 * times over on a stream that plays meanwhile (used by measure-stats-sampling.sh).
 *
 *   StatsSampleProbe <file or address> [readings]        (default 20000 readings)
 *
 * Prints the CPU time of the reading thread and the wall time per reading, and what one
 * reading a second costs as a share of one core. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <vlc/vlc.h>

static double Seconds(clockid_t clock) {
    struct timespec t;
    clock_gettime(clock, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: StatsSampleProbe <file or address> [readings]\n");
        return 2;
    }
    const int readings = argc > 2 ? atoi(argv[2]) : 20000;
    const char* args[] = {"--quiet", "--vout=dummy", "--aout=adummy"};
    libvlc_instance_t* vlc = libvlc_new(3, args);
    if (vlc == NULL || readings <= 0) return 1;
    libvlc_media_t* media = strstr(argv[1], "://") ? libvlc_media_new_location(vlc, argv[1])
                                                   : libvlc_media_new_path(vlc, argv[1]);
    libvlc_media_player_t* player = libvlc_media_player_new_from_media(media);
    libvlc_media_player_play(player);
    sleep(1); /* the stream plays, its counters move */

    libvlc_media_stats_t stats;
    const double cpu0 = Seconds(CLOCK_THREAD_CPUTIME_ID), wall0 = Seconds(CLOCK_MONOTONIC);
    int read = 0;
    for (int i = 0; i < readings; ++i) read += libvlc_media_get_stats(media, &stats) != 0;
    const double cpu = Seconds(CLOCK_THREAD_CPUTIME_ID) - cpu0;
    const double wall = Seconds(CLOCK_MONOTONIC) - wall0;

    printf(
        "%d readings (%d answered, %d pictures shown): %.2f us CPU, %.2f us wall each; "
        "one a second costs %.5f %% of a core\n",
        readings, read, stats.i_displayed_pictures, cpu / readings * 1e6, wall / readings * 1e6,
        cpu / readings * 100.0);
    libvlc_media_player_stop(player);
    libvlc_media_player_release(player);
    libvlc_media_release(media);
    libvlc_release(vlc);
    return 0;
}
