/*
 * Pixel-level painting on Bitmap32 pictures that may carry a scale: solid fills, colour mixes,
 * cross-fades, plain, keyed and mask-through copies, masked tiling, nearest-neighbour stretching
 * and restoring a background. Most entry points first reduce a scaled source to one pixel per
 * logical pixel, keeping the copy in a local holder. They then offer the work to
 * PaintedInLogicalPixels and re-enter themselves with the reduced source, so the device-pixel
 * loops below read a single picture. After those loops, the copies record through the
 * DenserOrigins that LogicalPixels::OriginsFor gives for the pair where each written pixel came
 * from in the source's denser rendition. The pixels lying there are captured before the loop
 * overwrites them.
 */
#include "skin/PaintPixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/DeviceScale.h"
#include "skin/LogicalPixels.h"
#include "skin/MaskBlend.h"

namespace skin {

using platform::Bitmap32;
using platform::ColorRef;
using platform::Pixel;
using platform::Point;
using platform::Rect;

namespace {

int Channel(Pixel p, int shift) { return int((p >> shift) & 0xFF); }

// Rounds half to even and clamps to a byte, so 127.5 gives 128 and 300 gives 255.
std::uint8_t RoundChannel(double v) { return std::uint8_t(std::clamp(RoundHalfEven(v), 0, 255)); }

// A copy of w × h pixels from (sx, sy) to (tx, ty), cut to what both bitmaps hold.
struct CopyArea {
    // These are the target start, the source start and the size, all in device pixels after
    // clipping; a non-positive size means nothing is copied.
    int Tx, Ty, Sx, Sy, W, H;
    bool Empty() const { return W <= 0 || H <= 0; }
};

CopyArea ClipCopy(int tx, int ty, int sx, int sy, int w, int h, const Bitmap32& target,
                  const Bitmap32& source) {
    // Moves both starts forward past any negative start, then shortens the length to what both
    // bitmaps hold from there. For example, t −2, s 1 and len 10 with a source 5 wide give a lead
    // of 2, so t 0, s 3 and len 8, which is then cut to 5 − 3 = 2.
    auto cut = [](int& t, int& s, int& len, int tLimit, int sLimit) {
        int lead = std::max({0, -t, -s});
        t += lead;
        s += lead;
        len -= lead;
        len = std::min({len, tLimit - t, sLimit - s});
    };
    cut(tx, sx, w, target.Width(), source.Width());
    cut(ty, sy, h, target.Height(), source.Height());
    return CopyArea{tx, ty, sx, sy, w, h};
}

// The origin of a pixel copied as it is from picture pixel (sx, sy): the same place in the
// picture's denser rendition.
DenserOrigin PlainOrigin(const Bitmap32& picture, int sx, int sy, Pixel written, Pixel under) {
    // The denser pixels under (sx, sy) come from DenserSpan in each direction, and a plain copy
    // sets no key rule.
    DenserOrigin origin;
    origin.Picture = picture.Denser();
    DenserSpan(sx, origin.X0, origin.X1);
    DenserSpan(sy, origin.Y0, origin.Y1);
    origin.Keys = KeyRule::None;
    origin.Written = written;
    origin.Under = under;
    return origin;
}

// The origin of a pixel blended from picture pixel (sx, sy) through its mask, which lies
// `denserMaskRows` rows below it in the denser rendition (half the mask's height there).
DenserOrigin MaskedOrigin(const Bitmap32& picture, int sx, int sy, int denserMaskRows, bool opaque,
                          Pixel written, Pixel under) {
    DenserOrigin origin = PlainOrigin(picture, sx, sy, written, under);
    origin.Masked = true;
    // MaskRows tells where the mask lies in the denser rendition. Opaque carries the ready flag
    // that the masked blend itself is given.
    origin.MaskRows = denserMaskRows;
    origin.Opaque = opaque;
    origin.Key = KeyPixel;
    return origin;
}

// BlendBitmap in the bitmaps' own pixels.
void BlendPixels(Bitmap32& target, const Bitmap32& source, int alpha, Point targetPoint,
                 Rect sourceRect) {
    CopyArea area = ClipCopy(targetPoint.X, targetPoint.Y, sourceRect.Left, sourceRect.Top,
                             sourceRect.Width(), sourceRect.Height(), target, source);
    if (area.Empty()) return;
    for (int j = 0; j < area.H; ++j) {
        Pixel* t = target.ScanLine(area.Ty + j) + area.Tx;
        const Pixel* s = source.ScanLine(area.Sy + j) + area.Sx;
        for (int i = 0; i < area.W; ++i) {
            // alpha weights the target: (alpha × (t − s) + s × 256) >> 8, so 256 keeps the target
            // and 0 gives the source. For example, alpha 64, target 200 and source 100 give (6400
            // + 25600) >> 8 = 125. The target's alpha byte stays.
            Pixel out = t[i] & 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                int tc = Channel(t[i], shift);
                int sc = Channel(s[i], shift);
                out |= Pixel((alpha * (tc - sc) + sc * 256) >> 8) << shift;
            }
            t[i] = out;
        }
    }
}

// CopyPixels in the bitmaps' own pixels.
void CopyDevicePixels(Bitmap32& target, int x, int y, const Bitmap32& source, Rect sourceRect) {
    CopyArea area = ClipCopy(x, y, sourceRect.Left, sourceRect.Top, sourceRect.Width(),
                             sourceRect.Height(), target, source);
    if (area.Empty()) return;
    // Within one bitmap the areas may overlap. When the target lies below the source, rows go
    // bottom up so that no source row is overwritten before it is read; memmove covers overlap
    // within a row.
    if (&target == &source) {
        // Overlapping rows of one bitmap: copy in the direction that reads before it writes.
        bool down = area.Ty > area.Sy;
        for (int k = 0; k < area.H; ++k) {
            int j = down ? area.H - 1 - k : k;
            std::memmove(target.ScanLine(area.Ty + j) + area.Tx,
                         source.ScanLine(area.Sy + j) + area.Sx, std::size_t(area.W) * 4);
        }
        return;
    }
    for (int j = 0; j < area.H; ++j)
        std::memcpy(target.ScanLine(area.Ty + j) + area.Tx, source.ScanLine(area.Sy + j) + area.Sx,
                    std::size_t(area.W) * 4);
}

// A source picture at one pixel per logical pixel: itself, or a copy kept in `holder`.
const Bitmap32& OnePixelPerLogical(const Bitmap32& source, Bitmap32& holder) {
    // A 1x picture is returned as it is. Otherwise the reduced copy lives in the caller's holder,
    // so the returned reference is good only while that holder lives.
    if (source.Scale() == 1.0) return source;
    holder = AtOnePixelPerLogical(source);
    return holder;
}

}  // namespace

