#!/usr/bin/env python3
"""Draws our dark skin "BlackBox" and the engine's built-in images.

Writes data/Skins/BlackBox/ (Options.dat, the pictures, the master bitmap), the packed form
tests/data/skin/BlackBox.tsr, and resources/ (vlSHDA.png, vlSHDI.png, VLGL.png, MENUBTN.bmp).
Everything is drawn here from a few shapes, so the output is the same on every run.
Usage: make_blackbox_skin.py [repository root]
"""
import math
import os
import struct
import sys
import zlib

# --- a tiny raster -------------------------------------------------------------------------

class Image:
    def __init__(self, w, h, rgba=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(rgba) for _ in range(w * h)]

    def set(self, x, y, rgba):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = list(rgba)

    def get(self, x, y):
        return self.px[y * self.w + x]

    def fill(self, x0, y0, x1, y1, rgba):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.set(x, y, rgba)

    def blit(self, other, dx, dy):
        for y in range(other.h):
            for x in range(other.w):
                self.set(dx + x, dy + y, other.get(x, y))


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def panel(w, h, top, bottom, edge, light, radius=0, alpha=255, scale=1):
    """A box with a vertical gradient, a dark edge and a thin highlight under the top edge;
    corners outside the radius stay fully transparent. `scale` draws the same box for a screen
    of that density: w x h logical pixels of scale x scale each, the curve and the gradient
    finer, the edge and the highlight one logical pixel thick."""
    img = Image(w * scale, h * scale)
    for y in range(h * scale):
        v = (y + 0.5) / scale - 0.5  # the position in logical pixels, centres on whole numbers
        base = mix(top, bottom, min(1.0, max(0.0, v / max(1, h - 1))))
        for x in range(w * scale):
            u = (x + 0.5) / scale - 0.5
            if radius and outside_round(u, v, w, h, radius, scale):
                continue
            c = base
            if on_edge(u, v, w, h, radius, scale):
                c = edge
            elif y // scale == 1:
                c = light
            img.set(x, y, c + (alpha,))
    return img


def outside_round(x, y, w, h, r, scale=1):
    """Outside the box with corners of radius r, for a pixel centred at (x, y). A denser
    pixel near the box's straight edge lies up to half a pixel of its own from the centre of
    the logical pixel it belongs to; the curve reaches that far out, so it meets the edges."""
    cx = r if x < r else (w - 1 - r if x > w - 1 - r else x)
    cy = r if y < r else (h - 1 - r if y > h - 1 - r else y)
    reach = max(r * r + 0.5, (r + 0.5 - 0.5 / scale) ** 2)
    return (x - cx) ** 2 + (y - cy) ** 2 > reach


def on_edge(x, y, w, h, r, scale=1):
    """Within one logical pixel of the box's outline: a neighbour one pixel away is outside."""
    def outside(u, v):
        return u < -0.5 or v < -0.5 or u > w - 0.5 or v > h - 0.5 or (r and outside_round(u, v, w, h, r, scale))
    return any(outside(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))


def states(*frames):
    out = Image(sum(f.w for f in frames), frames[0].h)
    x = 0
    for f in frames:
        out.blit(f, x, 0)
        x += f.w
    return out


