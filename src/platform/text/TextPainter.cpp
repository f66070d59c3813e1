/*
 * Paints one LaidLine into a 32-bit bitmap. ClippedTarget does all of the writing: each fill and
 * each glyph blend is split by Parts into the pieces that lie within both a clip rectangle and the
 * bitmap. PaintTextLine fills the optional background, blends every glyph at its pen position
 * measured from the baseline, then draws the underline and strike-out as solid rectangles in the
 * text colour. The background comes first so that the glyphs land on it, and the lines come after
 * the glyphs.
 */
#include "platform/text/TextPainter.h"

#include <algorithm>

namespace platform {

namespace {

// A rounded weighted average: coverage 255 yields the source, 0 the destination; source 255 over 0
// at coverage 128 yields (32640 + 127) / 255 = 128.
std::uint8_t Mix(unsigned source, unsigned dest, unsigned coverage) {
    return std::uint8_t((source * coverage + dest * (255 - coverage) + 127) / 255);
}

// Reads the destination as 0x00RRGGBB within the pixel and always sets alpha to 0xFF, so a blended
// pixel is opaque.
Pixel Blend(Pixel dest, ColorRef color, unsigned coverage) {
    const unsigned r = Mix(GetRValue(color), (dest >> 16) & 0xFF, coverage);
    const unsigned g = Mix(GetGValue(color), (dest >> 8) & 0xFF, coverage);
    const unsigned b = Mix(GetBValue(color), dest & 0xFF, coverage);
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

class ClippedTarget {
public:
    ClippedTarget(Bitmap32& target, const Region& clip) : target_(target), clip_(clip) {}

    void Fill(const Rect& area, ColorRef color) {
        const Pixel pixel = ColorToPixel(color);
        for (const Rect& part : Parts(area)) {
            for (int y = part.Top; y < part.Bottom; ++y) {
                std::fill(target_.ScanLine(y) + part.Left, target_.ScanLine(y) + part.Right, pixel);
            }
        }
    }

    void BlendGlyph(const GlyphImage& glyph, int left, int top, ColorRef color) {
        const Rect area = Rect::FromSize(left, top, glyph.Width, glyph.Height);
        for (const Rect& part : Parts(area)) {
            for (int y = part.Top; y < part.Bottom; ++y) {
                const std::uint8_t* coverage =
                    glyph.Coverage.data() + std::size_t(y - top) * std::size_t(glyph.Width);
                Pixel* row = target_.ScanLine(y);
                for (int x = part.Left; x < part.Right; ++x) {
                    const unsigned c = coverage[x - left];
                    if (c != 0) row[x] = Blend(row[x], color, c);
                }
            }
        }
    }

private:
    // Intersecting with the bitmap first keeps every part within the scan lines; each clip
    // rectangle that overlaps yields its own part.
    std::vector<Rect> Parts(const Rect& area) const {
        std::vector<Rect> parts;
        const Rect inside = area.Intersect(target_.Bounds());
        if (inside.IsEmpty()) return parts;
        for (const Rect& r : clip_.Rects()) {
            const Rect part = r.Intersect(inside);
            if (!part.IsEmpty()) parts.push_back(part);
        }
        return parts;
    }

    Bitmap32& target_;
    const Region& clip_;
};

}  // namespace

void PaintTextLine(Bitmap32& target, const Region& clip, FontFace& face, const LaidLine& line,
                   Point topLeft, const TextPaint& paint) {
    ClippedTarget out(target, clip);
    const FontMetrics& metrics = face.Metrics();
    if (paint.Opaque) {
        // The background spans the line's width and the face's full height, from the top of the
        // cell.
        out.Fill(Rect::FromSize(topLeft.X, topLeft.Y, line.Width, metrics.Height), paint.BkColor);
    }
    const int baseline = topLeft.Y + metrics.Ascent;
    const TextLine underline = face.Underline();
    for (const LaidGlyph& laid : line.Glyphs) {
        const GlyphImage& glyph = face.Glyph(laid.Char);
        const int penX = topLeft.X + laid.X;
        // glyph.Top is measured upward from the baseline, hence the subtraction.
        out.BlendGlyph(glyph, penX + glyph.Left, baseline - glyph.Top, paint.TextColor);
        // A "&" underline covers the glyph's advance, and is skipped when the whole line is
        // underlined anyway.
        if (laid.Underlined && !paint.Underline) {
            out.Fill(Rect::FromSize(penX, baseline + underline.Offset, laid.Advance,
                                    underline.Thickness),
                     paint.TextColor);
        }
    }
    if (paint.Underline) {
        out.Fill(
            Rect::FromSize(topLeft.X, baseline + underline.Offset, line.Width, underline.Thickness),
            paint.TextColor);
    }
    if (paint.StrikeOut) {
        const TextLine strike = face.StrikeOut();
        out.Fill(Rect::FromSize(topLeft.X, baseline + strike.Offset, line.Width, strike.Thickness),
                 paint.TextColor);
    }
}

}  // namespace platform
