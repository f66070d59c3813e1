#!/usr/bin/env bash
# Starts the program under a private Xvfb, plays the first station (the shipped test card) with
# the play button, then measures from the outside while the clip plays (it lasts six seconds):
# the program's resident memory, its CPU over four seconds (utime + stime from /proc, as a
# percentage of one core) and the OpenGL rasteriser's threads (Mesa's llvmpipe runs threads of
# that name when it renders OpenGL in software), and how often libvlc failed to open an audio
# output in those four seconds.
#
#   bench/measure-playback.sh [build-dir] [gl|x11|auto]      (defaults: build/release, auto)
#
# The mode goes to the program as TELVARO_VIDEO_OUTPUT. With TELVARO_STRACE=<file> the four
# seconds also go through strace -c, whose summary lands in <file> (the CPU figure then includes
# strace's own cost).
set -euo pipefail
build="${1:-build/release}"
mode="${2:-auto}"
display=":$((90 + RANDOM % 9))"
work="$(mktemp -d)"
trap 'kill $program $xvfb 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
cp -a "$build/telvaro" "$work/program"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
DISPLAY="$display" XDG_CONFIG_HOME="$work/config" TELVARO_VIDEO_OUTPUT="$mode" \
    "$work/program/telvaro" >/dev/null 2>"$work/stderr" &
program=$!
sleep 4
# A first start places the window at 419,123 (frame 3 wide, caption 22); the play button's
# middle is at 318,372 of the client area.
DISPLAY="$display" timeout 10 xdotool mousemove $((419 + 3 + 318)) $((123 + 25 + 372)) click 1
sleep 1
ticks() { awk '{print $14 + $15}' "/proc/$program/stat"; }
# libvlc reports each failed try to open an audio output on its standard error.
audioFailures() { grep -c 'failed to create audio output' "$work/stderr" || true; }
hz=$(getconf CLK_TCK)
before=$(ticks)
failuresBefore=$(audioFailures)
if [ -n "${TELVARO_STRACE:-}" ]; then
    # Every system call of every thread over the same four seconds, summed by call.
    timeout -s INT 4 strace -f -c -p "$program" -o "$TELVARO_STRACE" 2>/dev/null || true
else
    sleep 4
fi
after=$(ticks)
failures=$(($(audioFailures) - failuresBefore))
rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$program/status")
rasterisers=$(cat /proc/$program/task/*/comm | grep -c '^llvmpipe' || true)
echo "mode $mode: RSS $((rss / 1024)) MB, CPU over 4 s" \
     "$(awk -v d=$((after - before)) -v hz="$hz" 'BEGIN { printf "%.1f", 100 * d / hz / 4 }') %" \
     "of a core, llvmpipe threads $rasterisers, threads $(ls /proc/$program/task | wc -l)," \
     "failed audio output tries $failures"