def glyph(w, h, color, shape, scale=1, smooth=False):
    """A mark of w x h logical pixels. Drawn for a denser screen, a shape of straight rows and
    columns keeps its pixels doubled; a `smooth` one (diagonals) is asked at the centre of each
    finer pixel, in logical coordinates, so its slopes step half as far."""
    img = Image(w * scale, h * scale)
    for y in range(h * scale):
        for x in range(w * scale):
            at = ((x + 0.5) / scale - 0.5, (y + 0.5) / scale - 0.5) if smooth else (x // scale, y // scale)
            if shape(at[0], at[1], w, h):
                img.set(x, y, color + (255,))
    return img


def cross(x, y, w, h):
    m = 3
    inside = m - 0.5 <= x < w - m - 0.5 and m - 0.5 <= y < h - m - 0.5
    return inside and (abs(x - y) <= 1 or abs(x - (w - 1 - y)) <= 1)


def minus(x, y, w, h):
    return 3 <= x < w - 3 and h - 6 <= y < h - 4


def box(x, y, w, h):
    inside = 3 <= x < w - 3 and 3 <= y < h - 3
    return inside and (x in (3, w - 4) or y in (3, 4, h - 4))


def restore(x, y, w, h):
    a = 5 <= x < w - 3 and 3 <= y < h - 5 and (x in (5, w - 4) or y in (3, 4, h - 6))
    b = 3 <= x < w - 5 and 5 <= y < h - 3 and (x in (3, w - 6) or y in (5, 6, h - 4))
    return a or b


def question(x, y, w, h):
    cx = w // 2
    return (y in (3, 4) and cx - 2 <= x <= cx + 2) or (x == cx + 2 and 4 <= y <= 6) or \
        (x == cx and 7 <= y <= h - 6) or (x == cx and y == h - 4)


def arrow(x, y, w, h):
    top = h // 2 - 2
    row = y - top
    return -0.5 <= row < 3.5 and abs(x - (w - 1) / 2) <= 3 - row


def button_frames(w, h, shape):
    """Three title-button states: normal, hot (red for close handled by caller), pressed."""
    return shape


# --- encoders -------------------------------------------------------------------------------

def png(img):
    raw = bytearray()
    for y in range(img.h):
        raw.append(0)
        for x in range(img.w):
            raw.extend(bytes(img.get(x, y)))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", img.w, img.h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def bmp24(img):
    stride = (img.w * 3 + 3) & ~3
    rows = bytearray()
    for y in range(img.h - 1, -1, -1):
        row = bytearray()
        for x in range(img.w):
            r, g, b, a = img.get(x, y)
            if a == 0:
                r, g, b = 255, 0, 255  # the transparent key colour
            row.extend((b, g, r))
        row.extend(b"\0" * (stride - len(row)))
        rows.extend(row)
    return bmp_header(img.w, img.h, 24, len(rows)) + bytes(rows)


def bmp32_inverted_alpha(img):
    """32-bit bitmap whose alpha byte is stored inverted (the engine flips it back); fully
    transparent pixels become the key colour."""
    rows = bytearray()
    for y in range(img.h - 1, -1, -1):
        for x in range(img.w):
            r, g, b, a = img.get(x, y)
            if a == 0:
                rows.extend((255, 0, 255, 0))
            else:
                rows.extend((b, g, r, 255 - a))
    return bmp_header(img.w, img.h, 32, len(rows)) + bytes(rows)


def bmp_header(w, h, bits, size):
    return (b"BM" + struct.pack("<IHHI", 54 + size, 0, 0, 54) +
            struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 0, size, 2835, 2835, 0, 0))


def pack(entries):
    out = bytearray(b"Tsrf") + struct.pack("<i", len(entries))
    for name, data in entries:
        encoded = name.encode("ascii")
        out += struct.pack("<i", len(encoded)) + encoded + struct.pack("<i", len(data))
        out += zlib.compress(data, 9)
    return bytes(out)


# --- the skin ---------------------------------------------------------------------------------

INK = (18, 18, 20)
COAL = (34, 35, 38)
STEEL = (58, 60, 66)
EDGE = (8, 8, 9)
SHINE = (92, 96, 104)
ACCENT = (0, 150, 220)
HOT_TOP = (70, 74, 82)
HOT_BOTTOM = (44, 46, 52)


def bgr(rgb):
    """Colours in the description use the Windows layout: red in the low byte."""
    r, g, b = rgb
    return "$%06X" % (r | (g << 8) | (b << 16))


