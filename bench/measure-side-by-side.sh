#!/usr/bin/env bash
# Measures the program against the smallest libvlc player there is (bench/MinimalPlayer.c), side
# by side in one run under a private Xvfb, on the shipped test card, interleaved over several
# rounds so that both meet the same machine. Both get the same libvlc options: the video output
# the program picks on this machine, and no audio output where no sound is reachable.
#
#   bench/measure-side-by-side.sh [build-dir] [rounds]     (defaults: build/release, 3)
#
# Per player and round: launch -> window painted, launch -> first frame (the program's play button
# is clicked as soon as it shows), peak RSS, CPU while playing (4 s, utime + stime from /proc,
# % of one core). Then, for the program only: the way from a click on play to the first frame
# when the click comes a second after the window shows, with its list of libvlc modules to load
# ahead and without; idle CPU and wake-ups (context switches of all its
# threads) over 10 s with the window open and nothing playing, what wakes its window thread
# (from strace, when installed), and the window thread's
# block per station change over 100 changes of a live HTTP stream on the loopback address (a
# small server here sends the test card paced at its own rate), read from the program's
# opt-in station trace (TELVARO_STATION_TRACE). The program's starts are timed as every start
# after its first use is: with its font location cache and its list of the libvlc modules to load
# ahead, made first by one run of ten seconds that plays the card, in a private cache folder.
set -euo pipefail
build="${1:-build/release}"
rounds="${2:-3}"
display=":$((90 + RANDOM % 9))"
work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -wr >/dev/null 2>&1 &
pids+=($!)
export DISPLAY="$display"
sleep 1
clip="$build/telvaro/testcard.avi"
hz=$(getconf CLK_TCK)

# The options the program gives libvlc on this machine (src/playback/VideoOutput.h, AudioOutput.h).
options=()
case "${TELVARO_VIDEO_OUTPUT:-auto}" in
    gl) gpu=yes ;;
    x11) gpu=no ;;
    *) if compgen -G "/dev/dri/renderD*" >/dev/null || [ -e /dev/nvidia0 ]; then gpu=yes; else gpu=no; fi ;;
esac
if [ "$gpu" = no ]; then
    options+=(--no-xlib)
    output="X11 (no GPU)"
else
    output="OpenGL (GPU)"
fi
if [ -z "${PULSE_SERVER:-}" ] && [ ! -e "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ] &&
    [ ! -e /run/pulse/native ] && ! compgen -G "/dev/snd/pcmC*D*p" >/dev/null &&
    [ ! -e "$HOME/.asoundrc" ] && [ ! -e /etc/asound.conf ]; then
    options+=(--no-audio --aout=adummy)
fi

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
percent() { awk -v d="$1" -v hz="$hz" -v s="$2" 'BEGIN { printf "%.1f", 100 * d / hz / s }'; }
# Context switches of the window thread (the process's first), and of all its other threads.
switches() { awk '/ctxt_switches/ { n += $2 } END { print n }' "/proc/$1/task/$1/status"; }
# Per other thread: "<thread id> <switches>", one line each.
other_switches() {
    local task
    for task in /proc/"$1"/task/*; do
        [ "${task##*/}" = "$1" ] && continue
        awk -v id="${task##*/}" '/ctxt_switches/ { n += $2 } END { if (NR) print id, n }' \
            "$task/status" 2>/dev/null || true
    done
}
# How many times the other threads switched between two of those lists: a thread that ended
# meanwhile is left out (its count would make the sum fall), one that began counts whole.
other_switches_between() {
    awk 'NR == FNR { before[$1] = $2; next } { n += $2 - (($1 in before) ? before[$1] : 0) }
        END { print n + 0 }' "$1" "$2"
}

# A fresh copy of the program for each start: a first start places the window at 419,123,
# its client area 3,25 into the window.
fresh_program() {
    rm -rf "$work/program" "$work/config"
    cp -a "$build/telvaro" "$work/program"
    # The copy is written out now, not while the next start is being timed.
    sync
}

