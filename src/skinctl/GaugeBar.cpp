/*
 * Builds the parts of a skinned gauge bar, all painted lying along x. PaintBarFill paints the
 * bar's section into a new bitmap, and LightForThickness cuts and stretches a sweep-light picture
 * to the bar's thickness. MaskLight limits that light to a picture's alpha, and LayLight blends it
 * over the fill at a position along the bar. TurnUp stands the finished bar up for vertical
 * gauges.
 */
#include "skinctl/GaugeBar.h"

#include <algorithm>

#include "skin/PaintPixels.h"
#include "skin/PaintSection.h"

namespace skinctl {

using platform::Bitmap32;
using platform::Pixel;

Bitmap32 PaintBarFill(const skin::SkinTables& tables, int sectionIndex, int length, int thickness) {
    Bitmap32 fill = skin::NewBitmap32(length, thickness);
    // An empty size or an invalid section returns the bitmap just as NewBitmap32 made it.
    if (fill.Empty() || !tables.ValidSection(sectionIndex)) return fill;
    const skin::TsGeneralData& section = tables.Sections[std::size_t(sectionIndex)];
    const int texture = tables.FindTexture(sectionIndex, section.Name, "PATTERN");
    const int hotTexture = tables.FindTexture(sectionIndex, section.Name, "HOTPATTERN");
    skin::BackgroundInfo behind;
    behind.FillColor = section.Color;
    // Always state 0, over a background of the section's colour.
    skin::PaintSection(tables, sectionIndex, behind, hotTexture, texture, fill,
                       platform::Point{0, 0}, fill.Bounds(), 0);
    return fill;
}

Bitmap32 LightForThickness(const Bitmap32& picture, int thickness) {
    if (picture.Empty() || thickness <= 0) return {};
    platform::Rect source = picture.Bounds();
    // Only a thicker picture is cut to its middle rows: height 20 with thickness 8 keeps rows
    // 6..14. A thinner picture is stretched whole.
    if (picture.Height() > thickness) {
        source.Top = (picture.Height() - thickness) / 2;
        source.Bottom = source.Top + thickness;
    }
    Bitmap32 light(300, thickness, 0);
    skin::StretchPixels(light, light.Bounds(), picture, source);
    return light;
}

void MaskLight(Bitmap32& light, const Bitmap32& picture, const platform::Rect& pictureRect) {
    Bitmap32 mask(light.Width(), light.Height(), 0);
    skin::StretchPixels(mask, mask.Bounds(), picture, pictureRect);
    for (int y = 0; y < light.Height(); ++y)
        for (int x = 0; x < light.Width(); ++x) {
            const Pixel l = light.GetPixel(x, y);
            // The alphas multiply and the colour stays: light alpha 200 under mask alpha 128 gives
            // 200 * 128 / 255 = 100.
            const unsigned a = (l >> 24) * (mask.GetPixel(x, y) >> 24) / 255;
            light.SetPixel(x, y, (l & 0xFFFFFFu) | a << 24);
        }
}

void LayLight(Bitmap32& fill, const Bitmap32& light, int position) {
    // Clipped on both ends: position -100 with a 300-long light covers fill columns 0..200 using
    // light columns 100..299.
    for (int y = 0; y < std::min(fill.Height(), light.Height()); ++y)
        for (int x = std::max(0, position); x < std::min(fill.Width(), position + light.Width());
             ++x) {
            const Pixel l = light.GetPixel(x - position, y);
            const unsigned a = l >> 24;
            if (a == 0) continue;
            const Pixel f = fill.GetPixel(x, y);
            // The fill's alpha is kept, and each channel is mixed with rounding: fill 0, light
            // 255, alpha 128 gives (32640 + 127) / 255 = 128.
            Pixel out = f & 0xFF000000u;
            for (int shift : {0, 8, 16}) {
                const unsigned fc = (f >> shift) & 0xFF, lc = (l >> shift) & 0xFF;
                out |= ((fc * (255 - a) + lc * a + 127) / 255) << shift;
            }
            fill.SetPixel(x, y, out);
        }
}

Bitmap32 TurnUp(const Bitmap32& lying) {
    Bitmap32 standing(lying.Height(), lying.Width());
    for (int y = 0; y < lying.Height(); ++y)
        for (int x = 0; x < lying.Width(); ++x)
            standing.SetPixel(y, lying.Width() - 1 - x, lying.GetPixel(x, y));
    return standing;
}

}  // namespace skinctl