def skin_images(scale=1):
    """The pictures, drawn for a screen of `scale` times the density."""
    images = {}
    s = scale
    btn = lambda top, bottom, light: panel(22, 22, top, bottom, EDGE, light, radius=3, scale=s)
    images["BUTTON.PNG"] = states(btn(STEEL, COAL, SHINE), btn(HOT_TOP, HOT_BOTTOM, (120, 126, 136)),
                                  btn(INK, COAL, INK))
    # A frame section's first state is the look of the active window, its second the look of a
    # window in the background: the caption strip is brighter while the window has the focus.
    images["FORM.PNG"] = states(panel(24, 24, COAL, INK, EDGE, STEEL, scale=s), panel(24, 24, INK, INK, EDGE, COAL, scale=s))
    images["FORMTITLE.PNG"] = states(panel(24, 24, STEEL, COAL, EDGE, SHINE, scale=s), panel(24, 24, COAL, INK, EDGE, STEEL, scale=s))
    images["GAUGE.PNG"] = panel(12, 12, INK, INK, EDGE, COAL, scale=s)
    images["PROGRESSH.PNG"] = panel(12, 12, (40, 180, 250), (0, 110, 180), (0, 70, 120), (150, 220, 255), scale=s)
    images["PROGRESSV.PNG"] = panel(12, 12, (40, 180, 250), (0, 110, 180), (0, 70, 120), (150, 220, 255), scale=s)
    images["COMBOBOX.PNG"] = states(panel(12, 12, INK, INK, EDGE, COAL, scale=s), panel(12, 12, COAL, INK, ACCENT, COAL, scale=s))
    images["COMBOBTN.PNG"] = states(btn(STEEL, COAL, SHINE), btn(HOT_TOP, HOT_BOTTOM, SHINE), btn(INK, COAL, INK))
    images["COMBOARROW.PNG"] = states(*(glyph(12, 12, c, arrow, s, smooth=True) for c in ((200, 200, 205), (255, 255, 255), ACCENT)))
    images["EDIT.PNG"] = states(panel(12, 12, INK, INK, EDGE, INK, scale=s), panel(12, 12, INK, INK, ACCENT, INK, scale=s))
    images["MAINMENU.PNG"] = panel(12, 12, COAL, COAL, EDGE, STEEL, scale=s)
    images["MENUITEM.PNG"] = states(panel(12, 12, COAL, COAL, COAL, COAL, scale=s), panel(12, 12, (0, 110, 170), (0, 80, 130), ACCENT, (60, 170, 230), scale=s))
    images["DIVIDERV.PNG"] = Image(12 * s, 2 * s)
    images["DIVIDERV.PNG"].fill(0, 0, 12 * s, s, EDGE + (255,))
    images["DIVIDERV.PNG"].fill(0, s, 12 * s, 2 * s, STEEL + (255,))
    images["WEBBUTTON.PNG"] = states(panel(12, 12, COAL, COAL, COAL, COAL, scale=s), panel(12, 12, STEEL, STEEL, ACCENT, STEEL, scale=s), panel(12, 12, INK, INK, ACCENT, INK, scale=s))

    def title(size, shape, hot):
        frames = []
        for top, bottom, ink in ((STEEL, COAL, (210, 210, 215)), hot, (INK, INK, (160, 160, 165))):
            f = panel(size, size, top, bottom, EDGE, SHINE, radius=3, scale=s)
            mark = glyph(size, size, ink, shape, s, smooth=shape is cross)
            for y in range(size * s):
                for x in range(size * s):
                    if mark.get(x, y)[3]:
                        f.set(x, y, mark.get(x, y))
            frames.append(f)
        return states(*frames)

    red = ((200, 50, 40), (150, 20, 15), (255, 255, 255))
    blue = (HOT_TOP, HOT_BOTTOM, (255, 255, 255))
    for prefix, size in (("B", 18), ("S", 14)):
        images[prefix + "CLOSE.PNG"] = title(size, cross, red)
        images[prefix + "MIN.PNG"] = title(size, minus, blue)
        images[prefix + "MAX.PNG"] = title(size, box, blue)
        images[prefix + "NORM.PNG"] = title(size, restore, blue)
        images[prefix + "HELP.PNG"] = title(size, question, blue)
    return images


def check(x, y, w, h):
    inside = 2.5 <= x < 9.5 and 2.5 <= y < 9.5
    return inside and (0 <= x - y <= 1 or 12 <= x + y <= 13)


def master_bitmap(scale=1):
    """The master image: the panel frame (cut with a "^" key) and the check images ("@")."""
    s = scale
    img = Image(64 * s, 32 * s, (255, 0, 255, 0))
    img.blit(panel(24, 24, COAL, COAL, EDGE, STEEL, scale=s), 0, 0)
    for i, c in enumerate(((200, 200, 205), ACCENT)):
        frame = panel(13, 13, INK, INK, STEEL, INK, scale=s)
        mark = glyph(13, 13, c, check, s, smooth=True)
        for y in range(13 * s):
            for x in range(13 * s):
                if i == 1 and mark.get(x, y)[3]:
                    frame.set(x, y, mark.get(x, y))
        img.blit(frame, (24 + 13 * i) * s, 0)
    return img


