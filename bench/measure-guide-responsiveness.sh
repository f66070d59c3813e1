#!/usr/bin/env bash
# Measures whether the window keeps answering while the programme guide is read: the program is
# started under a private Xvfb with a playlist of 2 000 stations whose header names a local
# made-up guide of about 540 MB (10 000 channels over 7 days, tools/make_xmltv.py; made once and
# kept, as measure-guide.sh does). While the guide is read, then for 10 s after its cache was
# written, ResponseProbe turns the mouse wheel over the volume gauge every 250 ms and times the
# gauge's repaint. The program's peak memory is compared with that of the same start without a
# guide (the playlist naming none), idle for as long. Targets: every answer within 50 ms while
# the guide is read, peak memory at most 150 MB above the idle program's.
#
#   bench/measure-guide-responsiveness.sh [release build dir]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
guides="${TMPDIR:-/tmp}/telvaro-guide-measure"
work="$(mktemp -d)"
display=":$((70 + RANDOM % 9))"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTELVARO_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target telvaro ResponseProbe >/dev/null
mkdir -p "$guides"
[ -f "$guides/guide.xml" ] || python3 tools/make_xmltv.py "$guides/guide.xml" --channels 10000 --days 7

playlist() {  # playlist <header>
    echo "$1"
    for i in $(seq 0 5 9995); do
        echo "#EXTINF:-1 tvg-id=\"ch$i.test\" group-title=\"Group $((i / 500))\",Channel $i"
        echo "http://127.0.0.1:9/live/$i.ts"
    done
}
playlist "#EXTM3U x-tvg-url=\"$guides/guide.xml\"" >"$work/list.m3u"
playlist "#EXTM3U" >"$work/idle.m3u"
peak_mb() { awk '/^VmHWM:/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"; }

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY="$display"
sleep 1
cp -a "$build/telvaro" "$work/program"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
cache="$XDG_CACHE_HOME/telvaro/guide/guide.cache"
hz=$(getconf CLK_TCK)
# The idle program: the same list without a guide, as long as the guide run will take.
"$work/program/telvaro" --import "$work/idle.m3u" >/dev/null
"$work/program/telvaro" >/dev/null 2>&1 &
idle=$!
sleep 15
idle_mb=$(peak_mb $idle)
kill $idle; wait $idle 2>/dev/null || true
sleep 1
# Imported first (an import at the start would show its message box over the window).
"$work/program/telvaro" --import "$work/list.m3u" >/dev/null
"$work/program/telvaro" >"$work/program.log" 2>&1 &
program=$!
pids+=($program)
started=$(date +%s%N)
while_reading=$("$build/bench/ResponseProbe" "Telvaro 2.0 FREE" 120 --until "$cache")
read_s=$(awk -v a="$started" -v b="$(date +%s%N)" 'BEGIN { printf "%.1f", (b - a) / 1e9 }')
cpu_s=$(awk -v hz="$hz" '{ printf "%.1f", ($14 + $15) / hz }' "/proc/$program/stat")
[ -f "$cache" ] || { echo "the guide was not read within 120 s"; cat "$work/program.log"; exit 1; }
after=$("$build/bench/ResponseProbe" "Telvaro 2.0 FREE" 10)
guide_mb=$(peak_mb $program)
echo "guide: $(du -m "$guides/guide.xml" | cut -f1) MB, read in ${read_s} s after the start" \
     "(the program's CPU by then: ${cpu_s} s)"
echo "while the guide is read: $while_reading"
echo "after it was read:       $after"
echo "peak memory: ${guide_mb} MB with the guide, ${idle_mb} MB idle without one:" \
     "+$((guide_mb - idle_mb)) MB"
echo "targets: every answer within 50 ms while the guide is read (over_50ms=0, unanswered=0)," \
     "peak memory <= +150 MB"
