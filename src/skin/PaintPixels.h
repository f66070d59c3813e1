#pragma once

#include <cstdint>

#include "platform/Bitmap32.h"
#include "platform/Canvas.h"
#include "platform/Color.h"
#include "platform/Geometry.h"
#include "skin/SkinTables.h"

namespace skin {

// The key colour of the skins; as a colour and as a pixel it is the same number.
constexpr platform::ColorRef KeyColor = 0xFF00FF;
constexpr platform::Pixel KeyPixel = 0x00FF00FF;

// What lies behind a control while it paints: the parent's painted pixels, or a colour.
// Target pixel (x, y) of the routine that gets it lies over Bitmap pixel (x + X, y + Y).
struct BackgroundInfo {
    platform::Bitmap32* Bitmap = nullptr;
    int X = 0;
    int Y = 0;
    platform::ColorRef FillColor = KeyColor;  // KeyColor: no colour either
    bool Ready = false;
};

// The background made of the target itself: what is painted there already stays.
BackgroundInfo BackgroundOf(platform::Bitmap32& bitmap);

// A colour value as a pixel: red and blue change places, the fourth byte stays.
constexpr platform::Pixel ColorAsPixel(platform::ColorRef c) {
    return (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
}

// The one rounding of the skin rules: to the nearest integer, halves to the even
// neighbour. A value within a hair of a half counts as the half, so that a share computed
// in floating point (0.3 x 5) rounds as the exact one (1.5) does.
int RoundHalfEven(double value);
// numerator / denominator (denominator > 0) rounded the same way, exactly.
std::int64_t RoundedQuotient(std::int64_t numerator, std::int64_t denominator);

// Every pixel of rect (clipped to the bitmap) becomes alpha << 24 | the colour as a pixel.
// System colours are resolved first.
void FillRect32(platform::Bitmap32& bitmap, const platform::Rect& rect, platform::ColorRef colour,
                std::uint8_t alpha = 255);

// A solid brush fill through a device context.
void FillRectColor(platform::Canvas& dc, const platform::Rect& rect, platform::ColorRef colour);

// Per channel round(t × a + (1 − t) × b), halves to even; the fourth byte of a is kept.
platform::ColorRef MixColors(platform::ColorRef a, platform::ColorRef b, double t);

// Lays sourceRect of source over target at targetPoint: red, green and blue become
// (alpha × (target − source) + source × 256) >> 8, the target's alpha byte stays. alpha 0
// shows the source, 255 keeps (nearly) the target. Clipped to both bitmaps; a negative
// target position moves the source rectangle instead.
void BlendBitmap(platform::Bitmap32& target, const platform::Bitmap32& source, int alpha,
                 platform::Point targetPoint, platform::Rect sourceRect);

// Mixes the colour into the pixels of rect, whose right and bottom edges are INCLUDED here:
// each channel becomes round(f × channel + (1 − f) × colour channel), f = percent ÷ 100.
void MixColorIntoRect(platform::Bitmap32& bitmap, const platform::Rect& rect, int percent,
                      platform::ColorRef colour);

// A fresh 32-bit bitmap (all pixels 0); negative sizes give an empty one.
platform::Bitmap32 NewBitmap32(int width, int height);

// Copies sourceRect of a masked image (a part of its upper half) to targetRect, through the
// mask half that lies H ÷ 2 rows lower (H = the height of the mask's source rectangle).
// Per channel t := s + (t − s) × m ÷ 256 (blue's subtracted amount rounded up). Key pixels
// take the background when useBackground is set. The size is the smaller of both rectangles,
// clipped to both bitmaps.
void CopyWithMask(const platform::Rect& targetRect, const platform::Rect& sourceRect,
                  platform::Bitmap32& target, const TsMaskData& mask, bool useBackground,
                  const BackgroundInfo& background, const platform::Bitmap32& sourceImage);

// Fills targetRect with tiles of sourceRect laid from its top-left corner, the last ones cut
// short, each through the mask half as CopyWithMask lays them (key pixels without background).
void TileWithMask(const platform::Rect& targetRect, const platform::Rect& sourceRect,
                  platform::Bitmap32& target, const TsMaskData& mask,
                  const BackgroundInfo& background, const platform::Bitmap32& sourceImage);

// Copies sourceRect (right and bottom exclusive, as every Rect) of the image to (x, y) as it
// is, except pixels equal to key, which are skipped or, with useBackground, take the
// background. Target pixels outside the bitmap are skipped.
void CopyWithKey(platform::Bitmap32& target, const platform::Bitmap32& sourceImage, int x,
                 bool useBackground, const BackgroundInfo& background, platform::ColorRef key,
                 const platform::Rect& sourceRect, int y);

// A plain copy of sourceRect to (x, y), clipped to both bitmaps.
void CopyPixels(platform::Bitmap32& target, int x, int y, const platform::Bitmap32& source,
                platform::Rect sourceRect);

// A nearest-pixel stretch of sourceRect onto dest, clipped to the target (and to clip when
// given). A source rectangle that is not wholly inside the source paints nothing.
void StretchPixels(platform::Bitmap32& target, const platform::Rect& dest,
                   const platform::Bitmap32& source, const platform::Rect& sourceRect,
                   const platform::Rect* clip = nullptr);

// Copies the background under rect into the target: pixels of its Bitmap when Ready (target
// (x, y) lies over (x + background.X, y + background.Y); nothing when the Bitmap is the target
// itself), else its FillColor with alpha 255.
void PutBackground(platform::Bitmap32& target, const platform::Rect& rect,
                   const BackgroundInfo& background);

}  // namespace skin