# run_one <label> <window name> <video x> <video y> <click x|-> <click y|-> <command...>
run_one() {
    local label=$1 name=$2 vx=$3 vy=$4 cx=$5 cy=$6
    shift 6
    local launch probe pid
    # The player before this one has just been killed: the X server and the kernel are still
    # taking it down, which would slow this start by 10 to 20 ms.
    sleep 1
    launch=$(date +%s%N)
    if [ "$cx" = - ]; then
        "$build/bench/FrameProbe" "$name" "$launch" "$vx" "$vy" >"$work/probe" &
    else
        "$build/bench/FrameProbe" "$name" "$launch" "$vx" "$vy" "$cx" "$cy" >"$work/probe" &
    fi
    probe=$!
    XDG_CONFIG_HOME="$work/config" "$@" >/dev/null 2>&1 &
    pid=$!
    wait "$probe" || true
    sleep 1
    local before after
    before=$(ticks "$pid")
    sleep 4
    after=$(ticks "$pid")
    local hwm
    hwm=$(awk '/^VmHWM:/ {print int($2 / 1024)}' "/proc/$pid/status")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "$label $(cat "$work/probe") rss_mb=$hwm cpu=$(percent $((after - before)) 4)" |
        tee -a "$work/results"
}

echo "video output: $output; libvlc options of both: ${options[*]:-none}"
# The program keeps where it found its fonts in its cache folder, written once it has run ten
# seconds, and the libvlc modules its playing needed, written as it ends: a private cache folder
# here, made by one such run first that plays the card, as after any real first use.
export XDG_CACHE_HOME="$work/cache"
fresh_program
"$build/bench/FrameProbe" "Telvaro 2.0 FREE" "$(date +%s%N)" 3 25 $((3 + 318)) $((25 + 372)) \
    >/dev/null &
pids+=($!)
XDG_CONFIG_HOME="$work/config" "$work/program/telvaro" >/dev/null 2>&1 &
program=$!
for _ in $(seq 1 150); do
    [ -e "$XDG_CACHE_HOME/telvaro/face-locations" ] && break
    sleep 0.1
done
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
[ -e "$XDG_CACHE_HOME/telvaro/face-locations" ] || echo "note: the program kept no font locations"
[ -e "$XDG_CACHE_HOME/telvaro/libvlc-modules" ] || echo "note: the program kept no libvlc modules"
# Round 0 warms the machine up (the first start on a fresh X server, after the machine idled, is
# now and then a few hundred milliseconds late, whichever player it is) and is not counted.
for round in $(seq 0 "$rounds"); do
    fresh_program
    # Each goes first every other round.
    if [ $((round % 2)) = 1 ]; then
        run_one minimal MinimalPlayer 0 0 - - "$build/bench/MinimalPlayer" "$clip" "${options[@]}"
    fi
    run_one telvaro "Telvaro 2.0 FREE" 3 25 $((3 + 318)) $((25 + 372)) "$work/program/telvaro"
    if [ $((round % 2)) = 0 ]; then
        run_one minimal MinimalPlayer 0 0 - - "$build/bench/MinimalPlayer" "$clip" "${options[@]}"
    fi
    if [ "$round" = 0 ]; then
        : >"$work/results"
        echo "warm-up round done (not counted)"
    else
        echo "round $round done"
    fi
done

