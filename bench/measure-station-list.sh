#!/usr/bin/env bash
# Measures the program with a station list as large as the largest IPTV playlists (20 000
# entries, twenty groups, every entry with its attributes), against the targets:
#   - importing the playlist ≤ 1 s (M3uImportBench, the reading alone);
#   - in the station browser over the real window: opening ≤ 30 ms, one keystroke of a typed
#     word (filter and repaint) ≤ 16 ms, a page of scrolling ≤ 16 ms (StationBrowserBench);
#   - the window's peak memory with the 20 000 stations, the browser opened and searched, ≤ 30 MB
#     over the same window with the shipped list of a few stations (StationListMemoryProbe,
#     three runs each, interleaved; with and without a programme guide named in the playlist).
#
#   bench/measure-station-list.sh [release build dir]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTELVARO_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target telvaro M3uImportBench StationBrowserBench StationListMemoryProbe \
    >/dev/null
echo "== import"
"$build/bench/M3uImportBench" --benchmark_filter=TwentyThousand 2>/dev/null | grep BM_
echo "== the station browser (target: open <= 30 ms, keystroke and page <= 16 ms)"
"$build/bench/StationBrowserBench" --benchmark_min_time=1 2>/dev/null | grep BM_
echo "== memory (target: <= 30 MB over the shipped list)"
# The second case names a programme guide in the playlist: the window's guide service then holds
# a copy of the stations' names and guide ids while it fetches and matches.
for round in 1 2 3; do
  small=$("$build/bench/StationListMemoryProbe" 0)
  for guide in "" guide; do
    large=$("$build/bench/StationListMemoryProbe" 20000 $guide)
    echo "$large"
    awk -v s="$small" -v l="$large" -v r="$round" -v g="${guide:-no guide}" 'BEGIN {
      split(s, a, " "); split(l, b, " ");
      printf "round %d, %s: peak +%.1f MB, resident after the allocator gave back its free memory +%.1f MB\n",
        r, g, (b[4] - a[4]) / 1024, (b[8] - a[8]) / 1024 }'
  done
done
