#!/usr/bin/env bash
# Starts the Release program under a private Xvfb with nothing playing, then measures from the
# outside: the period of the volume gauge's sweep light, and the program's own CPU over ten
# seconds (utime + stime from /proc), as a percentage of one core.
#
#   bench/measure-idle.sh [build-dir]      (default build/release; needs SweepProbe built)
set -euo pipefail
build="${1:-build/release}"
display=":$((90 + RANDOM % 9))"
work="$(mktemp -d)"
trap 'kill $program $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
cp -a "$build/telvaro" "$work/program"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
DISPLAY="$display" XDG_CONFIG_HOME="$work/config" "$work/program/telvaro" >/dev/null 2>&1 &
program=$!
sleep 4
# A first start places the window at 419,123; the frame is 3 wide with a 22-pixel caption.
DISPLAY="$display" "$build/bench/SweepProbe" $((419 + 3 + 164)) $((123 + 25 + 296 + 4)) 7
ticks() { awk '{print $14 + $15}' "/proc/$program/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep 10
after=$(ticks)
echo "program CPU over 10 s: $(awk -v d=$((after - before)) -v hz="$hz" 'BEGIN { printf "%.2f", 100 * d / hz / 10 }') % of a core"