# The median of one measure of one player over the rounds.
median() {
    awk -v who="$1" -v key="$2" '$1 == who {
        for (i = 2; i <= NF; ++i) { split($i, kv, "="); if (kv[1] == key) print kv[2]; }
    }' "$work/results" | sort -n | awk '{ a[NR] = $1 } END {
        if (NR % 2) print a[(NR + 1) / 2]; else print (a[NR / 2] + a[NR / 2 + 1]) / 2 }'
}
# Means and medians: one slow start (the machine busy elsewhere for a moment) moves the mean of
# a few rounds a long way, the median hardly.
summary() {
    awk -v who="$1" '$1 == who {
        for (i = 2; i <= NF; ++i) { split($i, kv, "="); sum[kv[1]] += kv[2]; }
        ++n
    } END {
        printf "%-8s mean:   painted %5.0f ms  first frame %5.0f ms  peak RSS %4.0f MB  CPU %5.1f %%\n",
            who, sum["painted_ms"] / n, sum["frame_ms"] / n, sum["rss_mb"] / n, sum["cpu"] / n
    }' "$work/results"
    printf "%-8s median: painted %5.0f ms  first frame %5.0f ms  peak RSS %4.0f MB  CPU %5.1f %%\n" \
        "$1" "$(median "$1" painted_ms)" "$(median "$1" frame_ms)" "$(median "$1" rss_mb)" \
        "$(median "$1" cpu)"
}
echo "over $rounds rounds:"
summary telvaro
summary minimal
mean() {
    awk -v who="$1" -v key="$2" '$1 == who {
        for (i = 2; i <= NF; ++i) { split($i, kv, "="); if (kv[1] == key) { s += kv[2]; ++n } }
    } END { print s / n }' "$work/results"
}
# ratio <mean|median> <measure> <x|+>: the program against the minimal player.
ratio() {
    awk -v t="$($1 telvaro "$2")" -v m="$($1 minimal "$2")" -v how="$3" 'BEGIN {
        if (how == "x") printf "%.2f x", t / m; else printf "%+.1f", t - m }'
}
for statistic in median mean; do
    echo "${statistic}s: first frame $(ratio $statistic frame_ms x) the minimal player;" \
        "peak RSS $(ratio $statistic rss_mb +) MB; CPU $(ratio $statistic cpu +) points"
done

# --- a click after a look ------------------------------------------------------------------------
# A user clicks play a moment after the window shows, by when the modules of the last run's
# streams are loaded: the way from that click to the first picture, with the program's module
# list and without it (a cache folder where the list can be neither read nor written).
cp -a "$XDG_CACHE_HOME" "$work/cache-without-list"
rm -f "$work/cache-without-list/telvaro/libvlc-modules"
mkdir -p "$work/cache-without-list/telvaro/libvlc-modules"
late_click() {
    local label=$1 cache=$2 launch probe pid
    fresh_program
    sleep 1
    launch=$(date +%s%N)
    "$build/bench/FrameProbe" "Telvaro 2.0 FREE" "$launch" 3 25 $((3 + 318)) $((25 + 372)) 1000 \
        >"$work/probe" &
    probe=$!
    XDG_CACHE_HOME="$cache" XDG_CONFIG_HOME="$work/config" "$work/program/telvaro" \
        >/dev/null 2>&1 &
    pid=$!
    wait "$probe" || true
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    awk -v who="$label" '{ for (i = 1; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
        print who, "click_to_frame_ms=" v["frame_ms"] - v["clicked_ms"] }' "$work/probe" |
        tee -a "$work/late"
}
: >"$work/late"
for round in $(seq 1 "$rounds"); do
    if [ $((round % 2)) = 1 ]; then
        late_click with-list "$XDG_CACHE_HOME"
        late_click without "$work/cache-without-list"
    else
        late_click without "$work/cache-without-list"
        late_click with-list "$XDG_CACHE_HOME"
    fi
done
late_median() {
    awk -v who="$1" '$1 == who { split($2, kv, "="); print kv[2] }' "$work/late" | sort -n |
        awk '{ a[NR] = $1 } END { if (NR % 2) print a[(NR + 1) / 2]; else print (a[NR / 2] + a[NR / 2 + 1]) / 2 }'
}
echo "click a second after the window shows -> first frame, medians: with the module list" \
    "$(late_median with-list) ms, without $(late_median without) ms"

# --- idle ----------------------------------------------------------------------------------------
fresh_program
XDG_CONFIG_HOME="$work/config" "$work/program/telvaro" >/dev/null 2>&1 &
program=$!
pids+=("$program")
sleep 4
before=$(ticks "$program")
switchesBefore=$(switches "$program")
other_switches "$program" >"$work/others-before"
sleep 10
after=$(ticks "$program")
switchesAfter=$(switches "$program")
other_switches "$program" >"$work/others-after"
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
rate() { awk -v d="$1" 'BEGIN { printf "%.1f", d / 10 }'; }
echo "idle: CPU $(percent $((after - before)) 10) % of a core; wake-ups a second:" \
    "window thread $(rate $((switchesAfter - switchesBefore))) (the gauge's sweep light, every" \
    "22 ms, included), other threads $(rate "$(other_switches_between "$work/others-before" "$work/others-after")")"
