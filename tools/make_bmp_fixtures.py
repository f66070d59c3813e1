#!/usr/bin/env python3
"""Writes the bitmap files the BMP decoder's tests read (tests/data/bmp/).

Every good file holds the same 5x3 picture (odd width, so each depth needs row padding) in
one depth, compression, header version or row order; the tests know the picture by heart.
The bad files are each broken in exactly one way. Plain Python, no imaging library: the
bytes are laid out by hand so that a fault in the decoder cannot hide behind the same fault
in an encoder.

Usage: tools/make_bmp_fixtures.py [output directory]
"""

import os
import struct
import sys

# Colours as (red, green, blue); only 0 and 255, so every depth from 16 bits up holds them
# exactly.
COLOURS = [
    (0, 0, 0),        # 0 black
    (255, 0, 0),      # 1 red
    (0, 255, 0),      # 2 green
    (0, 0, 255),      # 3 blue
    (255, 255, 0),    # 4 yellow
    (0, 255, 255),    # 5 cyan
    (255, 0, 255),    # 6 magenta
    (255, 255, 255),  # 7 white
]

# The picture as palette indexes, top row first.
PICTURE = [
    [1, 2, 3, 4, 5],
    [6, 7, 0, 1, 2],
    [3, 3, 3, 4, 4],
]
WIDTH, HEIGHT = 5, 3

# The 1-bit version: odd indexes are yellow, even ones blue.
MONO_PALETTE = [COLOURS[3], COLOURS[4]]

# Straight alpha for the 32-bit files that carry it, same layout as PICTURE.
ALPHA = [
    [0x00, 0x40, 0x80, 0xC0, 0xFF],
    [0x10, 0x20, 0x30, 0x40, 0x50],
    [0xFF, 0xFF, 0xFF, 0xFF, 0x01],
]

BI_RGB, BI_RLE8, BI_RLE4, BI_BITFIELDS, BI_JPEG, BI_PNG = 0, 1, 2, 3, 4, 5


def info_header(size, width, height, bpp, compression=BI_RGB, clr_used=0, masks=(0, 0, 0, 0),
                planes=1):
    """A 40-byte header, or a longer one with the masks and an sRGB colour space."""
    base = struct.pack('<IiiHHIIiiII', size, width, height, planes, bpp, compression, 0, 2835,
                       2835, clr_used, 0)
    extension = struct.pack('<4I', *masks) + struct.pack('<I', 0x73524742) + bytes(48)
    extension += struct.pack('<I', 4) + bytes(12)  # v5: intent, no profile
    return (base + extension)[:size]


def core_header(width, height, bpp, planes=1):
    return struct.pack('<IHHHH', 12, width, height, planes, bpp)


def palette(colours, entry_size=4):
    out = b''
    for r, g, b in colours:
        out += bytes([b, g, r]) + (b'\0' if entry_size == 4 else b'')
    return out


def bitmap_file(header, extra, pixels, offset=None):
    """extra: masks and/or palette between the header and the pixels."""
    if offset is None:
        offset = 14 + len(header) + len(extra)
    body = header + extra + pixels
    return b'BM' + struct.pack('<IHHI', 14 + len(body), 0, 0, offset) + body


def pad(row):
    return row + bytes(-len(row) % 4)


def stored_rows(rows, top_down):
    return rows if top_down else list(reversed(rows))


def indexed_pixels(indexes, bpp, top_down=False):
    out = b''
    for row in stored_rows(indexes, top_down):
        bits = ''.join(format(i, '0%db' % bpp) for i in row)
        bits += '0' * (-len(bits) % 8)
        out += pad(bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8)))
    return out


def direct_pixels(pack, top_down=False, alpha=None):
    """pack(r, g, b, a) -> bytes of one pixel."""
    out = b''
    rows = list(range(HEIGHT))
    for y in stored_rows(rows, top_down):
        row = b''
        for x, index in enumerate(PICTURE[y]):
            a = alpha[y][x] if alpha else 0
            row += pack(*COLOURS[index], a)
        out += pad(row)
    return out


