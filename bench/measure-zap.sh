#!/usr/bin/env bash
# Measures station changes: the program's (cold, and to a station kept warm) against libvlc's
# own floor (bench/ZapProbe.c: stop, set_media, play), on live streams served on the loopback
# address by bench/live-streams.py (H.264 in MPEG-TS joined at a keyframe or mid-GOP, and HLS;
# keyframes every 2 s, 960x540 at 25 pictures a second), under a private Xvfb, the variants of
# each round in turn so that all of them meet the same machine.
#
#   bench/measure-zap.sh [build-dir] [rounds] [changes]     (defaults: build/release, 2, 10)
#
# Tells, per kind of stream:
#   - floor (libvlc's defaults): change -> first picture of the new station, median and p90 (ms);
#     and the same with the libvlc options in $TELVARO_ZAP_OPTIONS, when set (options beginning
#     with ':' go to each media), to try candidate options on a machine;
#   - the program, cold ([Player] WarmStations=0) and warm (2): the click on ">>" -> the first
#     picture of the new station in the video area, and -> the picture's first move;
# then, on the keyframe-joined stream: CPU (% of a core) and RSS while one station plays with
# 0, 1, 2 and 3 stations kept warm, and the cost of one warm station; and ">>" held down (ten
# clicks a second for five seconds): the last click -> its station's picture, and the windows
# and threads the program holds before and after.
#
# The clips are made once (a few minutes) into $TELVARO_STREAM_CACHE, by default
# ~/.cache/telvaro-bench-streams.
set -euo pipefail
build="${1:-build/release}"
rounds="${2:-2}"
changes="${3:-10}"
here="$(cd "$(dirname "$0")" && pwd)"
cache="${TELVARO_STREAM_CACHE:-$HOME/.cache/telvaro-bench-streams}"
display=":$((80 + RANDOM % 9))"
port=$((20000 + RANDOM % 20000))
work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
hz=$(getconf CLK_TCK)

python3 "$here/live-streams.py" "$cache" "$port" 6 2 960x540 >"$work/streams.log" 2>&1 &
pids+=($!)
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -wr >/dev/null 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 1 3000); do grep -q '^ready' "$work/streams.log" && break; sleep 0.2; done
grep -q '^ready' "$work/streams.log" || { echo "the streams did not start"; cat "$work/streams.log"; exit 1; }