int RoundHalfEven(double value) {
    double whole = std::floor(value);
    double rest = value - whole;
    constexpr double Hair = 1e-9;
    // Exact halves, within 1e-9, go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and −0.5
    // gives 0 because the floor −1 is odd. Everything else goes to lround.
    if (std::fabs(rest - 0.5) < Hair) return int(whole) + (std::fmod(whole, 2.0) == 0 ? 0 : 1);
    return int(std::lround(value));
}

std::int64_t RoundedQuotient(std::int64_t numerator, std::int64_t denominator) {
    std::int64_t q = numerator / denominator, r = numerator % denominator;
    // The quotient is floored and then rounded half to even on the remainder, which assumes a
    // positive denominator. For example, 7 / 2 gives q 3 and r 1, a half with odd q, so 4.
    // Likewise −7 / 2 gives q −3 and r −1, corrected to q −4 and r 1, a half with even q, so −4.
    if (r < 0) q -= 1, r += denominator;  // floor division
    if (2 * r > denominator || (2 * r == denominator && q % 2 != 0)) ++q;
    return q;
}

BackgroundInfo BackgroundOf(Bitmap32& bitmap) {
    return BackgroundInfo{&bitmap, 0, 0, KeyColor, true};
}

void FillRect32(Bitmap32& bitmap, const Rect& rect, ColorRef colour, std::uint8_t alpha) {
    // A plain fill covers the rectangle's device pixels directly.
    Rect r = platform::ToDevice(rect, bitmap.Scale()).Intersect(bitmap.Bounds());
    if (r.IsEmpty()) return;
    // The alpha byte comes from the argument, and only the low 24 bits of the resolved colour are
    // kept.
    Pixel value = (Pixel(alpha) << 24) | (ColorAsPixel(platform::ResolveColor(colour)) & 0xFFFFFF);
    for (int y = r.Top; y < r.Bottom; ++y)
        std::fill_n(bitmap.ScanLine(y) + r.Left, r.Width(), value);
}

