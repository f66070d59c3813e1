#!/usr/bin/env bash
# Measures station changes: the program's (cold, and to a station kept warm) against libvlc's
# own floor (bench/ZapProbe.c: stop, set_media, play), on live streams served on the loopback
# address by bench/live-streams.py (H.264 in MPEG-TS joined at a keyframe or mid-GOP, and HLS;
# keyframes every 2 s, 960x540 at 25 pictures a second), under a private Xvfb, the variants of
# each round in turn so that all of them meet the same machine.
#
#   bench/measure-zap.sh [build-dir] [rounds] [changes] [earlier program]
#                                        (defaults: build/release, 2, 10, none)
#
# Tells, per kind of stream:
#   - floor (libvlc's defaults): change -> first picture of the new station, median and p90 (ms);
#     and the same with the libvlc options in $TELVARO_ZAP_OPTIONS, when set (options beginning
#     with ':' go to each media), to try candidate options on a machine;
#   - mpv, when it is installed, changing stations in the same way (bench/ZapProbe.c --mpv: its
#     "loadfile" command, with its X11 output and no hardware decoding, as libvlc's here);
#   - the program, cold ([Player] WarmStations=0) and warm (2): the click on ">>" -> the first
#     picture of the new station in the video area, and -> the picture's first move;
# then, on the keyframe-joined stream: CPU (% of a core) and RSS while one station plays with
# 0, 1, 2 and 3 stations kept warm, and the cost of one warm station (each figure the median
# of the rounds); and ">>" held down (ten clicks a second for five seconds): the last click -> its
# station's picture, and the windows and threads the program holds before and after.
#
# An earlier program (the folder a build puts the program in, copied aside: <build>/telvaro)
# is measured beside the build's, in the same rounds, for its warm changes and its costs
# ("before" in the tables). $TELVARO_ZAP_PARTS names what to measure, any of "zap cost rapid"
# (all by default), so that a part can be measured alone on a busy machine, and
# $TELVARO_ZAP_KINDS the kinds of stream of the changes, any of "ts-key ts-mid hls" (all).
#
# $TELVARO_ZAP_DISPLAY names the display of the private Xvfb (":N"; by default one of :80-:88).
# $TELVARO_ZAP_RESULTS names a file that gets every change's line (with the time the station
# before had shown, since_ms), and $TELVARO_ZAP_DWELL "<least> <spread>" the wait before each
# change in ms (by default "700 2000": a station watched 0.7 to 2.7 s).
#
# The clips are made once (a few minutes) into $TELVARO_STREAM_CACHE, by default
# ~/.cache/telvaro-bench-streams.
set -euo pipefail
build="${1:-build/release}"
rounds="${2:-2}"
changes="${3:-10}"
earlier="${4:-}"
parts=" ${TELVARO_ZAP_PARTS:-zap cost rapid} "
read -r -a kinds <<<"${TELVARO_ZAP_KINDS:-ts-key ts-mid hls}"
wants() { [[ "$parts" == *" $1 "* ]]; }
programs=(now)
[ -n "$earlier" ] && programs+=(before)
here="$(cd "$(dirname "$0")" && pwd)"
cache="${TELVARO_STREAM_CACHE:-$HOME/.cache/telvaro-bench-streams}"
display="${TELVARO_ZAP_DISPLAY:-:$((80 + RANDOM % 9))}"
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
command -v mpv >/dev/null && labels+=(mpv)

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

# --- a peer --------------------------------------------------------------------------------------
mpv_zaps() { # <kind>
    command -v mpv >/dev/null || return 0
    local pattern
    pattern=$(address "$1" %d)
    timeout 300 "$build/bench/ZapProbe" "$changes" "$pattern" 6 --mpv 2>/dev/null |
        sed -n "s/^zap_ms=/mpv $1 zap_ms=/p" >>"$work/results" || true
}

