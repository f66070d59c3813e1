#!/usr/bin/env bash
# The stream-health figures of the main window with the real libvlc on a private Xvfb, against
# a live station from a loopback server that breaks it (tests/playback/support/LiveTsServer.h):
#
#   - the stall soak: every connection stops sending 3 s into the stream, for 150 s; how many
#     stalls, how many recovered (the pictures move again), request to moving pictures;
#   - coming back: the server goes down for 4, 7, 10, 13, 16 s in turn and comes up again; the
#     seconds from its coming back until the pictures move again.
#
# The measurements are the DISABLED_Measure* cases of gui_StreamHealthGuiTest (the test command
# does not run them); each starts its own Xvfb.
#
#   bench/measure-stream-health.sh [build-dir] [soak-seconds] [comeback-rounds]
#                                  (defaults: build/sanitize, 150, 5)
set -euo pipefail
build="${1:-build/sanitize}"
program="$build/tests/gui_StreamHealthGuiTest"
[ -x "$program" ] || { echo "build the gui_StreamHealthGuiTest target first" >&2; exit 2; }
TELVARO_SOAK_SECONDS="${2:-150}" TELVARO_COMEBACK_ROUNDS="${3:-5}" ASAN_OPTIONS=detect_leaks=0 \
    timeout 900 "$program" --gtest_also_run_disabled_tests --gtest_filter='*.DISABLED_Measure*' \
    2>/dev/null | grep -E '^(stall soak|round|coming back)|FAILED \]|OK \]'