void FillRectColor(platform::Canvas& dc, const Rect& rect, ColorRef colour) {
    dc.FillRect(rect, colour);
}

ColorRef MixColors(ColorRef a, ColorRef b, double t) {
    auto mix = [&](int shift) {
        // t weights a and 1 − t weights b, with each channel rounded half to even, and a's top
        // byte is kept. For example, t 0.25 with channels 200 and 100 gives 50 + 75 = 125.
        return ColorRef(RoundChannel(t * Channel(a, shift) + (1 - t) * Channel(b, shift))) << shift;
    };
    return (a & 0xFF000000u) | mix(0) | mix(8) | mix(16);
}

void BlendBitmap(Bitmap32& target, const Bitmap32& source, int alpha, Point targetPoint,
                 Rect sourceRect) {
    if (target.Scale() == source.Scale()) {
        // Pictures of one scale (a cross-fade of two faces) blend pixel by pixel.
        const double scale = target.Scale();
        // Points and rects are moved to device pixels by the shared scale and blended there.
        BlendPixels(target, source, alpha, platform::ToDevice(targetPoint, scale),
                    platform::ToDevice(sourceRect, scale));
        return;
    }
    // With different scales, the source is brought to 1x and blended in logical coordinates. This
    // goes through a logical view of the target when PaintedInLogicalPixels provides one, and
    // straight into the target otherwise.
    Bitmap32 holder;
    const Bitmap32& from = OnePixelPerLogical(source, holder);
    const Rect area =
        Rect::FromSize(targetPoint.X, targetPoint.Y, sourceRect.Width(), sourceRect.Height());
    if (PaintedInLogicalPixels(target, area, [&](Bitmap32& t) {
            BlendPixels(t, from, alpha, targetPoint, sourceRect);
        }))
        return;
    BlendPixels(target, from, alpha, targetPoint, sourceRect);
}

void MixColorIntoRect(Bitmap32& bitmap, const Rect& rect, int percent, ColorRef colour) {
    // Each pixel on its own: the rectangle's device pixels directly.
    Rect r = platform::ToDevice(Rect{rect.Left, rect.Top, rect.Right + 1, rect.Bottom + 1},
                                bitmap.Scale())
                 .Intersect(bitmap.Bounds());
    if (r.IsEmpty()) return;
    // percent weights the existing pixel and the rest goes to the colour; alpha stays. For
    // example, 30 percent of a channel of 200 with a colour channel of 100 gives 60 + 70 = 130.
    double f = percent / 100.0;
    Pixel c = ColorAsPixel(platform::ResolveColor(colour));
    for (int y = r.Top; y < r.Bottom; ++y) {
        Pixel* row = bitmap.ScanLine(y);
        for (int x = r.Left; x < r.Right; ++x) {
            Pixel out = row[x] & 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8)
                out |= Pixel(RoundChannel(f * Channel(row[x], shift) + (1 - f) * Channel(c, shift)))
                       << shift;
            row[x] = out;
        }
    }
}

Bitmap32 NewBitmap32(int width, int height) {
    // A non-positive width or height gives an empty, default-constructed bitmap.
    if (width <= 0 || height <= 0) return Bitmap32{};
    return Bitmap32(width, height, 0);
}

