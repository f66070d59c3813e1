/*
 * Shapes windows by cutting key-coloured pixels out of the four corners of a border mask.
 * CornerRegion accepts only masks whose CornerType is 2 and leaves the rest to KeyedCornerRegion.
 * That function fits the border widths to the window size and takes the corners from the mask
 * frame at R's origin. It places each corner at its spot on the window and subtracts every key
 * pixel as a 1×1 rectangle.
 */
#include "skinctl/CornerRegion.h"

#include "skin/PaintBorder.h"
#include "skin/PaintPixels.h"
#include "skin/PaintTexture.h"

namespace skinctl {

using platform::Rect;

namespace {

// Removes the key pixels of the source corner (in the mask image) from the region, placed at
// the corner's spot of the control. True when a pixel was cut.
bool CutCorner(platform::Region& region, const platform::Bitmap32& image, const Rect& source,
               int destLeft, int destTop) {
    bool cut = false;
    for (int y = source.Top; y < source.Bottom; ++y) {
        // Rows and columns outside the image are skipped, so a corner that reaches past it cuts
        // only the pixels that exist.
        if (y < 0 || y >= image.Height()) continue;
        for (int x = source.Left; x < source.Right; ++x) {
            if (x < 0 || x >= image.Width()) continue;
            // Only the low 24 bits are compared, so alpha is ignored.
            if ((image.GetPixel(x, y) & 0xFFFFFFu) != skin::KeyPixel) continue;
            region.Subtract(
                Rect::FromSize(destLeft + x - source.Left, destTop + y - source.Top, 1, 1));
            cut = true;
        }
    }
    return cut;
}

}  // namespace

std::optional<platform::Region> CornerRegion(const skin::SkinTables& tables, int maskIndex,
                                             platform::Size size) {
    if (!tables.ValidMask(maskIndex) || tables.Masks[std::size_t(maskIndex)].CornerType != 2)
        return std::nullopt;
    return KeyedCornerRegion(tables, maskIndex, size);
}

std::optional<platform::Region> KeyedCornerRegion(const skin::SkinTables& tables, int maskIndex,
                                                  platform::Size size) {
    if (!tables.ValidMask(maskIndex) || size.Width <= 0 || size.Height <= 0) return std::nullopt;
    const skin::TsMaskData& mask = tables.Masks[std::size_t(maskIndex)];
    // One state's size is used, so the right and bottom corners come from the far edges of that
    // frame, not of the whole image.
    const int sw = tables.MaskStateWidth(maskIndex), sh = tables.MaskStateHeight(maskIndex);
    if (sw <= 0 || sh <= 0) return std::nullopt;
    int wl = mask.WL, wt = mask.WT, wr = mask.WR, wb = mask.WB;
    // The widths are fitted to this window's size before they place the corners at w - wr and h -
    // wb.
    skin::FitBorderWidths(wl, wr, size.Width);
    skin::FitBorderWidths(wt, wb, size.Height);
    const platform::Bitmap32& image = skin::MaskImage(tables, mask);
    const int x0 = mask.R.Left, y0 = mask.R.Top;
    const int w = size.Width, h = size.Height;
    // The region starts as the full rectangle, and each cut only takes from it.
    platform::Region region(Rect{0, 0, w, h});
    bool cut = CutCorner(region, image, Rect::FromSize(x0, y0, wl, wt), 0, 0);
    // With w 200 and wr 6, the top-right corner lands at x 194.
    cut |= CutCorner(region, image, Rect::FromSize(x0 + sw - wr, y0, wr, wt), w - wr, 0);
    cut |= CutCorner(region, image, Rect::FromSize(x0, y0 + sh - wb, wl, wb), 0, h - wb);
    cut |= CutCorner(region, image, Rect::FromSize(x0 + sw - wr, y0 + sh - wb, wr, wb), w - wr,
                     h - wb);
    // Corners without key pixels leave the plain rectangle: no shape at all.
    if (!cut) return std::nullopt;
    return region;
}

}  // namespace skinctl
