#!/usr/bin/env bash
# Starts the program under a private Xvfb with nothing playing and measures, from the outside,
# how often it wakes up and how much CPU it takes, first with the window shown and then with it
# minimised, then shown again, and prints the figures side by side. Wake-ups are the voluntary and involuntary context
# switches of all its threads (/proc/<pid>/task/*/status), CPU is utime + stime of the process
# (/proc/<pid>/stat) as a percentage of one core.
#
#   bench/measure-idle-wakeups.sh [program-dir] [seconds]
#
# program-dir: the folder that holds telvaro and its files (default build/release/telvaro; a
# sanitizer build works too but costs more per wake-up). seconds: each measuring period
# (default 10). Without a window manager nobody acts on xdotool's minimise request: the window
# is then unmapped, as a window manager does when it iconifies one.
set -euo pipefail
program_dir="${1:-build/release/telvaro}"
seconds="${2:-10}"
if [ ! -x "$program_dir/telvaro" ]; then
  echo "no program at $program_dir/telvaro" >&2
  exit 2
fi

work="$(mktemp -d)"
xvfb=""
program=""
cleanup() {
  if [ -n "$program" ]; then kill "$program" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses.
number=$((150 + RANDOM % 100))
while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do
  number=$((number + 1))
done
export DISPLAY=":$number"
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.2
done

cp -a "$program_dir" "$work/program"
mkdir -p "$work/config"
XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/config" ASAN_OPTIONS=detect_leaks=0 \
  "$work/program/telvaro" >"$work/program.log" 2>&1 &
program=$!

window=""
for _ in $(seq 120); do
  window=$(timeout 10 xdotool search --onlyvisible --name '^Telvaro' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.5
done
if [ -z "$window" ]; then
  echo "the window did not appear within 60 s" >&2
  exit 1
fi
sleep 3  # start-up work (the module list, the first paints) is over

switches() {
  cat /proc/"$program"/task/*/status 2>/dev/null |
    awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { n += $2 } END { print n + 0 }'
}
# utime + stime: fields 14 and 15, counted after the command name, which may hold spaces.
ticks() { sed 's/^.*) //' "/proc/$program/stat" | awk '{ print $12 + $13 }'; }
hz=$(getconf CLK_TCK)

# Prints "<wake-ups per second> <CPU %>" over the measuring period.
measure() {
  local s0 t0 s1 t1
  s0=$(switches)
  t0=$(ticks)
  sleep "$seconds"
  s1=$(switches)
  t1=$(ticks)
  awk -v s=$((s1 - s0)) -v t=$((t1 - t0)) -v hz="$hz" -v secs="$seconds" \
    'BEGIN { printf "%.1f %.2f\n", s / secs, 100 * t / hz / secs }'
}

read -r shown_wakeups shown_cpu < <(measure)

timeout 10 xdotool windowminimize "$window" || true
sleep 1
how="xdotool windowminimize"
if timeout 10 xwininfo -id "$window" | grep -q 'IsViewable'; then
  timeout 10 xdotool windowunmap "$window"
  how="no window manager: unmapped (xdotool windowunmap)"
fi
sleep 2
if timeout 10 xwininfo -id "$window" | grep -q 'IsViewable'; then
  echo "the window is still on the screen" >&2
  exit 1
fi
read -r minimised_wakeups minimised_cpu < <(measure)

# Brought back as a task bar would (a window manager maps it again; without one, we do).
timeout 10 xdotool windowmap "$window"
sleep 2
read -r again_wakeups again_cpu < <(measure)

echo "program: $program_dir/telvaro, $seconds s each; minimised by $how"
printf '%-12s %14s %12s\n' "" "wake-ups/s" "CPU %"
printf '%-12s %14s %12s\n' "shown" "$shown_wakeups" "$shown_cpu"
printf '%-12s %14s %12s\n' "minimised" "$minimised_wakeups" "$minimised_cpu"
printf '%-12s %14s %12s\n' "shown again" "$again_wakeups" "$again_cpu"
