#!/usr/bin/env bash
# Writes tests/data/stream/bars.ts: the short MPEG-TS clip the live-stream tests and the stream
# health measurements send round and round as a station (tests/playback/support/LiveTsServer.h).
#
# Four seconds of 160x120 colour bars with a white block that moves a step every picture (so a
# picture that stands still is one that froze), MPEG-2 video at 10 pictures a second with a
# whole picture every second (a restarted stream shows one within a second), and a 1 kHz tone,
# MPEG-1 layer II mono at 16 kHz. The video's PID is 0x100 (it carries the PCR), the sound's
# 0x101. The clip is kept in the repository (about 40 KB), so the tests need no ffmpeg; this
# script needs it (Debian package ffmpeg) only to make the clip again. Bit-exact flags: the
# same ffmpeg writes the same bytes.
#
# Usage: tools/make_test_stream.sh [output]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
output="${1:-$here/../tests/data/stream/bars.ts}"
mkdir -p "$(dirname "$output")"
ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "smptebars=s=160x120:r=10:d=4[bars];color=c=white:s=20x20:r=10:d=4[block];[bars][block]overlay=x='mod(n*8,140)':y=90" \
    -f lavfi -i "sine=frequency=1000:sample_rate=16000:duration=4" \
    -map 0:v -map 1:a \
    -c:v mpeg2video -g 10 -bf 0 -q:v 12 \
    -c:a mp2 -ac 1 -b:a 16k \
    -fflags +bitexact -flags:v +bitexact -flags:a +bitexact \
    -streamid 0:256 -streamid 1:257 -mpegts_flags +resend_headers \
    -f mpegts "$output"
echo "wrote $output ($(stat -c %s "$output") bytes)"
