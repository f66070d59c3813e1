#!/usr/bin/env bash
# What sampling the media's statistics once a second costs while a stream plays:
#
#   - the whole sample in the panel (the window thread's tick, the reading on the player
#     thread, the answer's way back and its handler), all threads together and the window
#     thread's part: the DISABLED_MeasureTheCostOfSamplingTheStatistics case of
#     playback_VlcPlayerPanelTest, which runs the window clock on a second at a time with and
#     without sampling (in a sanitizer build the figures are the sanitizer's too: an upper bound);
#   - the libvlc call alone (libvlc_media_get_stats), timed by StatsSampleProbe on the test
#     card, when a build with the benchmarks (not a sanitizer build) is given as the second
#     directory.
#
#   bench/measure-stats-sampling.sh [test-build-dir] [bench-build-dir]
#                                   (defaults: build/sanitize, build/release)
set -euo pipefail
tests="${1:-build/sanitize}"
benches="${2:-build/release}"
for run in 1 2 3; do
    ASAN_OPTIONS=detect_leaks=0 timeout 300 "$tests/tests/playback_VlcPlayerPanelTest" \
        --gtest_also_run_disabled_tests \
        --gtest_filter='*.DISABLED_MeasureTheCostOfSamplingTheStatistics' 2>/dev/null |
        grep -E '^[0-9]+ samples' | sed "s/^/panel, run $run: /"
done
if [ -x "$benches/bench/StatsSampleProbe" ]; then
    echo -n "libvlc_media_get_stats alone: "
    timeout 60 "$benches/bench/StatsSampleProbe" "$benches/telvaro/testcard.avi" 2>/dev/null
fi
