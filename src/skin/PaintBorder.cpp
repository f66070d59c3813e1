/*
 * Paints skin masks into 32-bit bitmaps. PaintBorderMask lays one state of a border mask over a
 * rectangle as eight edge parts plus an optional centre, and DrawStateImage lays one state image
 * at a point. States sit side by side in the mask's image, each MaskStateWidth wide, so a state
 * selects a horizontal offset from the mask's rectangle. For one border, BorderPainter holds the
 * target, mask, image and background, and picks for each part between the alpha-half copy, the
 * key-colour copy, tiling and stretching. Both entry points first offer the work to
 * PaintedInLogicalPixels, which may repaint through a recursive call, and return when it has.
 */
#include "skin/PaintBorder.h"

#include <algorithm>
#include <cmath>

#include "skin/LogicalPixels.h"
#include "skin/PaintTexture.h"

namespace skin {

using platform::Bitmap32;
using platform::Pixel;
using platform::Point;
using platform::Rect;

void FitBorderWidths(int& first, int& second, int extent) {
    // Worked example: first 5, second 4 and extent 6 give an excess of 3 and a half of 1. First
    // becomes 4 and second becomes 4 − 1 − 1 = 2, which sum to 6 again.
    int excess = first + second - extent;
    if (excess <= 0) return;
    int half = excess / 2;
    first = std::max(0, first - half);
    second = std::max(0, second - half - (excess % 2 != 0 ? 1 : 0));
}

namespace {

// One border mask being drawn: where its current state lies and how its parts get copied.
struct BorderPainter {
    // These are references to the caller's objects; the painter is built and used within one
    // PaintBorderMask call.
    Bitmap32& Target;
    const TsMaskData& Mask;
    const Bitmap32& Image;
    const BackgroundInfo& Background;
    bool Masked;  // has an alpha half
    bool Stretch;

    // A corner: through the alpha half, or by key colour.
    void Corner(const Rect& dest, const Rect& source, bool useBackground) const {
        if (dest.IsEmpty()) return;
        // With an alpha half, CopyWithMask finds the alpha rows from the mask's layout. Without
        // one, the corner is copied by KeyColor, with its source cut to the destination's size so
        // the copy reads no more than the corner.
        if (Masked)
            CopyWithMask(dest, source, Target, Mask, useBackground, Background, Image);
        else
            CopyWithKey(Target, Image, dest.Left, useBackground, Background, KeyColor,
                        Rect::FromSize(source.Left, source.Top, dest.Width(), dest.Height()),
                        dest.Top);
    }

    // A side or the centre: tiles of the source, the last ones cut short, or one stretch.
    void Fill(const Rect& dest, const Rect& source) const {
        if (dest.IsEmpty() || source.IsEmpty()) return;
        if (Stretch) {
            Stretched(dest, source);
            return;
        }
        if (Masked) {
            TileWithMask(dest, source, Target, Mask, Background, Image);
            return;
        }
        // Without stretching or an alpha half, these are plain tiles from the source's top-left. A
        // cell at the right or bottom edge is cut short and reads only the source's top-left part
        // of that size; for example, a 10-wide side with 4-wide tiles gets cells 4, 4 and 2 wide.
        int tw = source.Width(), th = source.Height();
        for (int y = dest.Top; y < dest.Bottom; y += th)
            for (int x = dest.Left; x < dest.Right; x += tw) {
                Rect cell = Rect{x, y, std::min(x + tw, dest.Right), std::min(y + th, dest.Bottom)};
                CopyPixels(Target, cell.Left, cell.Top, Image,
                           Rect::FromSize(source.Left, source.Top, cell.Width(), cell.Height()));
            }
    }