namespace {

// Fills `run` with a tile row repeated from column `first` on: one period laid pixel by pixel,
// then the run doubled by copies of itself (every copy is a whole number of periods long).
void RepeatTileRow(const Pixel* tile, int width, int first, std::vector<Pixel>& run) {
    const std::size_t n = run.size();
    // The period is one tile width, or the whole run when that is shorter. The doubling copies
    // always start at run[0] and land at multiples of the period, so the tile phase stays right.
    // For example, width 3, first 2 and a run of 8 give tile[2], tile[0], tile[1], then a copy of
    // 3 (6 filled), then a copy of 2 (8).
    const std::size_t period = std::min(n, std::size_t(width));
    int column = first;
    for (std::size_t i = 0; i < period; ++i) {
        run[i] = tile[column];
        if (++column == width) column = 0;
    }
    for (std::size_t filled = period; filled < n;) {
        const std::size_t chunk = std::min(filled, n - filled);
        std::copy_n(run.data(), chunk, run.data() + filled);
        filled += chunk;
    }
}

// The masked blend of a run; without a ready background key pixels leave the target alone.
// Written as selects over plain arrays, so that the loop vectorises.
void BlendMaskedRun(Pixel* t, const Pixel* s, const Pixel* m, int n, bool ready) {
    // With a ready background, key pixels are blended too. Otherwise every pixel is blended and a
    // select puts the key pixels back, which keeps branches out of the loop.
    if (ready) {
        for (int i = 0; i < n; ++i) t[i] = MaskPixel(s[i], t[i], m[i], true);
        return;
    }
    for (int i = 0; i < n; ++i) {
        const Pixel blended = MaskPixel(s[i], t[i], m[i], false);
        t[i] = s[i] != KeyPixel ? blended : t[i];
    }
}

// What a key pixel lets through: the fill colour while no background is ready, otherwise the
// background's pixel under it (nothing beyond the background's edges).
std::optional<Pixel> BehindKey(const BackgroundInfo& background, const Pixel* backRow, int bx,
                               Pixel fill) {
    if (!background.Ready) return fill;
    // backRow is null when the background's row is out of range, and the column is checked here;
    // outside either, nothing is let through. The bitmap is only dereferenced when a row was
    // found.
    if (backRow && bx >= 0 && bx < background.Bitmap->Width()) return backRow[bx];
    return std::nullopt;
}

// The target's pixels in a copy's area, row by row, as they were before the copy; nothing when
// no origins are noted.
std::vector<Pixel> PixelsUnder(const DenserOrigins* origins, const Bitmap32& target,
                               const CopyArea& area) {
    std::vector<Pixel> pixels;
    // The snapshot has to be taken before the copy writes. It is indexed j × W + i, the way the
    // note functions read it.
    if (!origins) return pixels;
    pixels.reserve(std::size_t(area.W) * std::size_t(area.H));
    for (int j = 0; j < area.H; ++j) {
        const Pixel* row = target.ScanLine(area.Ty + j) + area.Tx;
        pixels.insert(pixels.end(), row, row + area.W);
    }
    return pixels;
}

// The origins of a masked copy's pixels (CopyWithMask), when they are noted: `before` holds
// what lay there.
void NoteMaskedCopy(DenserOrigins* origins, const Bitmap32& target,
                    const std::vector<Pixel>& before, const CopyArea& area, const Bitmap32& picture,
                    int denserMaskRows, bool useBackground, const BackgroundInfo& background) {
    if (!origins) return;
    // A ready background is the only one consulted for key pixels, matching CopyWithMask.
    const Bitmap32* backBitmap = background.Ready ? background.Bitmap : nullptr;
    const Pixel fill = ColorAsPixel(background.FillColor);
    for (int j = 0; j < area.H; ++j) {
        const int ty = area.Ty + j, by = ty + background.Y;
        const Pixel* back =
            backBitmap && by >= 0 && by < backBitmap->Height() ? backBitmap->ScanLine(by) : nullptr;
        for (int i = 0; i < area.W; ++i) {
            const std::optional<Pixel> behind =
                useBackground ? BehindKey(background, back, area.Tx + i + background.X, fill)
                              : std::nullopt;
            DenserOrigin origin =
                MaskedOrigin(picture, area.Sx + i, area.Sy + j, denserMaskRows, background.Ready,
                             target.GetPixel(area.Tx + i, ty),
                             before[std::size_t(j) * std::size_t(area.W) + std::size_t(i)]);
            // This mirrors CopyWithMask's loop. With useBackground, a key shows what BehindKey
            // found, or keeps what lay under where nothing was found. Without it, a background
            // that is not ready leaves key pixels as they were, and a ready one blends them
            // through the mask.
            origin.Keys = useBackground       ? (behind ? KeyRule::Shows : KeyRule::KeepsUnder)
                          : !background.Ready ? KeyRule::KeepsUnder
                                              : KeyRule::None;
            origin.Keyed = behind.value_or(0);
            origins->Note(area.Tx + i, ty, origin);
        }
    }
}

// How a keyed copy (CopyWithKey) lays its pixels: what it adds to the colours it copies, and
// what its key pixels let through.
struct KeyedLook {
    Pixel Key;
    // This is or-ed into every non-key pixel that is copied.
    Pixel ForceAlpha;
    const Bitmap32* Back;  // the background's pixels, when keys show them
    int BackX, BackY;
    bool FillKeys;  // keys show the fill colour
    Pixel Fill;

