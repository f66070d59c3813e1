/*
 * Decides how a button glyph looks and draws it. ChooseGlyphLook turns the button's state into a
 * GlyphLook, and GlyphFrame picks which frame of the glyph strip shows. DrawGlyph first brings the
 * strip and target to matching pixel densities. DrawGlyphPixels then blends each pixel by opacity
 * and by alpha or colour key, greyed on request.
 */
#include "skinctl/GlyphPainter.h"

#include <algorithm>

#include "platform/DeviceScale.h"
#include "skin/LogicalPixels.h"

namespace skinctl {

using platform::Pixel;

GlyphLook ChooseGlyphLook(const GlyphState& s) {
    GlyphLook look;
    look.PerPixelAlpha = s.HasAlpha;
    // An enabled button that is not in its normal state gets only PerPixelAlpha, with no blend and
    // no grey.
    if (s.Enabled) {
        if (s.NormalState) {
            look.Transparency = std::clamp(s.Blend, 0, 100);
            look.Grey = s.Grayed;
        }
        return look;
    }
    // A disabled button ignores Blend and Grayed; both bits may be set together.
    look.Grey = (s.DisabledGlyphKind & dgGrayed) != 0;
    if (s.DisabledGlyphKind & dgBlended) look.Transparency = 50;
    return look;
}

int GlyphFrame(int numGlyphs, int visualState, bool down, bool enabled, bool fourBit) {
    if (numGlyphs <= 1 || !enabled) return 0;
    switch (visualState) {
        // Past the first check numGlyphs is at least 2. Pressed without frame 2 or 3 falls back to
        // frame 1, or to 0 for a 16-colour strip. The default state takes 3 % numGlyphs, so 3
        // frames give 0 and 4 frames give 3.
        case 1: return fourBit ? 0 : 1;
        case 2: {
            const int wanted = down ? 3 : 2;
            if (wanted < numGlyphs) return wanted;
            return fourBit ? 0 : std::min(1, numGlyphs - 1);
        }
        case 3: return numGlyphs >= 3 ? 3 % numGlyphs : 0;
        default: return 0;
    }
}

Pixel GreyPixel(Pixel p) {
    const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    // The weights sum to 256, so >> 8 divides with rounding: white gives (65280 + 128) >> 8 = 255.
    const unsigned y = (r * 77 + g * 150 + b * 29 + 128) >> 8;
    return (p & 0xFF000000u) | y << 16 | y << 8 | y;
}

namespace {

// Lays src over dst with the opacity a (0..255) per channel, rounded; dst keeps its alpha.
Pixel Over(Pixel dst, Pixel src, unsigned a) {
    auto channel = [&](int shift) {
        const int d = int((dst >> shift) & 0xFF), s = int((src >> shift) & 0xFF);
        // Rounding is symmetric, so a = 255 gives exactly src in both directions; the clamp keeps
        // the channel in 0..255.
        const int v = d + ((s - d) * int(a) + (s >= d ? 127 : -127)) / 255;
        return Pixel(std::clamp(v, 0, 255)) << shift;
    };
    return (dst & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}

// DrawGlyph in the bitmaps' own pixels.
void DrawGlyphPixels(platform::Bitmap32& target, platform::Point at,
                     const platform::Bitmap32& strip, const platform::Rect& frame,
                     const GlyphLook& look, Pixel key) {
    // The frame is cut to the strip, but target places stay measured from the frame's own
    // top-left.
    const platform::Rect source = frame.Intersect(strip.Bounds());
    // Transparency 25 gives opacity 255 * 75 / 100 = 191.
    const unsigned opacity = unsigned(255 * (100 - std::clamp(look.Transparency, 0, 100)) / 100);
    const Pixel keyRgb = key & 0xFFFFFFu;
    for (int y = source.Top; y < source.Bottom; ++y) {
        const int ty = at.Y + y - frame.Top;
        if (ty < 0 || ty >= target.Height()) continue;
        for (int x = source.Left; x < source.Right; ++x) {
            const int tx = at.X + x - frame.Left;
            if (tx < 0 || tx >= target.Width()) continue;
            Pixel p = strip.GetPixel(x, y);
            unsigned a = opacity;
            // Alpha glyphs scale the opacity by the pixel's alpha and never use the key. Keyed
            // glyphs skip the key colour and draw the rest at full opacity, whatever their alpha
            // byte.
            if (look.PerPixelAlpha) {
                a = a * (p >> 24) / 255;
            } else if ((p & 0xFFFFFFu) == keyRgb) {
                continue;
            }
            if (a == 0) continue;
            // Greying comes after the key test, so the key is compared on the original colour.
            if (look.Grey) p = GreyPixel(p);
            target.SetPixel(tx, ty, Over(target.GetPixel(tx, ty), p, a));
        }
    }
}

}  // namespace

void DrawGlyph(platform::Bitmap32& target, platform::Point at, const platform::Bitmap32& strip,
               const platform::Rect& frame, const GlyphLook& look, Pixel key) {
    const double scale = strip.Scale();
    // Equal non-1 scales: position and frame are converted to device pixels and copied pixel for
    // pixel. Any other scaled strip is first brought to one pixel per logical unit and drawn
    // again.
    if (scale != 1.0 && scale == target.Scale()) {
        // A picture made for the screen's density (a logo fetched for it) lands pixel for pixel.
        DrawGlyphPixels(target, platform::ToDevice(at, scale), strip,
                        platform::ToDevice(frame, scale), look, key);
        return;
    }
    if (scale != 1.0) {
        DrawGlyph(target, at, skin::AtOnePixelPerLogical(strip), frame, look, key);
        return;
    }
    // When PaintedInLogicalPixels has painted the area through the callback, the work is done;
    // otherwise the strip is drawn straight into the target's pixels.
    if (skin::PaintedInLogicalPixels(
            target, platform::Rect::FromSize(at.X, at.Y, frame.Width(), frame.Height()),
            [&](platform::Bitmap32& t) { DrawGlyphPixels(t, at, strip, frame, look, key); }))
        return;
    DrawGlyphPixels(target, at, strip, frame, look, key);
}

}  // namespace skinctl