    // The image part and the mask part are stretched apart, then laid through each other.
    void Stretched(const Rect& dest, const Rect& source) const {
        if (!Masked) {
            StretchPixels(Target, dest, Image, source);
            return;
        }
        int w = dest.Width(), h = dest.Height();
        // The image part goes into the top h rows. The mask part, read half the mask rectangle's
        // height below the source, goes into the bottom h rows.
        Bitmap32 both = NewBitmap32(w, h * 2);
        StretchPixels(both, Rect{0, 0, w, h}, Image, source);
        StretchPixels(both, Rect{0, h, w, 2 * h}, Image, source.Offset(0, Mask.R.Height() / 2));
        TsMaskData stretchedMask;
        // With R spanning all 2h rows, CopyWithMask's half-height shift is h, so each stretched
        // image row meets its own stretched mask row.
        stretchedMask.R = both.Bounds();
        // A Ready background makes the combined pixels opaque, as the stretched parts are.
        BackgroundInfo opaque = Background;
        opaque.Ready = true;
        opaque.Bitmap = nullptr;
        // Passing useBackground false with a Ready background sends key pixels through the mask
        // blend as well, instead of leaving the target's pixel.
        CopyWithMask(dest, Rect{0, 0, w, h}, Target, stretchedMask, false, opaque, both);
    }
};

}  // namespace

void PaintBorderMask(Bitmap32& bitmap, const Rect& rect, int state, const SkinTables& tables,
                     int maskIndex, const BackgroundInfo& background) {
    if (PaintedInLogicalPixels(bitmap, rect, background,
                               [&](Bitmap32& b, const BackgroundInfo& behind) {
                                   PaintBorderMask(b, rect, state, tables, maskIndex, behind);
                               }))
        return;
    // Unknown masks, and rects under 2 pixels in either direction, paint nothing.
    if (!tables.ValidMask(maskIndex) || rect.Width() < 2 || rect.Height() < 2) return;
    const TsMaskData& mask = tables.Masks[std::size_t(maskIndex)];
    // The check comes before the clamp, so only a requested state of exactly 0 is skipped; a
    // negative state is clamped to 0 and painted.
    if (state == 0 && (mask.DrawMode & DrawModeSkipNormal) != 0) return;
    // States beyond the image count fall back to the last one; a count of 0 or less gives state 0.
    state = std::clamp(state, 0, std::max(0, mask.ImageCount - 1));
    int wl = mask.WL, wt = mask.WT, wr = mask.WR, wb = mask.WB;
    // The borders are narrowed to fit the rect, but the source corners are still read at the state
    // image's own edges (sw − wr, sh − wb).
    FitBorderWidths(wl, wr, rect.Width());
    FitBorderWidths(wt, wb, rect.Height());
    int sw = tables.MaskStateWidth(maskIndex);
    int sh = tables.MaskStateHeight(maskIndex);
    int cw = sw - wl - wr, ch = sh - wt - wb;
    // cw and ch are the source's lengths between the fitted borders. A negative one means the
    // borders do not fit in the state image, and then nothing is painted.
    if (cw < 0 || ch < 0 || sw <= 0 || sh <= 0) return;
    // For example, with sw 16 and state 2, the state's source starts 32 pixels right of the mask
    // rectangle's left edge.
    int x0 = mask.R.Left + sw * state, y0 = mask.R.Top;
    BorderPainter p{bitmap,
                    mask,
                    MaskImage(tables, mask),
                    background,
                    mask.MaskType != 0,
                    (mask.DrawMode & DrawModeStretch) != 0};
    // Only the corners consult the background for key pixels, and only when CornerType is
    // positive.
    bool cornerBackground = mask.CornerType > 0;
    int l = rect.Left, t = rect.Top, r = rect.Right, b = rect.Bottom;
    // Source rects are given relative to the chosen state's top-left corner.
    auto src = [&](int x, int y, int w, int h) { return Rect::FromSize(x0 + x, y0 + y, w, h); };

    // The left column goes first, then the top edge, then the bottom row from left to right, then
    // the right column, with each part placed between the fitted borders.
    p.Corner(Rect{l, t, l + wl, t + wt}, src(0, 0, wl, wt), cornerBackground);
    p.Fill(Rect{l, t + wt, l + wl, b - wb}, src(0, wt, wl, ch));
    p.Fill(Rect{l + wl, t, r - wr, t + wt}, src(wl, 0, cw, wt));
    p.Corner(Rect{l, b - wb, l + wl, b}, src(0, sh - wb, wl, wb), cornerBackground);
    p.Fill(Rect{l + wl, b - wb, r - wr, b}, src(wl, sh - wb, cw, wb));
    p.Corner(Rect{r - wr, b - wb, r, b}, src(sw - wr, sh - wb, wr, wb), cornerBackground);
    p.Corner(Rect{r - wr, t, r, t + wt}, src(sw - wr, 0, wr, wt), cornerBackground);
    p.Fill(Rect{r - wr, t + wt, r, b - wb}, src(sw - wr, wt, wr, ch));
    // Without DrawModePaintCentre, whatever already lies in the centre stays.
    if ((mask.DrawMode & DrawModePaintCentre) != 0)
        p.Fill(Rect{l + wl, t + wt, r - wr, b - wb}, src(wl, wt, cw, ch));
}

namespace {

// Walks the pixels of `source` in `image` that land inside the bitmap at `dest`, skipping the
// key colour, and lets `combine` fold each into the target pixel.
template <typename Combine>
void ForEachImagePixel(Bitmap32& bitmap, const Bitmap32& image, const Rect& dest,
                       const Rect& source, Combine combine) {
    // Target pixels outside the bitmap are never visited. Source rows and columns outside the
    // image are skipped one by one, so only the overlap is combined.
    Rect clipped = dest.Intersect(bitmap.Bounds());
    for (int y = clipped.Top; y < clipped.Bottom; ++y) {
        int sy = source.Top + y - dest.Top;
        if (sy < 0 || sy >= image.Height()) continue;
        Pixel* t = bitmap.ScanLine(y);
        const Pixel* s = image.ScanLine(sy);
        for (int x = clipped.Left; x < clipped.Right; ++x) {
            int sx = source.Left + x - dest.Left;
            if (sx < 0 || sx >= image.Width() || s[sx] == KeyPixel) continue;
            combine(t[x], s[sx]);
        }
    }
}

}  // namespace

void DrawStateImage(Bitmap32& bitmap, Point point, int state, const BackgroundInfo& background,
                    const SkinTables& tables, int maskIndex, int mode) {
    if (!tables.ValidMask(maskIndex)) return;
    // Only the state image's own square changes.
    const Rect square = Rect::FromSize(point.X, point.Y, tables.MaskStateWidth(maskIndex),
                                       tables.MaskStateHeight(maskIndex));
    if (PaintedInLogicalPixels(bitmap, square, background,
                               [&](Bitmap32& b, const BackgroundInfo& behind) {
                                   DrawStateImage(b, point, state, behind, tables, maskIndex, mode);
                               }))
        return;
    const TsMaskData& mask = tables.Masks[std::size_t(maskIndex)];
    state = std::clamp(state, 0, std::max(0, mask.ImageCount - 1));
    int sw = tables.MaskStateWidth(maskIndex);
    int sh = tables.MaskStateHeight(maskIndex);
    if (sw <= 0 || sh <= 0) return;
    const Bitmap32& image = MaskImage(tables, mask);
    Rect source = Rect::FromSize(mask.R.Left + sw * state, mask.R.Top, sw, sh);
    Rect dest = Rect::FromSize(point.X, point.Y, sw, sh);
    // A mask with an alpha half goes through CopyWithMask. One with its own image but no alpha
    // half is composited using the alpha in its pixels.
    if (mask.Bmp || mask.MaskType != 0) {
        if (mask.MaskType != 0) {
            BackgroundInfo keyed = background;
            keyed.Ready = false;  // key pixels stay as they are
            // Because Ready is false, CopyWithMask skips key pixels and blends the others through
            // the mask.
            CopyWithMask(dest, source, bitmap, mask, false, keyed, image);
            return;
        }
        // An image of its own without an alpha half carries its alpha in its pixels
        // (premultiplied by the loader).
        ForEachImagePixel(bitmap, image, dest, source, [](Pixel& t, Pixel sp) {
            // This is source-over for premultiplied pixels, alpha channel included: source +
            // (target × (256 − a) >> 8), capped at 255. For example, with a = 128, a source
            // channel of 100 and a target channel of 200, the result is 100 + 100 = 200.
            int inverse = 256 - int(sp >> 24);
            Pixel out = 0;
            for (int shift = 0; shift <= 24; shift += 8) {
                int sc = int((sp >> shift) & 0xFF);
                int tc = int((t >> shift) & 0xFF);
                out |= Pixel(std::min(255, sc + ((tc * inverse) >> 8))) << shift;
            }
            t = out;
        });
        return;
    }
    // Mode 1 copies by key colour with useBackground set, so key pixels show the background.
    if (mode == 1) {
        CopyWithKey(bitmap, image, dest.Left, true, background, KeyColor, source, dest.Top);
        return;
    }
    ForEachImagePixel(bitmap, image, dest, source, [](Pixel& t, Pixel sp) {
        // Each colour channel becomes the mean of source and target, rounded by nearbyint under
        // the current rounding mode, and the target's alpha is kept. For example, 10 over 15 gives
        // 12.5, which rounds to 12 under round-to-nearest-even.
        Pixel out = t & 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
            int sc = int((sp >> shift) & 0xFF);
            int tc = int((t >> shift) & 0xFF);
            out |= Pixel(std::nearbyint(sc - (sc - tc) * 0.5)) << shift;
        }
        t = out;
    });
}

}  // namespace skin