    // Uses the same order as CopyWithKey: the background when one is set (nothing past its edges),
    // then the fill colour when keys are filled, then nothing, which keeps the pixel that lay
    // under.
    std::optional<Pixel> Behind(int tx, int ty) const {
        if (Back) {
            const int bx = tx + BackX, by = ty + BackY;
            if (bx >= 0 && by >= 0 && bx < Back->Width() && by < Back->Height())
                return Back->GetPixel(bx, by);
            return std::nullopt;
        }
        if (FillKeys) return Fill;
        return std::nullopt;
    }
};

// The origins of a keyed copy's pixels, when they are noted: `before` holds what lay there.
void NoteKeyedCopy(DenserOrigins* origins, const Bitmap32& target, const std::vector<Pixel>& before,
                   const CopyArea& area, const Bitmap32& picture, const KeyedLook& look) {
    if (!origins) return;
    for (int j = 0; j < area.H; ++j)
        for (int i = 0; i < area.W; ++i) {
            const int tx = area.Tx + i, ty = area.Ty + j;
            DenserOrigin origin =
                PlainOrigin(picture, area.Sx + i, area.Sy + j, target.GetPixel(tx, ty),
                            before[std::size_t(j) * std::size_t(area.W) + std::size_t(i)]);
            origin.Key = look.Key;
            origin.OrBits = look.ForceAlpha;
            const std::optional<Pixel> behind = look.Behind(tx, ty);
            origin.Keys = behind ? KeyRule::Shows : KeyRule::KeepsUnder;
            origin.Keyed = behind.value_or(0);
            origins->Note(tx, ty, origin);
        }
}

}  // namespace

void CopyWithMask(const Rect& targetRect, const Rect& sourceRect, Bitmap32& target,
                  const TsMaskData& mask, bool useBackground, const BackgroundInfo& background,
                  const Bitmap32& sourceImage) {
    Bitmap32 holder;
    const Bitmap32& image = OnePixelPerLogical(sourceImage, holder);
    if (PaintedInLogicalPixels(
            target, targetRect, background, [&](Bitmap32& t, const BackgroundInfo& b) {
                CopyWithMask(targetRect, sourceRect, t, mask, useBackground, b, image);
            }))
        return;
    // When a reduced copy was made, the work starts over with it, so below this point image and
    // sourceImage are the same picture.
    if (&image != &sourceImage) {
        CopyWithMask(targetRect, sourceRect, target, mask, useBackground, background, image);
        return;
    }
    // Only the smaller of the two rects' sizes is copied, and it is then cut to what both bitmaps
    // hold.
    int w = std::min(targetRect.Width(), sourceRect.Width());
    int h = std::min(targetRect.Height(), sourceRect.Height());
    CopyArea area = ClipCopy(targetRect.Left, targetRect.Top, sourceRect.Left, sourceRect.Top, w, h,
                             target, sourceImage);
    if (area.Empty()) return;
    // Each mask row lies half the mask rectangle's height below its image row, and the clamp keeps
    // that row inside the image.
    int maskShift = mask.R.Height() / 2;
    const Bitmap32* backBitmap = background.Ready ? background.Bitmap : nullptr;
    DenserOrigins* origins = LogicalPixels::OriginsFor(target, sourceImage);
    const std::vector<Pixel> before = PixelsUnder(origins, target, area);
    Pixel fill = ColorAsPixel(background.FillColor);
    for (int j = 0; j < area.H; ++j) {
        int ty = area.Ty + j;
        int sy = area.Sy + j;
        int my = std::clamp(sy + maskShift, 0, sourceImage.Height() - 1);
        Pixel* t = target.ScanLine(ty) + area.Tx;
        const Pixel* s = sourceImage.ScanLine(sy) + area.Sx;
        const Pixel* m = sourceImage.ScanLine(my) + area.Sx;
        // background.X and Y map target coordinates into the background bitmap. A row outside it
        // gives a null row, so key pixels on that row show the background only through BehindKey's
        // fill rule.
        int by = ty + background.Y;
        const Pixel* back =
            backBitmap && by >= 0 && by < backBitmap->Height() ? backBitmap->ScanLine(by) : nullptr;
        for (int i = 0; i < area.W; ++i) {
            // With useBackground, a key takes what lies behind it, or stays where nothing does.
            // Without useBackground, keys are skipped when the background is not ready and blended
            // like any other pixel when it is.
            if (s[i] == KeyPixel && useBackground) {
                if (auto behind = BehindKey(background, back, area.Tx + i + background.X, fill))
                    t[i] = *behind;
                continue;
            }
            if (s[i] == KeyPixel && !background.Ready) continue;
            t[i] = MaskPixel(s[i], t[i], m[i], background.Ready);
        }
    }
    NoteMaskedCopy(origins, target, before, area, sourceImage, mask.R.Height(), useBackground,
                   background);
}