def description(names):
    """The skin description; names maps each picture's name to the file it is stored in."""
    g = lambda *pairs: ";".join(x for p in pairs for x in p)
    lines = [
        "; BlackBox: the dark skin that ships with Telvaro. Drawn by tools/make_blackbox_skin.py.",
        "[GLOBALINFO]",
        "VERSION=7.5",
        "AUTHOR=Telvaro",
        "DESCRIPTION=Dark, polished, quiet",
        "MASTERBITMAP=MASTER.BMP",
        "BORDERWIDTH=4",
        "TITLEHEIGHT=24",
        "MAXHEIGHT=22",
        "FORMOFFSET=4",
        "SHADOW1COLOR=0",
        "SHADOW1OFFSET=0",
        "SHADOW1BLUR=6",
        "SHADOW1TRANSPARENCY=60",
        "BISPACE=2",
        "BIVALIGN=0",
        "BIRIGHT=4",
        "BILEFT=4",
        "BITOP=3",
        "BORDERCOLOR=" + bgr(EDGE),
        "BIKEEPHUE=1",
        "COLOR=" + bgr(COAL),
        "FONTCOLOR=" + bgr((220, 222, 226)),
        "HOTCOLOR=" + bgr(STEEL),
        "BICONCLOSE=!BCLOSE.PNG!3!0!2",
        "BICLOSEALONE=!BCLOSE.PNG!3!0!2",
        "BICONMIN=!BMIN.PNG!3!0!2",
        "BICONMAX=!BMAX.PNG!3!0!2",
        "BICONNORM=!BNORM.PNG!3!0!2",
        "BICONHELP=!BHELP.PNG!3!0!2",
        "SICONCLOSE=!SCLOSE.PNG!3!0!2",
        "SICONMIN=!SMIN.PNG!3!0!2",
        "SICONMAX=!SMAX.PNG!3!0!2",
        "SICONNORM=!SNORM.PNG!3!0!2",
        "SICONHELP=!SHELP.PNG!3!0!2",
        "BOXUNCHECKED=@0024,0000,0037,0013,1,0",
        "BOXCHECKED=@0037,0000,0050,0013,1,0",
        "",
        "[FORM]",
        "COLOR=" + bgr(COAL),
        "FONTCOLOR=" + bgr((220, 222, 226)),
        "STATES=2",
        "HOTCOLOR=" + bgr(COAL),
        "HOTFONTCOLOR=" + bgr((240, 240, 244)),
        "BORDERSMASK=!FORM.PNG!2!0!0!4!4!4!4!5",
        "",
        "[FORMTITLE]",
        "COLOR=" + bgr(STEEL),
        "FONTCOLOR=" + bgr((235, 236, 240)),
        "STATES=2",
        "HOTCOLOR=" + bgr(COAL),
        "HOTFONTCOLOR=" + bgr((150, 152, 158)),
        "GRADIENTPERCENT=100",
        "GRADIENTDATA=" + g((bgr(STEEL), bgr(COAL), "100", "0", "0")),
        "HOTGRADIENTPERCENT=100",
        "HOTGRADIENTDATA=" + g((bgr(COAL), bgr(INK), "100", "0", "0")),
        "BORDERSMASK=!FORMTITLE.PNG!2!0!0!4!4!4!4!5",
        "",
        "[BUTTON]",
        "COLOR=" + bgr(STEEL),
        "FONTCOLOR=" + bgr((225, 226, 230)),
        "STATES=3",
        "HOTCOLOR=" + bgr(HOT_TOP),
        "HOTFONTCOLOR=" + bgr((255, 255, 255)),
        "FADINGENABLED=1",
        "FADINGITERATIONS=5",
        "SHOWFOCUS=1",
        "BORDERSMASK=!BUTTON.PNG!3!0!0!5!5!5!5!5",
        "",
        "[PANEL]",
        "COLOR=" + bgr(COAL),
        "FONTCOLOR=" + bgr((210, 212, 216)),
        "STATES=1",
        "BORDERSMASK=^0000,0000,0024,0024,0004,0004,0004,0004,1,0,5,0",
        "",
        "[GAUGE]",
        "COLOR=" + bgr(INK),
        "FONTCOLOR=" + bgr((220, 222, 226)),
        "STATES=1",
        "BORDERSMASK=!GAUGE.PNG!1!0!0!3!3!3!3!5",
        "",
        "[PROGRESSH]",
        "COLOR=" + bgr(ACCENT),
        "STATES=1",
        "GRADIENTPERCENT=100",
        "GRADIENTDATA=" + g(("$FAB428", "$B46E00", "100", "0", "0")),
        "BORDERSMASK=!PROGRESSH.PNG!1!0!0!3!3!3!3!5",
        "",
        "[PROGRESSV]",
        "PARENTCLASS=PROGRESSH",
        "GRADIENTDATA=" + g(("$FAB428", "$B46E00", "100", "1", "0")),
        "BORDERSMASK=!PROGRESSV.PNG!1!0!0!3!3!3!3!5",
        "",
        "[COMBOBOX]",
        "COLOR=" + bgr(INK),
        "FONTCOLOR=" + bgr((225, 226, 230)),
        "STATES=2",
        "HOTCOLOR=" + bgr(INK),
        "HOTFONTCOLOR=" + bgr((255, 255, 255)),
        "BORDERSMASK=!COMBOBOX.PNG!2!0!0!3!3!3!3!5",
        "GLYPHMASK=!COMBOARROW.PNG!3!0!2",
        "",
        # The button is painted as a section over the combo's face: see-through, so that its
        # image's key-coloured corners show the face and not the section's own colour.
        "[COMBOBTN]",
        "PARENTCLASS=BUTTON",
        "TRANSPARENCY=100",
        "HOTTRANSPARENCY=100",
        "BORDERSMASK=!COMBOBTN.PNG!3!0!0!5!5!5!5!5",
        "",
        "[EDIT]",
        "COLOR=" + bgr(INK),
        "FONTCOLOR=" + bgr((225, 226, 230)),
        "STATES=2",
        "HOTCOLOR=" + bgr(INK),
        "HOTFONTCOLOR=" + bgr((255, 255, 255)),
        "BORDERSMASK=!EDIT.PNG!2!0!0!3!3!3!3!5",
        "",
        "[SELECTION]",
        "COLOR=" + bgr((0, 110, 170)),
        "FONTCOLOR=" + bgr((255, 255, 255)),
        "STATES=2",
        "HOTCOLOR=" + bgr((0, 130, 200)),
        "HOTFONTCOLOR=" + bgr((255, 255, 255)),
        "",
        "[MAINMENU]",
        "COLOR=" + bgr(COAL),
        "FONTCOLOR=" + bgr((220, 222, 226)),
        "STATES=1",
        "BORDERSMASK=!MAINMENU.PNG!1!0!0!3!3!3!3!5",
        "",
        # A normal entry is the menu behind it, icon column and all: see-through, and no
        # image in the normal state (draw mode 7: stretch, skip the normal state, the centre
        # too). Only the highlighted entry has a face of its own.
        "[MENUITEM]",
        "COLOR=" + bgr(COAL),
        "FONTCOLOR=" + bgr((220, 222, 226)),
        "TRANSPARENCY=100",
        "STATES=2",
        "HOTCOLOR=" + bgr((0, 110, 170)),
        "HOTFONTCOLOR=" + bgr((255, 255, 255)),
        "HOTTRANSPARENCY=0",
        "BORDERSMASK=!MENUITEM.PNG!2!0!0!3!3!3!3!7",
        "",
        "[ICOLINE]",
        "COLOR=" + bgr(INK),
        "FONTCOLOR=" + bgr((180, 182, 188)),
        "STATES=1",
        "",
        "[DIVIDERV]",
        "COLOR=" + bgr(COAL),
        "STATES=1",
        "BORDERSMASK=!DIVIDERV.PNG!1!0!0!1!1!1!1!1",
        "",
        "[WEBBUTTON]",
        "COLOR=" + bgr(COAL),
        "FONTCOLOR=" + bgr((90, 180, 240)),
        "STATES=3",
        "HOTCOLOR=" + bgr(STEEL),
        "HOTFONTCOLOR=" + bgr((150, 215, 255)),
        "BORDERSMASK=!WEBBUTTON.PNG!3!0!0!3!3!3!3!5",
        "",
    ]
    text = "\r\n".join(lines)
    for name, stored in names.items():
        text = text.replace("!" + name + "!", "!" + stored + "!")
    return text.encode("ascii")