def rgb555(r, g, b, a):
    return struct.pack('<H', (r >> 3) << 10 | (g >> 3) << 5 | b >> 3)


def rgb565(r, g, b, a):
    return struct.pack('<H', (r >> 3) << 11 | (g >> 2) << 5 | b >> 3)


def bgr(r, g, b, a):
    return bytes([b, g, r])


def bgra(r, g, b, a):
    return bytes([b, g, r, a])


def rle_stream(rows_top_first, top_down=False):
    """Joins hand-encoded rows with end-of-line markers and ends with end-of-bitmap."""
    rows = stored_rows(rows_top_first, top_down)
    return b'\0\0'.join(rows) + b'\0\1'


# The picture hand-encoded: encoded runs, absolute runs (odd length, so padded) and both mixed.
RLE8_ROWS = [
    bytes([1, 1, 0, 3, 2, 3, 4, 0, 1, 5]),
    bytes([0, 5, 6, 7, 0, 1, 2, 0]),
    bytes([3, 3, 2, 4]),
]
RLE4_ROWS = [
    bytes([2, 0x12, 2, 0x34, 1, 0x50]),
    bytes([0, 5, 0x67, 0x01, 0x20, 0]),
    bytes([3, 0x33, 2, 0x44]),
]

# Delta, clipping and an early end, bottom row first: a run of 7 clipped to the width; a
# delta to x=2 then two blue pixels; one yellow pixel, a delta far above the top, a run that
# falls outside, and no end-of-bitmap marker at all.
RLE8_DELTA_STREAM = bytes([7, 1, 0, 0,
                           0, 2, 2, 0, 2, 3, 0, 0,
                           1, 4, 0, 2, 0, 5, 3, 2])


