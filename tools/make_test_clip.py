#!/usr/bin/env python3
"""Writes data/testcard.avi: the test card that the first station of the shipped list plays
offline, and that the player tests play into the video panel.

The clip is an AVI with two streams: 320x240 PNG frames (colour bars over a dark band in
which a white block sweeps from left to right, so consecutive frames differ) at 10 frames a
second, and a 1 kHz sine tone, 16-bit mono PCM at 8 kHz. PNG keeps the bar colours exact, so
a test can look for them on the screen, and compresses the flat card to a few kilobytes a
frame. Only the standard library is used and nothing depends on the clock or on chance: the
same script writes the same bytes.

Usage: make_test_clip.py [output]   (default: data/testcard.avi beside this tools/ folder)
"""

import math
import struct
import sys
import zlib
from pathlib import Path

WIDTH, HEIGHT = 320, 240
FPS = 10
SECONDS = 6
FRAMES = FPS * SECONDS
SAMPLE_RATE = 8000
TONE_HZ = 1000
TONE_AMPLITUDE = 8000  # about -12 dBFS: clearly audible, far from clipping

# 75% colour bars, left to right: grey, yellow, cyan, green, magenta, red, blue.
BARS = [
    (0xC0, 0xC0, 0xC0),
    (0xC0, 0xC0, 0x00),
    (0x00, 0xC0, 0xC0),
    (0x00, 0xC0, 0x00),
    (0xC0, 0x00, 0xC0),
    (0xC0, 0x00, 0x00),
    (0x00, 0x00, 0xC0),
]
BAR_HEIGHT = 160
BAND_COLOUR = (0x10, 0x10, 0x10)
BLOCK_COLOUR = (0xFF, 0xFF, 0xFF)
BLOCK_SIZE = 40


def bar_colour(x):
    return BARS[min(x * len(BARS) // WIDTH, len(BARS) - 1)]


def frame_rows(index):
    """The frame's pixels as RGB rows (bytes), top row first."""
    bar_row = bytes(c for x in range(WIDTH) for c in bar_colour(x))
    # The block crosses the band once over the clip, a step per frame.
    travel = WIDTH - BLOCK_SIZE
    left = index * travel // max(FRAMES - 1, 1)
    band = bytearray(bytes(BAND_COLOUR) * WIDTH)
    block_row = bytearray(band)
    block_row[left * 3:(left + BLOCK_SIZE) * 3] = bytes(BLOCK_COLOUR) * BLOCK_SIZE
    block_top = BAR_HEIGHT + (HEIGHT - BAR_HEIGHT - BLOCK_SIZE) // 2
    rows = []
    for y in range(HEIGHT):
        if y < BAR_HEIGHT:
            rows.append(bar_row)
        elif block_top <= y < block_top + BLOCK_SIZE:
            rows.append(bytes(block_row))
        else:
            rows.append(bytes(band))
    return rows


def png_chunk(kind, payload):
    body = kind + payload
    return struct.pack(">I", len(payload)) + body + struct.pack(">I", zlib.crc32(body))


def encode_png(rows):
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)  # 8-bit RGB
    raw = bytearray()
    previous = None
    for row in rows:
        # Filter "Up" turns a row equal to the one above into zeros: the card is mostly that.
        if previous is None:
            raw += b"\x00" + row
        else:
            raw += b"\x02" + bytes((a - b) & 0xFF for a, b in zip(row, previous))
        previous = row
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) +
            png_chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + png_chunk(b"IEND", b""))


def tone_samples(first, count):
    return b"".join(
        struct.pack("<h", round(TONE_AMPLITUDE * math.sin(2 * math.pi * TONE_HZ * n / SAMPLE_RATE)))
        for n in range(first, first + count))


def riff_chunk(fourcc, payload):
    pad = b"\x00" if len(payload) % 2 else b""
    return fourcc + struct.pack("<I", len(payload)) + payload + pad


def riff_list(kind, payload):
    return riff_chunk(b"LIST", kind + payload)


def build_avi():
    frames = [encode_png(frame_rows(i)) for i in range(FRAMES)]
    samples_per_frame = SAMPLE_RATE // FPS
    audio = [tone_samples(i * samples_per_frame, samples_per_frame) for i in range(FRAMES)]
    largest = max(max(len(f) for f in frames), len(audio[0]))

    main_header = struct.pack(
        "<10I4I", 1000000 // FPS, largest * FPS, 0, 0x10 | 0x100, FRAMES, 0, 2, largest,
        WIDTH, HEIGHT, 0, 0, 0, 0)
    video_header = struct.pack(
        "<4s4sIHHIIIIIIII4h", b"vids", b"MPNG", 0, 0, 0, 0, 1, FPS, 0, FRAMES, largest,
        0xFFFFFFFF, 0, 0, 0, WIDTH, HEIGHT)
    video_format = struct.pack(
        "<IiiHH4sIiiII", 40, WIDTH, HEIGHT, 1, 24, b"MPNG", WIDTH * HEIGHT * 3, 0, 0, 0, 0)
    block_align = 2
    audio_header = struct.pack(
        "<4s4sIHHIIIIIIII4h", b"auds", b"\x00\x00\x00\x00", 0, 0, 0, 0, block_align,
        SAMPLE_RATE * block_align, 0, samples_per_frame * FRAMES, len(audio[0]), 0xFFFFFFFF,
        block_align, 0, 0, 0, 0)
    audio_format = struct.pack(
        "<HHIIHHH", 1, 1, SAMPLE_RATE, SAMPLE_RATE * block_align, block_align, 16, 0)

    header_list = riff_list(
        b"hdrl",
        riff_chunk(b"avih", main_header) +
        riff_list(b"strl", riff_chunk(b"strh", video_header) + riff_chunk(b"strf", video_format)) +
        riff_list(b"strl", riff_chunk(b"strh", audio_header) + riff_chunk(b"strf", audio_format)))

    movi = bytearray()
    index = bytearray()
    for picture, sound in zip(frames, audio):
        for fourcc, payload in ((b"00dc", picture), (b"01wb", sound)):
            # Index offsets count from the "movi" word, which sits 4 bytes before the data.
            index += struct.pack("<4sIII", fourcc, 0x10, len(movi) + 4, len(payload))
            movi += riff_chunk(fourcc, payload)
    body = header_list + riff_list(b"movi", bytes(movi)) + riff_chunk(b"idx1", bytes(index))
    return riff_chunk(b"RIFF", b"AVI " + body)


def main():
    default = Path(__file__).resolve().parent.parent / "data" / "testcard.avi"
    output = Path(sys.argv[1]) if len(sys.argv) > 1 else default
    output.parent.mkdir(parents=True, exist_ok=True)
    clip = build_avi()
    output.write_bytes(clip)
    print(f"{output}: {len(clip)} bytes, {FRAMES} frames, {SECONDS} s")


if __name__ == "__main__":
    main()