# --- the engine's own images -----------------------------------------------------------------

def shadow(size, strength):
    """A soft dark square whose alpha falls off toward the edges (form-shadow template)."""
    img = Image(size, size)
    half = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            d = max(abs(x - half), abs(y - half)) / half
            a = int(round(strength * max(0.0, 1 - d) ** 1.6))
            img.set(x, y, (0, 0, 0, a))
    return img


def light():
    """The gauge's sweep light: a white band, brightest in the middle."""
    img = Image(60, 20)
    for y in range(20):
        for x in range(60):
            t = math.exp(-((x - 29.5) / 13.0) ** 2)
            img.set(x, y, (255, 255, 255, int(round(150 * t))))
    return img


def menu_button():
    """The title-bar menu button when the skin has none: three frames, normal, hot, pressed."""
    frames = []
    for top, bottom, edge in ((STEEL, COAL, EDGE), (HOT_TOP, HOT_BOTTOM, ACCENT), (INK, COAL, EDGE)):
        frames.append(panel(24, 20, top, bottom, edge, SHINE, radius=3, alpha=230))
    return states(*frames)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def has_transparency(img):
    alphas = {p[3] for p in img.px}
    assert alphas <= {0, 255}, "the skin knows only opaque pixels and the key colour"
    return 0 in alphas