# The options the program gives libvlc on this machine besides its live-stream ones
# (src/playback/VideoOutput.h, AudioOutput.h), so that the floor runs as the program does.
machine=()
if ! compgen -G "/dev/dri/renderD*" >/dev/null && [ ! -e /dev/nvidia0 ]; then machine+=(--no-xlib); fi
if [ -z "${PULSE_SERVER:-}" ] && [ ! -e "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ] &&
    [ ! -e /run/pulse/native ] && ! compgen -G "/dev/snd/pcmC*D*p" >/dev/null &&
    [ ! -e "$HOME/.asoundrc" ] && [ ! -e /etc/asound.conf ]; then
    machine+=(--no-audio --aout=adummy)
fi
# Candidate options to try beside the defaults.
read -r -a candidate <<<"${TELVARO_ZAP_OPTIONS:-}"
labels=(floor)
[ ${#candidate[@]} -gt 0 ] && labels+=(floor+options)

address() { # <kind> <station>
    case "$1" in
        hls) echo "http://127.0.0.1:$port/hls/$2.m3u8" ;;
        *) echo "http://127.0.0.1:$port/$1/$2" ;;
    esac
}

# --- libvlc's floor ------------------------------------------------------------------------------
floor() { # <label> <kind> [options...]
    local label=$1 kind=$2
    shift 2
    local pattern
    pattern=$(address "$kind" %d)
    timeout 300 "$build/bench/ZapProbe" "$changes" "$pattern" 6 "${machine[@]}" "$@" 2>/dev/null |
        sed -n "s/^zap_ms=/$label $kind zap_ms=/p" >>"$work/results" || true
}

# --- the program ---------------------------------------------------------------------------------
# A fresh copy of the program with 60 stations of one kind (station n shows colour n % 6) and
# the given number of stations kept warm; the window shows at 419,123, its client area 3,25 in.
start_program() { # <kind> <warm>
    rm -rf "$work/program" "$work/config"
    cp -a "$build/telvaro" "$work/program"
    head -c 97 /dev/zero >>"$work/program/telvaro"  # not the same size as another copy's
    mkdir -p "$work/config/telvaro"
    printf '[Player]\r\nWarmStations=%s\r\n' "$2" >"$work/config/telvaro/telvaro.INI"
    for n in $(seq 0 59); do
        printf '%s\r\nStation %s\r\nnologo\r\n' "$(address "$1" $((n % 6)))" "$n"
    done >"$work/program/tvstations.txt"
    # Preset 1 jumps to station 10 (from the first: the one watched before is no neighbour).
    { printf '10\r\n'; for _ in $(seq 2 20); do printf '0\r\n'; done; } >"$work/program/mems.txt"
    XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" "$work/program/telvaro" \
        >/dev/null 2>&1 &
    program=$!
    for _ in $(seq 1 100); do
        xdotool search --onlyvisible --name '^Telvaro 2.0 FREE$' >/dev/null 2>&1 && break
        sleep 0.1
    done
    sleep 1
    xdotool mousemove $((419 + 3 + 318)) $((123 + 25 + 372)) click 1
}
stop_program() {
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
}
program_zaps() { # <label> <kind> <warm>
    start_program "$2" "$3"
    # The first station plays, its neighbours warm; then the changes.
    sleep 3
    timeout 300 "$build/bench/ZapClickProbe" "Telvaro 2.0 FREE" "$changes" 0 \
        $((3 + 374)) $((25 + 372)) 3 25 2>/dev/null |
        sed "s/^/$1 $2 /" >>"$work/results" || true
    stop_program
}

: >"$work/results"
for round in $(seq 1 "$rounds"); do
    for kind in ts-key ts-mid hls; do
        if [ $((round % 2)) = 1 ]; then
            floor floor "$kind"
            [ ${#candidate[@]} -gt 0 ] && floor floor+options "$kind" "${candidate[@]}"
            program_zaps cold "$kind" 0
            program_zaps warm "$kind" 2
        else
            program_zaps warm "$kind" 2
            program_zaps cold "$kind" 0
            [ ${#candidate[@]} -gt 0 ] && floor floor+options "$kind" "${candidate[@]}"
            floor floor "$kind"
        fi
    done
    echo "round $round done"
done

# median and p90 of one key of one label and kind; -1 (not within the wait) counts as missing
stat() { # <label> <kind> <key>
    awk -v who="$1" -v kind="$2" -v key="$3" '$1 == who && $2 == kind {
        for (i = 3; i <= NF; ++i) { split($i, kv, "="); if (kv[1] == key && kv[2] >= 0) print kv[2] } }' \
        "$work/results" | sort -n | awk '{ a[NR] = $1 } END {
            if (NR == 0) { printf "%8s %8s %4s", "-", "-", 0; exit }
            m = (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2
            p = a[int(NR * 0.9 + 0.999)]
            printf "%8.0f %8.0f %4d", m, p, NR }'
}
missed() { # <label> <kind>
    awk -v who="$1" -v kind="$2" '$1 == who && $2 == kind && /zap_ms=-1/ { ++n } END { print n + 0 }' \
        "$work/results"
}
echo
echo "video output and sound: ${machine[*]:-as libvlc chooses}; candidate options: ${candidate[*]:-none}"
printf '%-14s %-7s %8s %8s %4s %10s %10s %6s\n' "" stream median p90 n "moving-med" "moving-p90" missed
for kind in ts-key ts-mid hls; do
    for label in "${labels[@]}" cold warm; do
        printf '%-14s %-7s %s' "$label" "$kind" "$(stat "$label" "$kind" zap_ms)"
        if [ "${label#floor}" = "$label" ]; then
            read -r m p _ <<<"$(stat "$label" "$kind" moving_ms)"
            printf ' %10s %10s' "$m" "$p"
        else
            printf ' %10s %10s' - -
        fi
        printf ' %6s\n' "$(missed "$label" "$kind")"
    done
done

# --- the cost of the warm stations ---------------------------------------------------------------
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
echo
echo "one station playing (MPEG-TS), with n stations kept warm (after a jump by preset, so that"
echo "the next, the previous and the one watched before are three):"
for warm in 0 1 2 3; do
    start_program ts-key "$warm"
    sleep 2
    xdotool mousemove $((419 + 3 + 192)) $((123 + 25 + 316)) click 1
    sleep 8
    before=$(ticks "$program")
    sleep 5
    after=$(ticks "$program")
    rss=$(awk '/^VmRSS:/ {print int($2 / 1024)}' "/proc/$program/status")
    awk -v n="$warm" -v d=$((after - before)) -v hz="$hz" -v rss="$rss" \
        'BEGIN { printf "  warm %d: CPU %5.1f %% of a core, RSS %4d MB\n", n, 100 * d / hz / 5, rss }' |
        tee -a "$work/cost"
    stop_program
done
awk '{ cpu[$2 + 0] = $4; rss[$2 + 0] = $10 } END {
    printf "  per warm station (from 0 to 2): CPU %+.1f points, RSS %+.0f MB; the playing station alone: CPU %.1f\n",
        (cpu[2] - cpu[0]) / 2, (rss[2] - rss[0]) / 2, cpu[0] }' "$work/cost"

# --- ">>" held down ------------------------------------------------------------------------------
echo
start_program ts-key 2
sleep 4
windows_before=$(xwininfo -root -tree | grep -c '^ *0x' || true)
threads_before=$(ls "/proc/$program/task" | wc -l)
timeout 60 "$build/bench/ZapClickProbe" "Telvaro 2.0 FREE" 50 0 $((3 + 374)) $((25 + 372)) 3 25 100 \
    >"$work/rapid" 2>/dev/null || true
sleep 4
windows_after=$(xwininfo -root -tree | grep -c '^ *0x' || true)
threads_after=$(ls "/proc/$program/task" | wc -l)
echo "rapid changes (50 at 10 a second): the last station's picture $(sed 's/final_ms=//' "$work/rapid") ms" \
    "after the last click; X windows $windows_before -> $windows_after, threads $threads_before -> $threads_after"
stop_program
