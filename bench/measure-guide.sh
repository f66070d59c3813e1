#!/usr/bin/env bash
# Measures reading a large programme guide: a made-up XMLTV file of 10 000 channels over 7 days
# (about 540 MB; tools/make_xmltv.py), plain and gzip-packed, for a station list of 2 000 of its
# channels. Prints the probe's figures against the targets: reading ≤ 10 s of CPU, peak memory
# ≤ 150 MB above the start, the cache read back ≤ 50 ms.
#
#   bench/measure-guide.sh [release build dir]   (default build/release; configured if missing)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
work="${TMPDIR:-/tmp}/telvaro-guide-measure"
mkdir -p "$work"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTELVARO_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target GuideReadProbe >/dev/null
probe="$build/bench/GuideReadProbe"
[ -f "$work/guide.xml" ] || python3 tools/make_xmltv.py "$work/guide.xml" --channels 10000 --days 7
[ -f "$work/guide.xml.gz" ] || gzip -6 -k -c "$work/guide.xml" > "$work/guide.xml.gz"
echo "guide: $(du -m "$work/guide.xml" | cut -f1) MB plain, $(du -m "$work/guide.xml.gz" | cut -f1) MB packed"
for file in guide.xml guide.xml.gz; do
  echo "$file: $("$probe" "$work/$file" 10000 5 "$work/cache")"
done
echo "targets: read_cpu_s <= 10, peak_rss_above_start_mb <= 150, cache_load_ms <= 50"