void TileWithMask(const Rect& targetRect, const Rect& sourceRect, Bitmap32& target,
                  const TsMaskData& mask, const BackgroundInfo& background,
                  const Bitmap32& sourceImage) {
    Bitmap32 holder;
    const Bitmap32& picture = OnePixelPerLogical(sourceImage, holder);
    if (PaintedInLogicalPixels(target, targetRect, background,
                               [&](Bitmap32& t, const BackgroundInfo& b) {
                                   TileWithMask(targetRect, sourceRect, t, mask, b, picture);
                               }))
        return;
    if (&picture != &sourceImage) {
        TileWithMask(targetRect, sourceRect, target, mask, background, picture);
        return;
    }
    const Rect d = targetRect.Intersect(target.Bounds());
    const int tw = sourceRect.Width(), th = sourceRect.Height();
    if (d.IsEmpty() || tw <= 0 || th <= 0) return;
    // A source rect reaching past the image is tiled by separate CopyWithMask calls, one per cell,
    // which clip each tile and pass useBackground false.
    if (sourceImage.Bounds().Intersect(sourceRect) != sourceRect) {
        // Tiles cut by the image's edge: each one as a copy of its own.
        for (int y = targetRect.Top; y < targetRect.Bottom; y += th)
            for (int x = targetRect.Left; x < targetRect.Right; x += tw) {
                const Rect cell{x, y, std::min(x + tw, targetRect.Right),
                                std::min(y + th, targetRect.Bottom)};
                CopyWithMask(
                    cell,
                    Rect::FromSize(sourceRect.Left, sourceRect.Top, cell.Width(), cell.Height()),
                    target, mask, false, background, sourceImage);
            }
        return;
    }
    // One pass over the target instead of a copy per tile (border sides are a few pixels wide,
    // so the tiles are tiny): each row's image and mask tiles are laid out once as long runs, and
    // the runs are blended in a plain loop the compiler can vectorise.
    const int maskShift = mask.R.Height() / 2;
    // Tiles start at targetRect's corner, so the column and row phases come from the distance to
    // it. d lies inside targetRect, so the remainders are never negative; for example,
    // targetRect.Left −5, d.Left 0 and tw 3 give a phase of 2.
    const int firstColumn = (d.Left - targetRect.Left) % tw;
    const int n = d.Width();
    std::vector<Pixel> image(static_cast<std::size_t>(n)), maskRun(image.size()), under;
    DenserOrigins* origins = LogicalPixels::OriginsFor(target, sourceImage);
    for (int y = d.Top; y < d.Bottom; ++y) {
        const int sy = sourceRect.Top + (y - targetRect.Top) % th;
        const int my = std::clamp(sy + maskShift, 0, sourceImage.Height() - 1);
        RepeatTileRow(sourceImage.ScanLine(sy) + sourceRect.Left, tw, firstColumn, image);
        RepeatTileRow(sourceImage.ScanLine(my) + sourceRect.Left, tw, firstColumn, maskRun);
        Pixel* row = target.ScanLine(y) + d.Left;
        // The row is kept before blending only when origins are noted.
        if (origins) under.assign(row, row + n);
        BlendMaskedRun(row, image.data(), maskRun.data(), n, background.Ready);
        // Every pixel of the row is noted, keys included. Keys are marked as keeping what lay
        // under only without a ready background, which matches BlendMaskedRun.
        for (int i = 0; origins && i < n; ++i) {
            const int sx = sourceRect.Left + (firstColumn + i) % tw;
            DenserOrigin origin = MaskedOrigin(sourceImage, sx, sy, mask.R.Height(),
                                               background.Ready, row[i], under[std::size_t(i)]);
            origin.Keys = background.Ready ? KeyRule::None : KeyRule::KeepsUnder;
            origins->Note(d.Left + i, y, origin);
        }
    }
}