def twin_name(name):
    """A picture drawn for twice the density: "@2x" before the extension."""
    stem, ext = os.path.splitext(name)
    return stem + "@2x" + ext


def picture_files(images, twins):
    """The pictures as the skin stores them, each with its twin for twice the density. The
    engine copies borders by the key colour and premultiplies a PNG's colours by its alpha,
    which turns even a key-coloured transparent pixel black; so a picture with transparent
    pixels (rounded corners, glyphs) is written as a 24-bit bitmap with those pixels in the key
    colour, and only opaque ones stay PNG. A twin is stored as its picture is."""
    files, names = [], {}
    for name, img in sorted(images.items()):
        twin = twins[name]
        assert has_transparency(twin) == has_transparency(img), name
        if has_transparency(img):
            stored = name[:-len(".PNG")] + ".BMP"
            files += [(stored, bmp24(img)), (twin_name(stored), bmp24(twin))]
        else:
            stored = name
            files += [(stored, png(img)), (twin_name(stored), png(twin))]
        names[name] = stored
    return files, names


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    pictures, names = picture_files(skin_images(), skin_images(2))
    files = [("Options.dat", description(names)), ("MASTER.BMP", bmp24(master_bitmap())),
             (twin_name("MASTER.BMP"), bmp24(master_bitmap(2)))]
    files += pictures
    folder = os.path.join(root, "data", "Skins", "BlackBox")
    # A picture that changed its format leaves no stale copy behind.
    if os.path.isdir(folder):
        for name in os.listdir(folder):
            if name not in dict(files) and name.upper().endswith((".PNG", ".BMP")):
                os.remove(os.path.join(folder, name))
    for name, data in files:
        write(os.path.join(folder, name), data)
    write(os.path.join(root, "tests", "data", "skin", "BlackBox.tsr"), pack(files))
    resources = os.path.join(root, "resources")
    write(os.path.join(resources, "vlSHDA.png"), png(shadow(32, 120)))
    write(os.path.join(resources, "vlSHDI.png"), png(shadow(31, 70)))
    write(os.path.join(resources, "VLGL.png"), png(light()))
    write(os.path.join(resources, "MENUBTN.bmp"), bmp32_inverted_alpha(menu_button()))


if __name__ == "__main__":
    main()