def good_files():
    files = {}
    pal8 = palette(COLOURS)
    pal16 = palette(COLOURS + [(0x80, 0x80, 0x80)] * 8)
    for top_down, suffix in ((False, ''), (True, '_topdown')):
        h = -HEIGHT if top_down else HEIGHT
        mono = [[i & 1 for i in row] for row in PICTURE]
        files['rgb1%s.bmp' % suffix] = bitmap_file(
            info_header(40, WIDTH, h, 1), palette(MONO_PALETTE), indexed_pixels(mono, 1, top_down))
        files['rgb4%s.bmp' % suffix] = bitmap_file(
            info_header(40, WIDTH, h, 4), pal16, indexed_pixels(PICTURE, 4, top_down))
        files['rgb8%s.bmp' % suffix] = bitmap_file(
            info_header(40, WIDTH, h, 8, clr_used=8), pal8, indexed_pixels(PICTURE, 8, top_down))
        files['rgb16%s.bmp' % suffix] = bitmap_file(
            info_header(40, WIDTH, h, 16), b'', direct_pixels(rgb555, top_down))
        files['rgb24%s.bmp' % suffix] = bitmap_file(
            info_header(40, WIDTH, h, 24), b'', direct_pixels(bgr, top_down))
        files['rgb32%s.bmp' % suffix] = bitmap_file(
            info_header(40, WIDTH, h, 32), b'', direct_pixels(bgra, top_down))
        files['rle8%s.bmp' % suffix] = bitmap_file(
            info_header(40, WIDTH, h, 8, BI_RLE8, clr_used=8), pal8,
            rle_stream(RLE8_ROWS, top_down))
        files['rle4%s.bmp' % suffix] = bitmap_file(
            info_header(40, WIDTH, h, 4, BI_RLE4), pal16, rle_stream(RLE4_ROWS, top_down))

    files['rgb32_alpha.bmp'] = bitmap_file(
        info_header(40, WIDTH, HEIGHT, 32), b'', direct_pixels(bgra, alpha=ALPHA))
    files['rle8_delta.bmp'] = bitmap_file(
        info_header(40, WIDTH, HEIGHT, 8, BI_RLE8, clr_used=8), pal8, RLE8_DELTA_STREAM)

    # Bitfields: masks behind a 40-byte header, in the 52- and 56-byte headers, in v4 and v5.
    masks565 = (0xF800, 0x07E0, 0x001F)
    files['bitfields16_565.bmp'] = bitmap_file(
        info_header(40, WIDTH, HEIGHT, 16, BI_BITFIELDS), struct.pack('<3I', *masks565),
        direct_pixels(rgb565))
    # Channels in an unusual order and junk in the unused byte: only the masks tell.
    files['bitfields32_swapped.bmp'] = bitmap_file(
        info_header(40, WIDTH, HEIGHT, 32, BI_BITFIELDS),
        struct.pack('<3I', 0x000000FF, 0x0000FF00, 0x00FF0000),
        direct_pixels(lambda r, g, b, a: bytes([r, g, b, 0x5A])))
    files['header52_bitfields16.bmp'] = bitmap_file(
        info_header(52, WIDTH, HEIGHT, 16, BI_BITFIELDS, masks=(0x7C00, 0x03E0, 0x001F, 0)), b'',
        direct_pixels(rgb555))
    files['header56_bitfields32_alpha.bmp'] = bitmap_file(
        info_header(56, WIDTH, HEIGHT, 32, BI_BITFIELDS,
                    masks=(0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)), b'',
        direct_pixels(bgra, alpha=ALPHA))
    files['v4_rgb24.bmp'] = bitmap_file(
        info_header(108, WIDTH, HEIGHT, 24), b'', direct_pixels(bgr))
    files['v5_bitfields16.bmp'] = bitmap_file(
        info_header(124, WIDTH, -HEIGHT, 16, BI_BITFIELDS, masks=masks565 + (0,)), b'',
        direct_pixels(rgb565, top_down=True))
    files['v5_bitfields32_alpha.bmp'] = bitmap_file(
        info_header(124, WIDTH, HEIGHT, 32, BI_BITFIELDS,
                    masks=(0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF)), b'',
        direct_pixels(lambda r, g, b, a: bytes([a, r, g, b]), alpha=ALPHA))
    # Same layout, every alpha byte zero: an ordinary opaque picture.
    files['v5_bitfields32_zero_alpha.bmp'] = bitmap_file(
        info_header(124, WIDTH, HEIGHT, 32, BI_BITFIELDS,
                    masks=(0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF)), b'',
        direct_pixels(lambda r, g, b, a: bytes([0, r, g, b])))

    files['core8.bmp'] = bitmap_file(core_header(WIDTH, HEIGHT, 8), palette(COLOURS, 3),
                                     indexed_pixels(PICTURE, 8))
    files['core24.bmp'] = bitmap_file(core_header(WIDTH, HEIGHT, 24), b'', direct_pixels(bgr))

    # Indexes past the palette: 8 entries declared and present, pixels using 8 and 200.
    beyond = [row[:] for row in PICTURE]
    beyond[0][0], beyond[2][4] = 200, 8
    files['palette_index_beyond.bmp'] = bitmap_file(
        info_header(40, WIDTH, HEIGHT, 8, clr_used=8), pal8, indexed_pixels(beyond, 8))
    # clrUsed 0 promises 256 entries but the pixels start after 8: the rest must not be read.
    files['palette_capped_by_offset.bmp'] = bitmap_file(
        info_header(40, WIDTH, HEIGHT, 8), pal8, indexed_pixels(beyond, 8))

    # 5-bit levels 1, 16 and 30 in red, green and blue.
    files['rgb16_levels.bmp'] = bitmap_file(
        info_header(40, 3, 1, 16), b'',
        pad(b''.join(struct.pack('<H', v << 10 | v << 5 | v) for v in (1, 16, 30))))
    return files


