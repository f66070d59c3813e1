#!/usr/bin/env bash
# Screenshots of the program at the device scales 1, 1.5 and 2: for each, the main window, the
# window with the "Možnosti" menu open, and the about box, side by side in one picture
# docs/screenshot-scale-<scale>x.png. Each scale runs in a private Xvfb of 2560 × 1600 with a copy
# of the program (a copy of its own, so it never meets another running copy) and fresh settings.
#
#   tools/make_scale_screenshots.sh [build-dir] [output-dir] [display-number]
#   (defaults: build/sanitize, docs, 150; needs Xvfb, xdotool, x11-utils and ImageMagick)
#
# KEEP=dir keeps the nine single pictures there too.
set -euo pipefail
build="$(realpath "${1:-build/sanitize}")"
out="$(realpath "${2:-docs}")"
number="${3:-150}"
display=":$number"
work="$(mktemp -d)"
program=""
xvfb=""
stop() {
    local pid
    for pid in $program $xvfb; do
        if kill "$pid" 2>/dev/null; then wait "$pid" 2>/dev/null || true; fi
    done
    program=""
    xvfb=""
}
trap 'stop; rm -rf "$work"' EXIT

export DISPLAY="$display"

# The geometry "W H X Y" of the first visible window whose name is exactly $1.
geometry_of() {
    local id
    id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)" || return 1
    [ -n "$id" ] || return 1
    xdotool getwindowgeometry --shell "$id" |
        awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print w, h, x, y}'
}
wait_for() {
    for _ in $(seq 1 150); do
        geometry_of "$1" >/dev/null && return 0
        sleep 0.2
    done
    echo "no window named '$1' came up" >&2
    return 1
}
# The bounding box "W H X Y" of every visible window of the program (the main window with its
# open menus).
program_box() {
    local x0=100000 y0=100000 x1=0 y1=0 x y w h
    for id in $(xdotool search --onlyvisible --class '^telvaro$'); do
        read -r w h x y < <(xdotool getwindowgeometry --shell "$id" |
            awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print w, h, x, y}')
        [ "$w" -gt 1 ] || continue
        ((x < x0)) && x0=$x
        ((y < y0)) && y0=$y
        ((x + w > x1)) && x1=$((x + w))
        ((y + h > y1)) && y1=$((y + h))
    done
    echo $((x1 - x0)) $((y1 - y0)) "$x0" "$y0"
}
shoot() {  # W H X Y file
    import -window root -crop "$1x$2+$3+$4" +repage "$5"
}
# A logical coordinate of the screen in device pixels.
device() { awk -v v="$1" -v s="$2" 'BEGIN { printf "%d", v * s + 0.5 }'; }

for scale in 1 1.5 2; do
    Xvfb "$display" -screen 0 2560x1600x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    copy="$work/program-$scale"
    cp -a "$build/telvaro" "$copy"
    # Another binary: the copy's single-instance key differs from every other copy's.
    printf '\0\0\0\0' >>"$copy/telvaro"
    mkdir -p "$work/config-$scale"
    (cd "$copy" && exec env TELVARO_SCALE="$scale" LANGUAGE=cs ASAN_OPTIONS=detect_leaks=0 \
        XDG_CONFIG_HOME="$work/config-$scale" XDG_CACHE_HOME="$work/config-$scale" \
        ./telvaro >"$work/program-$scale.log" 2>&1) &
    program=$!
    wait_for "Telvaro 2.0 FREE"
    sleep 1.5
    xdotool mousemove 0 0
    sleep 0.5
    read -r w h x y < <(geometry_of "Telvaro 2.0 FREE")
    shoot "$w" "$h" "$x" "$y" "$work/window-$scale.png"

    # The "Možnosti" caption item: 338..415 × 1..19 of the window, logical.
    xdotool mousemove "$((x + $(device 376 "$scale")))" "$((y + $(device 10 "$scale")))" click 1
    sleep 1
    read -r mw mh mx my < <(program_box)
    shoot "$mw" "$mh" "$mx" "$my" "$work/menu-$scale.png"

    # "O programu", the sixth entry: 22 logical pixels an entry from 14 below the caption.
    xdotool mousemove "$((x + $(device 378 "$scale")))" "$((y + $(device $((20 + 14 + 5 * 22)) "$scale")))" click 1
    wait_for "Telvaro"
    sleep 1
    read -r aw ah ax ay < <(geometry_of "Telvaro")
    shoot "$aw" "$ah" "$ax" "$ay" "$work/about-$scale.png"
    xdotool key Return
    sleep 0.3
    stop

    convert "$work/window-$scale.png" "$work/menu-$scale.png" "$work/about-$scale.png" \
        -bordercolor '#808080' -border 12 -background '#808080' -gravity north +append \
        "$out/screenshot-scale-${scale}x.png"
    if [ -n "${KEEP:-}" ]; then
        mkdir -p "$KEEP"
        cp "$work/window-$scale.png" "$work/menu-$scale.png" "$work/about-$scale.png" "$KEEP/"
    fi
    echo "$out/screenshot-scale-${scale}x.png"
done
