/*
 * Paints textures and patterns into a bitmap. Tile repeats a source rect over an area starting
 * from the area's top-left corner, cut to a clip rect. PaintTexture chooses how the texture covers
 * rect by fill type and writes back into rect whatever it left unpainted (CoveredRect when
 * nothing), so the caller can paint the rest. PaintPattern tiles a whole picture, and
 * PaintMaskedTexture lays the first image of a mask through its alpha over the background. Each
 * painter first offers the job to a logical-pixel helper and stops when that helper painted
 * through the recursive call.
 */
#include "skin/PaintTexture.h"
#include "skin/LogicalPixels.h"

#include <algorithm>

namespace skin {

using platform::Bitmap32;
using platform::Rect;

namespace {

// Tiles the source over area from its top-left corner, cut to `clip`; by columns when asked.
void Tile(Bitmap32& target, const Rect& area, const Rect& clip, const Bitmap32& image,
          const Rect& source, bool columnsFirst) {
    int tw = source.Width(), th = source.Height();
    Rect bounds = area.Intersect(clip);
    if (tw <= 0 || th <= 0 || bounds.IsEmpty()) return;
    // Cells stay on the grid anchored at area's corner. When the clip cuts a cell, the source is
    // shifted by the cut: a 10-wide tile at x 0 clipped from x 5 copies source columns 5..9.
    auto one = [&](int x, int y) {
        Rect cell = Rect::FromSize(x, y, tw, th).Intersect(bounds);
        if (!cell.IsEmpty())
            CopyPixels(target, cell.Left, cell.Top, image,
                       Rect::FromSize(source.Left + cell.Left - x, source.Top + cell.Top - y,
                                      cell.Width(), cell.Height()));
    };
    if (columnsFirst) {
        for (int x = area.Left; x < bounds.Right; x += tw)
            for (int y = area.Top; y < bounds.Bottom; y += th) one(x, y);
    } else {
        for (int y = area.Top; y < bounds.Bottom; y += th)
            for (int x = area.Left; x < bounds.Right; x += tw) one(x, y);
    }
}

Rect LeftOver(const Rect& r) { return r.IsEmpty() ? CoveredRect : r; }

}  // namespace

void PaintTexture(Bitmap32& target, Rect& rect, const Bitmap32& image, const Rect& sourceRect,
                  int fillType) {
    if (PaintedInLogicalPixelsSmoothly(
            target, rect, [&](Bitmap32& t) { PaintTexture(t, rect, image, sourceRect, fillType); }))
        return;
    Rect src = sourceRect.Intersect(image.Bounds());
    // A source rect that sticks out of the image paints nothing and leaves rect as it was.
    if (rect.IsEmpty() || src.IsEmpty() || src != sourceRect) return;
    const Rect r = rect;
    int tw = src.Width(), th = src.Height();
    switch (fillType) {
        case 0:
        case 10:
            Tile(target, r, r, image, src, fillType == 10);
            rect = CoveredRect;
            return;
        case 1:
            StretchPixels(target, r, image, src);
            rect = CoveredRect;
            return;
        case 2:
            // For example, r (0,0,100,50) with 20-high tiles fills rows 0..19 and leaves
            // (0,20,100,50). With 60-high tiles the remainder is empty and becomes CoveredRect.
            Tile(target, r, Rect{r.Left, r.Top, r.Right, r.Top + th}, image, src, false);
            rect = LeftOver(Rect{r.Left, std::min(r.Top + th, r.Bottom), r.Right, r.Bottom});
            return;
        case 3:
            Tile(target, r, Rect{r.Left, r.Top, r.Left + tw, r.Bottom}, image, src, false);
            rect = LeftOver(Rect{std::min(r.Left + tw, r.Right), r.Top, r.Right, r.Bottom});
            return;
        case 4:
            StretchPixels(target, Rect{r.Left, r.Top, r.Right, r.Top + th}, image, src, &r);
            rect = LeftOver(Rect{r.Left, std::min(r.Top + th, r.Bottom), r.Right, r.Bottom});
            return;
        case 5:
            StretchPixels(target, Rect{r.Left, r.Top, r.Left + tw, r.Bottom}, image, src, &r);
            rect = LeftOver(Rect{std::min(r.Left + tw, r.Right), r.Top, r.Right, r.Bottom});
            return;
        case 6: {
            // The row of tiles is aligned to the bottom edge.
            Rect band{r.Left, r.Bottom - th, r.Right, r.Bottom};
            // When the tile is taller than r, the band starts above r.Top, and the clip r cuts it
            // back.
            Tile(target, band, r, image, src, false);
            rect = LeftOver(Rect{r.Left, r.Top, r.Right, std::max(r.Bottom - th, r.Top)});
            return;
        }
        default: {
            Rect band{r.Right - tw, r.Top, r.Right, r.Bottom};
            Tile(target, band, r, image, src, false);
            // Only type 7 reports the part left of the column; other types reaching here keep rect
            // whole.
            if (fillType == 7)
                rect = LeftOver(Rect{r.Left, r.Top, std::max(r.Right - tw, r.Left), r.Bottom});
            return;
        }
    }
}

void PaintPattern(Bitmap32& target, Rect& rect, const Bitmap32& picture) {
    if (PaintedInLogicalPixelsSmoothly(target, rect,
                                       [&](Bitmap32& t) { PaintPattern(t, rect, picture); }))
        return;
    // An empty rect or picture paints nothing and leaves rect unchanged.
    if (rect.IsEmpty() || picture.Empty()) return;
    Tile(target, rect, rect, picture, picture.Bounds(), false);
    rect = CoveredRect;
}

const Bitmap32& MaskImage(const SkinTables& tables, const TsMaskData& mask) {
    return mask.Bmp ? *mask.Bmp : tables.MasterBitmap;
}

void PaintMaskedTexture(Bitmap32& target, const Rect& rect, const BackgroundInfo& background,
                        int fillType, const SkinTables& tables, int maskIndex) {
    if (PaintedInLogicalPixels(target, rect, background,
                               [&](Bitmap32& t, const BackgroundInfo& behind) {
                                   PaintMaskedTexture(t, rect, behind, fillType, tables, maskIndex);
                               }))
        return;
    if (!tables.ValidMask(maskIndex) || rect.IsEmpty() || (fillType != 0 && fillType != 10)) return;
    const TsMaskData& mask = tables.Masks[std::size_t(maskIndex)];
    const Bitmap32& image = MaskImage(tables, mask);
    // The mask's rect holds ImageCount images side by side, each in two halves one above the
    // other; the tile is the top half of the first image.
    int tw = mask.ImageCount > 0 ? mask.R.Width() / mask.ImageCount : 0;
    int th = mask.R.Height() / 2;
    if (tw <= 0 || th <= 0) return;
    Rect tile = Rect::FromSize(mask.R.Left, mask.R.Top, tw, th);
    bool wholeOnly = fillType == 10;
    // For type 10, right and bottom stop at the last whole tile: a 45-wide rect with 20-wide tiles
    // gets tiles up to Left + 40.
    int right = wholeOnly ? rect.Left + rect.Width() / tw * tw : rect.Right;
    int bottom = wholeOnly ? rect.Top + rect.Height() / th * th : rect.Bottom;
    for (int y = rect.Top; y < bottom; y += th)
        for (int x = rect.Left; x < right; x += tw) {
            Rect cell = Rect::FromSize(x, y, tw, th).Intersect(rect);
            CopyWithMask(cell, tile, target, mask, true, background, image);
        }
    if (wholeOnly) {
        // The right strip spans the full height, so the bottom strip stops at right and the corner
        // is painted once.
        PutBackground(target, Rect{right, rect.Top, rect.Right, rect.Bottom}, background);
        PutBackground(target, Rect{rect.Left, bottom, right, rect.Bottom}, background);
    }
}

}  // namespace skin