void CopyWithKey(Bitmap32& target, const Bitmap32& sourceImage, int x, bool useBackground,
                 const BackgroundInfo& background, ColorRef key, const Rect& sourceRect, int y) {
    Bitmap32 holder;
    const Bitmap32& image = OnePixelPerLogical(sourceImage, holder);
    if (PaintedInLogicalPixels(target,
                               Rect::FromSize(x, y, sourceRect.Width(), sourceRect.Height()),
                               background, [&](Bitmap32& t, const BackgroundInfo& b) {
                                   CopyWithKey(t, image, x, useBackground, b, key, sourceRect, y);
                               }))
        return;
    if (&image != &sourceImage) {
        CopyWithKey(target, image, x, useBackground, background, key, sourceRect, y);
        return;
    }
    CopyArea area = ClipCopy(x, y, sourceRect.Left, sourceRect.Top, sourceRect.Width(),
                             sourceRect.Height(), target, sourceImage);
    if (area.Empty()) return;
    Pixel keyPixel = ColorAsPixel(key);
    // A background that is the target itself is never read for keys. Its key pixels keep the
    // target's pixel, or take the fill while it is not ready, and with useBackground the copied
    // pixels are forced opaque.
    bool backIsTarget = background.Bitmap == &target;
    const Bitmap32* backBitmap =
        useBackground && background.Ready && !backIsTarget ? background.Bitmap : nullptr;
    bool fillKeys = useBackground && !background.Ready;
    Pixel fill = ColorAsPixel(background.FillColor);
    Pixel forceAlpha = useBackground && backIsTarget ? 0xFF000000u : 0;
    DenserOrigins* origins = LogicalPixels::OriginsFor(target, sourceImage);
    const std::vector<Pixel> before = PixelsUnder(origins, target, area);
    for (int j = 0; j < area.H; ++j) {
        int ty = area.Ty + j;
        Pixel* t = target.ScanLine(ty) + area.Tx;
        const Pixel* s = sourceImage.ScanLine(area.Sy + j) + area.Sx;
        int by = ty + background.Y;
        const Pixel* back =
            backBitmap && by >= 0 && by < backBitmap->Height() ? backBitmap->ScanLine(by) : nullptr;
        for (int i = 0; i < area.W; ++i) {
            // A non-key pixel is copied with forceAlpha or-ed in. A key shows the background
            // pixel, or is left unchanged outside the background's columns or rows; without a
            // background it takes the fill when keys are filled and stays otherwise.
            if (s[i] != keyPixel) {
                t[i] = s[i] | forceAlpha;
            } else if (back) {
                int bx = area.Tx + i + background.X;
                if (bx >= 0 && bx < backBitmap->Width()) t[i] = back[bx];
            } else if (fillKeys) {
                t[i] = fill;
            }
        }
    }
    NoteKeyedCopy(
        origins, target, before, area, sourceImage,
        KeyedLook{keyPixel, forceAlpha, backBitmap, background.X, background.Y, fillKeys, fill});
}