# What wakes the window thread, told apart by how each of its waits ends (with strace, when
# there is one): a timer's time comes (a wait that times out), a reply to one of its own X
# requests (the sweep's repaints wait for the server), or anything else: an X event, a call
# posted from another thread.
if command -v strace >/dev/null; then
    XDG_CONFIG_HOME="$work/config" "$work/program/telvaro" >/dev/null 2>&1 &
    program=$!
    pids+=("$program")
    sleep 4
    timeout 10 strace -qq -e trace=poll,ppoll -p "$program" -o "$work/waits" || true
    kill "$program"
    wait "$program" 2>/dev/null || true
    timers=$(grep -c '= 0 (Timeout)' "$work/waits" || true)
    replies=$(grep -c 'events=POLLIN}], 1, -1)' "$work/waits" || true)
    others=$(grep -v '= 0 (Timeout)' "$work/waits" | grep -v 'POLLOUT' |
        grep -vc 'events=POLLIN}], 1, -1)' || true)
    awk -v t="$timers" -v r="$replies" -v o="$others" 'BEGIN {
        printf "idle window thread, a second: %.1f timer wake-ups (the sweep'"'"'s 22 ms timer is due", t / 10
        printf " 45.5 times, the clock'"'"'s once), %.1f waits for the X server'"'"'s reply (the", r / 10
        printf " sweep'"'"'s repaints), %.1f other wake-ups (X events, calls posted by other threads)\n", o / 10 }'
fi

# --- station changes -----------------------------------------------------------------------------
port=$((20000 + RANDOM % 20000))
python3 - "$clip" "$port" <<'PY' &
import sys, threading, time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

clip = open(sys.argv[1], "rb").read()
# The clip lasts six seconds: sent at that pace, over and over, it is a live stream.
pace = len(clip) / 6.0
chunk = 4096

class Live(BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "video/x-msvideo")
        self.end_headers()
        try:
            start, sent = time.monotonic(), 0
            while True:
                for offset in range(0, len(clip), chunk):
                    self.wfile.write(clip[offset:offset + chunk])
                    sent += chunk
                    ahead = sent / pace - (time.monotonic() - start)
                    if ahead > 0:
                        time.sleep(ahead)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def log_message(self, *args):
        pass

ThreadingHTTPServer(("127.0.0.1", int(sys.argv[2])), Live).serve_forever()
PY
pids+=($!)
fresh_program
{
    for n in $(seq 0 100); do
        printf 'http://127.0.0.1:%s/live/%s\r\nLive %s\r\nnologo\r\n' "$port" "$n" "$n"
    done
} >"$work/program/tvstations.txt"
sleep 1
TELVARO_STATION_TRACE="$work/trace" XDG_CONFIG_HOME="$work/config" \
    "$work/program/telvaro" >/dev/null 2>&1 &
program=$!
pids+=("$program")
sleep 4
# Play, then "next" a hundred times, a change every 300 ms: each new stream is still opening
# or has just started when the next change stops it.
xdotool mousemove $((419 + 3 + 318)) $((123 + 25 + 372)) click 1
sleep 2
xdotool mousemove $((419 + 3 + 374)) $((123 + 25 + 372))
for _ in $(seq 100); do
    xdotool click 1
    sleep 0.3
done
sleep 2
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
# The q-quantile of the numbers on standard input.
quantile() { sort -n | awk -v q="$1" '{ a[NR] = $1 } END { i = int(NR * q) + 1; if (i > NR) i = NR; printf "%.2f", a[i] }'; }
column() { sed -n "s/.* $1=\([0-9]*\).*/\1/p" "$work/trace" | awk '{ print $1 / 1000 }'; }
echo "station changes: $(wc -l <"$work/trace");" \
    "window thread blocked (ms): median $(column handler_us | quantile 0.5)," \
    "p90 $(column handler_us | quantile 0.9), p99 $(column handler_us | quantile 0.99)," \
    "max $(column handler_us | quantile 1)"
echo "selected station painted after (ms): median $(column painted_us | quantile 0.5)," \
    "p99 $(column painted_us | quantile 0.99), max $(column painted_us | quantile 1)"