# --- the program ---------------------------------------------------------------------------------
# A fresh copy of the program with 60 stations of one kind (station n shows colour n % 6) and
# the given number of stations kept warm; the window shows at 419,123, its client area 3,25 in.
start_program() { # <kind> <warm> [now|before]
    rm -rf "$work/program" "$work/config"
    if [ "${3:-now}" = before ]; then
        cp -a "$earlier" "$work/program"
    else
        cp -a "$build/telvaro" "$work/program"
    fi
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
program_zaps() { # <label> <kind> <warm> [now|before]
    start_program "$2" "$3" "${4:-now}"
    # The first station plays, its neighbours warm; then the changes.
    sleep 3
    ZAP_DWELL_MS="${TELVARO_ZAP_DWELL:-700 2000}" timeout 300 "$build/bench/ZapClickProbe" \
        "Telvaro 2.0 FREE" "$changes" 0 $((3 + 374)) $((25 + 372)) 3 25 2>/dev/null |
        sed "s/^/$1 $2 /" >>"$work/results" || true
    stop_program
}

: >"$work/results"
labels_all=("${labels[@]}" cold warm warm-ready)
[ -n "$earlier" ] && labels_all+=(warm-before warm-before-ready)
for round in $(seq 1 "$rounds"); do
    wants zap || break
    for kind in "${kinds[@]}"; do
        if [ $((round % 2)) = 1 ]; then
            floor floor "$kind"
            [ ${#candidate[@]} -gt 0 ] && floor floor+options "$kind" "${candidate[@]}"
            mpv_zaps "$kind"
            program_zaps cold "$kind" 0
            program_zaps warm "$kind" 2
            [ -n "$earlier" ] && program_zaps warm-before "$kind" 2 before
        else
            [ -n "$earlier" ] && program_zaps warm-before "$kind" 2 before
            program_zaps warm "$kind" 2
            program_zaps cold "$kind" 0
            mpv_zaps "$kind"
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
# A warm station can show its picture no sooner than its stream brings a keyframe: on the
# stream joined mid-GOP that is up to 2 s after it began to warm, and its neighbours begin once
# a station shows. The warm changes that came later than that (the station before watched for
# 2.3 s or more) are told again on their own, as "warm-ready".
awk '$1 ~ /^warm/ { for (i = 3; i <= NF; ++i) if ($i ~ /^since_ms=/ && substr($i, 10) + 0 >= 2300) {
        line = $0; sub(/^warm[^ ]*/, $1 "-ready", line); print line } }' "$work/results" >>"$work/results"
[ -n "${TELVARO_ZAP_RESULTS:-}" ] && cp "$work/results" "$TELVARO_ZAP_RESULTS"
if wants zap; then
    echo
    echo "video output and sound: ${machine[*]:-as libvlc chooses}; candidate options: ${candidate[*]:-none}"
    printf '%-18s %-7s %8s %8s %4s %10s %10s %6s\n' "" stream median p90 n "moving-med" "moving-p90" missed
    for kind in "${kinds[@]}"; do
        for label in "${labels_all[@]}"; do
            read -r _ _ n <<<"$(stat "$label" "$kind" zap_ms)"
            [ "${label%-ready}" != "$label" ] && [ "$n" = 0 ] && continue
            printf '%-18s %-7s %s' "$label" "$kind" "$(stat "$label" "$kind" zap_ms)"
            if [ "${label#floor}" = "$label" ] && [ "$label" != mpv ]; then
                read -r m p _ <<<"$(stat "$label" "$kind" moving_ms)"
                printf ' %10s %10s' "$m" "$p"
            else
                printf ' %10s %10s' - -
            fi
            printf ' %6s\n' "$(missed "$label" "$kind")"
        done
    done
fi

# --- the cost of the warm stations ---------------------------------------------------------------
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
cost() { # <now|before> <warm>
    # A run whose first station or preset never showed (a click lost on a busy machine) is
    # made again.
    for _ in 1 2 3; do
        start_program ts-key "$2" "$1"
        sleep 2
        xdotool mousemove $((419 + 3 + 192)) $((123 + 25 + 316)) click 1
        # Preset 1 is the tenth station of the list: colour 9 % 6.
        timeout 30 "$build/bench/ZapClickProbe" "Telvaro 2.0 FREE" 0 9 0 0 3 25 2>/dev/null |
            grep -q '^shows=1' && break
        stop_program
        program=
    done
    [ -n "$program" ] || { echo "  ($1, $2 warm: the station never showed)"; return; }
    sleep 8
    local before after rss
    before=$(ticks "$program")
    sleep 5
    after=$(ticks "$program")
    rss=$(awk '/^VmRSS:/ {print int($2 / 1024)}' "/proc/$program/status")
    echo "$1 $2 $((after - before)) $rss" >>"$work/cost"
    stop_program
}
if wants cost; then
    : >"$work/cost"
    for round in $(seq 1 "$rounds"); do
        for warm in 0 1 2 3; do
            if [ $((round % 2)) = 1 ]; then
                for who in "${programs[@]}"; do cost "$who" "$warm"; done
            else
                for ((i = ${#programs[@]} - 1; i >= 0; --i)); do cost "${programs[i]}" "$warm"; done
            fi
        done
        echo "cost round $round done"
    done
    echo
    echo "one station playing (MPEG-TS), with n stations kept warm (after a jump by preset, so that"
    echo "the next, the previous and the one watched before are three); the median of $rounds rounds:"
    printf "  %-7s %5s %10s %8s %16s %14s %8s\n" "" warm "CPU %" "RSS MB" "per warm: CPU" "of playing" "RSS MB"
    # The median of the rounds of each program and count.
    awk -v hz="$hz" '
        function median(list, count,    i, a, t, j) {
            count = split(list, a, " ")
            for (i = 2; i <= count; ++i) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; --j) a[j + 1] = a[j]; a[j + 1] = t }
            return count % 2 ? a[(count + 1) / 2] : (a[count / 2] + a[count / 2 + 1]) / 2
        }
        { cpus[$1, $2] = cpus[$1, $2] " " (100 * $3 / hz / 5); rsss[$1, $2] = rsss[$1, $2] " " $4
          n[$1, $2]++; seen[$1] = 1 }
        END {
            for (who in seen) for (w = 0; w <= 3; ++w) if (n[who, w]) {
                cpu[who, w] = median(cpus[who, w]); rss[who, w] = median(rsss[who, w]) }
            for (who in seen) for (w = 0; w <= 3; ++w) {
                if (!n[who, w] || !n[who, 0]) continue
                c = cpu[who, w]; r = rss[who, w]
                c0 = cpu[who, 0]; r0 = rss[who, 0]
                if (w == 0) {
                    printf "  %-7s %5d %10.1f %8.0f %16s %14s %8s\n", who, w, c, r, "-", "-", "-"
                } else {
                    per = (c - c0) / w
                    share = c0 > 0 ? 100 * per / c0 : 0
                    printf "  %-7s %5d %10.1f %8.0f %+16.1f %13.0f%% %+8.1f\n", who, w, c, r, per,
                        share, (r - r0) / w
                }
            }
        }' "$work/cost" | sort -s -b -k1,1r
    echo "  (per warm: what one warm station adds, from 0 to n; of playing: that against the CPU of"
    echo "  the playing station alone)"
fi

# --- ">>" held down ------------------------------------------------------------------------------
if wants rapid; then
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
fi