void CopyPixels(Bitmap32& target, int x, int y, const Bitmap32& source, Rect sourceRect) {
    // There are three paths. Equal scales other than 1 copy device pixels. A target that needs
    // logical pixels, or a scaled source, is painted from a 1x source into a logical view of the
    // target over the copied area. Everything else copies device pixels and lays the copied block
    // into the origins.
    if (target.Scale() != 1.0 && source.Scale() == target.Scale()) {
        // Between faces of one scale: their own pixels, every one of them.
        const double scale = target.Scale();
        const platform::Point at = platform::ToDevice(platform::Point{x, y}, scale);
        CopyDevicePixels(target, at.X, at.Y, source, platform::ToDevice(sourceRect, scale));
        return;
    }
    if (NeedsLogicalPixels(target) || source.Scale() != 1.0) {
        // The scales differ here, so the source is not the target: a 1x source (the pop-up's
        // background under a menu entry) is read as it is, not copied whole at every entry.
        Bitmap32 holder;
        const Bitmap32& from = OnePixelPerLogical(source, holder);
        LogicalPixels logical(target,
                              Rect::FromSize(x, y, sourceRect.Width(), sourceRect.Height()));
        CopyPixels(logical.View(), x, y, from, sourceRect);
        return;
    }
    CopyDevicePixels(target, x, y, source, sourceRect);
    if (DenserOrigins* origins = LogicalPixels::OriginsFor(target, source)) {
        const CopyArea area = ClipCopy(x, y, sourceRect.Left, sourceRect.Top, sourceRect.Width(),
                                       sourceRect.Height(), target, source);
        if (!area.Empty()) {
            const Rect laid = Rect::FromSize(area.Tx, area.Ty, area.W, area.H);
            // One DenserLay records the whole block rather than a note per pixel, with the laid
            // rect given as both destination and clip.
            origins->Lay(
                DenserLay{&source, Rect::FromSize(area.Sx, area.Sy, area.W, area.H), laid, laid});
        }
    }
}

void StretchPixels(Bitmap32& target, const Rect& dest, const Bitmap32& source,
                   const Rect& sourceRect, const Rect* clip) {
    Bitmap32 holder;
    const Bitmap32& image = OnePixelPerLogical(source, holder);
    if (PaintedInLogicalPixels(target, clip ? dest.Intersect(*clip) : dest, [&](Bitmap32& t) {
            StretchPixels(t, dest, image, sourceRect, clip);
        }))
        return;
    if (&image != &source) {
        StretchPixels(target, dest, image, sourceRect, clip);
        return;
    }
    Rect src = sourceRect.Intersect(source.Bounds());
    // A source rect that does not lie wholly inside the source paints nothing.
    if (dest.IsEmpty() || src.IsEmpty() || src != sourceRect) return;
    Rect clipped = dest.Intersect(target.Bounds());
    if (clip) clipped = clipped.Intersect(*clip);
    if (clipped.IsEmpty()) return;
    // Sampling is nearest-neighbour from the full dest, even where clipped, so clipped parts read
    // the same source pixels an unclipped stretch would: the source offset is floor(offset ×
    // source size / dest size). For example, a dest 4 wide from a source 2 wide reads columns 0,
    // 0, 1, 1. The 64-bit products keep large sizes from overflowing.
    std::int64_t dw = dest.Width(), dh = dest.Height();
    for (int y = clipped.Top; y < clipped.Bottom; ++y) {
        int sy = src.Top + int((y - dest.Top) * std::int64_t(src.Height()) / dh);
        const Pixel* s = source.ScanLine(sy);
        Pixel* t = target.ScanLine(y);
        for (int x = clipped.Left; x < clipped.Right; ++x)
            t[x] = s[src.Left + int((x - dest.Left) * std::int64_t(src.Width()) / dw)];
    }
    if (DenserOrigins* origins = LogicalPixels::OriginsFor(target, source))
        origins->Lay(DenserLay{&source, src, dest, clipped});
}

void PutBackground(Bitmap32& target, const Rect& rect, const BackgroundInfo& background) {
    if (PaintedInLogicalPixels(target, rect, background, [&](Bitmap32& t, const BackgroundInfo& b) {
            PutBackground(t, rect, b);
        }))
        return;
    // A ready background bitmap is copied from at the background's offset; when it is the target
    // itself, its pixels are already in place. Without a ready background bitmap, the fill colour
    // is laid fully opaque.
    if (background.Ready && background.Bitmap) {
        if (background.Bitmap != &target)
            CopyPixels(target, rect.Left, rect.Top, *background.Bitmap,
                       Rect::FromSize(rect.Left + background.X, rect.Top + background.Y,
                                      rect.Width(), rect.Height()));
        return;
    }
    FillRect32(target, rect, background.FillColor, 255);
}

}  // namespace skin