def bad_files(good):
    files = {}
    rgb24 = good['rgb24.bmp']

    def patched(data, offset, fmt, value):
        out = bytearray(data)
        struct.pack_into(fmt, out, offset, value)
        return bytes(out)

    files['empty.bmp'] = b''
    files['magic_only.bmp'] = b'BM'
    files['truncated_header.bmp'] = rgb24[:14 + 20]
    files['truncated_pixels.bmp'] = rgb24[:-5]
    files['bad_magic.bmp'] = b'MB' + rgb24[2:]
    files['offset_beyond_end.bmp'] = patched(rgb24, 10, '<I', len(rgb24) + 100)
    files['offset_inside_header.bmp'] = patched(rgb24, 10, '<I', 20)
    files['zero_width.bmp'] = patched(rgb24, 18, '<i', 0)
    files['negative_width.bmp'] = patched(rgb24, 18, '<i', -5)
    files['zero_height.bmp'] = patched(rgb24, 22, '<i', 0)
    files['huge_dimensions.bmp'] = bitmap_file(info_header(40, 40000, 40000, 24), b'', bytes(64))
    files['huge_dimensions_rle.bmp'] = bitmap_file(
        info_header(40, 10000, 10000, 8, BI_RLE8, clr_used=8), palette(COLOURS), b'\0\1')
    files['huge_height_topdown.bmp'] = patched(rgb24, 22, '<i', -2**31)
    files['planes2.bmp'] = patched(rgb24, 26, '<H', 2)
    files['depth2.bmp'] = patched(good['rgb4.bmp'], 28, '<H', 2)
    files['depth0_jpeg.bmp'] = bitmap_file(info_header(40, WIDTH, HEIGHT, 0, BI_JPEG), b'',
                                           b'\xff\xd8\xff\xd9')
    files['jpeg_compression.bmp'] = patched(rgb24, 30, '<I', BI_JPEG)
    files['png_compression.bmp'] = patched(rgb24, 30, '<I', BI_PNG)
    files['bad_header_size.bmp'] = patched(rgb24, 14, '<I', 64)
    files['bitfields24.bmp'] = patched(rgb24, 30, '<I', BI_BITFIELDS)
    files['rle8_on_4bit.bmp'] = patched(good['rle4.bmp'], 30, '<I', BI_RLE8)
    files['rle8_truncated_absolute.bmp'] = bitmap_file(
        info_header(40, WIDTH, HEIGHT, 8, BI_RLE8, clr_used=8), palette(COLOURS),
        bytes([2, 1, 0, 5, 1, 2]))
    files['rle4_truncated_absolute.bmp'] = bitmap_file(
        info_header(40, WIDTH, HEIGHT, 4, BI_RLE4, clr_used=8), palette(COLOURS),
        bytes([0, 5, 0x12, 0x34]))
    files['rle8_truncated_delta.bmp'] = bitmap_file(
        info_header(40, WIDTH, HEIGHT, 8, BI_RLE8, clr_used=8), palette(COLOURS),
        bytes([2, 1, 0, 2, 1]))
    # BI_BITFIELDS behind a 40-byte header, but the file ends half-way through the masks.
    files['bitfields_masks_missing.bmp'] = bitmap_file(
        info_header(40, WIDTH, HEIGHT, 16, BI_BITFIELDS), b'', bytes([0, 0xF8, 0, 0, 0xE0, 7]),
        offset=14 + 40 + 12)
    return files


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'tests', 'data',
                                                                  'bmp')
    os.makedirs(out_dir, exist_ok=True)
    good = good_files()
    everything = dict(good)
    everything.update(bad_files(good))
    for name, data in sorted(everything.items()):
        with open(os.path.join(out_dir, name), 'wb') as f:
            f.write(data)
    print('wrote %d files to %s' % (len(everything), os.path.normpath(out_dir)))


if __name__ == '__main__':
    main()
