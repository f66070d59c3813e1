// The skin's pixel routines on faces composed for a high-density screen.

#include <gtest/gtest.h>

#include <set>

#include "platform/Bitmap32.h"
#include "platform/DeviceScale.h"
#include "skin/LogicalPixels.h"
#include "skin/PaintPixels.h"
#include "skin/PaintTexture.h"

using platform::Bitmap32;
using platform::Pixel;
using platform::Point;
using platform::Rect;

namespace {

constexpr Pixel kRed = 0xFFFF0000u;
constexpr Pixel kGreen = 0xFF00FF00u;
constexpr Pixel kBlue = 0xFF0000FFu;

// A 1x picture with a key pixel: what a routine makes of it on a 2x face is the 1x result with
// every logical pixel a 2x2 block, at every scale one block per logical pixel, without gaps.
TEST(LogicalPixels, ARoutineOnAScaledFaceGivesTheOneTimesPictureInBlocks) {
    Bitmap32 picture(3, 2, kRed);
    picture.SetPixel(1, 0, skin::KeyPixel);
    picture.SetPixel(2, 1, kBlue);
    for (double scale : {1.25, 1.5, 2.0}) {
        SCOPED_TRACE(scale);
        Bitmap32 plain(5, 4, kGreen);
        skin::CopyWithKey(plain, picture, 1, false, skin::BackgroundInfo{}, skin::KeyColor,
                          picture.Bounds(), 1);
        Bitmap32 face = Bitmap32::ForLogicalSize(5, 4, scale, kGreen);
        skin::CopyWithKey(face, picture, 1, false, skin::BackgroundInfo{}, skin::KeyColor,
                          picture.Bounds(), 1);
        for (int y = 0; y < face.Height(); ++y)
            for (int x = 0; x < face.Width(); ++x)
                ASSERT_EQ(face.GetPixel(x, y), plain.GetPixel(platform::ToLogical(x, scale),
                                                              platform::ToLogical(y, scale)))
                    << x << "," << y;
    }
}

// Only what a routine changes is written back: the face's finer pixels elsewhere (text drawn at
// the device size) stay as they were.
TEST(LogicalPixels, WhatTheRoutineLeavesAloneKeepsItsDevicePixels) {
    Bitmap32 face = Bitmap32::ForLogicalSize(4, 4, 2.0);
    for (int y = 0; y < face.Height(); ++y)
        for (int x = 0; x < face.Width(); ++x) face.SetPixel(x, y, (x + y) % 2 ? kRed : kBlue);
    const Bitmap32 fine = face;
    // A border-like routine over the whole face that changes only the top-left pixel.
    Bitmap32 corner(1, 1, kGreen);
    skin::CopyWithKey(face, corner, 0, false, skin::BackgroundInfo{}, skin::KeyColor,
                      corner.Bounds(), 0);
    skin::MixColorIntoRect(face, Rect{3, 3, 3, 3}, 100, 0);  // 100 %: the pixel stays
    for (int y = 0; y < face.Height(); ++y)
        for (int x = 0; x < face.Width(); ++x)
            ASSERT_EQ(face.GetPixel(x, y), x < 2 && y < 2 ? kGreen : fine.GetPixel(x, y))
                << x << "," << y;
}

TEST(LogicalPixels, FacesOfOneScaleAreCopiedAndBlendedPixelForPixel) {
    Bitmap32 from = Bitmap32::ForLogicalSize(3, 3, 2.0);
    for (int y = 0; y < from.Height(); ++y)
        for (int x = 0; x < from.Width(); ++x) from.SetPixel(x, y, 0xFF000000u | Pixel(x * 16 + y));
    Bitmap32 to = Bitmap32::ForLogicalSize(4, 4, 2.0, kGreen);
    skin::CopyPixels(to, 1, 1, from, Rect{0, 0, 3, 3});
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) ASSERT_EQ(to.GetPixel(x + 2, y + 2), from.GetPixel(x, y));
    EXPECT_EQ(to.GetPixel(1, 1), kGreen);

    // alpha 0 shows the source: the blend, too, keeps every device pixel.
    Bitmap32 blended = Bitmap32::ForLogicalSize(3, 3, 2.0, kGreen);
    skin::BlendBitmap(blended, from, 0, Point{0, 0}, from.LogicalBounds());
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(blended.GetPixel(x, y) & 0xFFFFFFu, from.GetPixel(x, y) & 0xFFFFFFu);
}

// A face painted over itself as its background (BackgroundOf) reads its own logical pixels.
TEST(LogicalPixels, AFaceThatIsItsOwnBackgroundSeesItsOwnPixels) {
    Bitmap32 face = Bitmap32::ForLogicalSize(2, 2, 2.0, kBlue);
    Bitmap32 picture(2, 2, skin::KeyPixel);
    picture.SetPixel(0, 0, kRed);
    skin::CopyWithKey(face, picture, 0, true, skin::BackgroundOf(face), skin::KeyColor,
                      picture.Bounds(), 0);
    EXPECT_EQ(face.GetPixel(0, 0), kRed);
    EXPECT_EQ(face.GetPixel(1, 1), kRed);
    EXPECT_EQ(face.GetPixel(2, 2), kBlue);  // a key pixel shows the face under it
    EXPECT_EQ(face.GetPixel(3, 3), kBlue);
}

}  // namespace

// A photo (a pattern, a texture) laid at a scale that is not a whole number is enlarged smoothly,
// sampled only within its own area; pictures laid by key, and every picture at 2, stay exact.
TEST(LogicalPixels, PhotosAreEnlargedSmoothlyWithinTheirAreaAtFractionalScales) {
    Bitmap32 stripes(2, 1);
    stripes.SetPixel(0, 0, 0xFF000000u);
    stripes.SetPixel(1, 0, 0xFFFFFFFFu);
    auto greys = [](const Bitmap32& face, const Rect& inside) {
        std::set<Pixel> seen;
        for (int y = inside.Top; y < inside.Bottom; ++y)
            for (int x = inside.Left; x < inside.Right; ++x) {
                const Pixel p = face.GetPixel(x, y);
                EXPECT_TRUE((p & 0xFF) == ((p >> 8) & 0xFF) && (p & 0xFF) == ((p >> 16) & 0xFF))
                    << "a colour from outside the area at " << x << "," << y;
                seen.insert(p);
            }
        return seen.size();
    };
    for (double scale : {1.5, 2.0}) {
        SCOPED_TRACE(scale);
        Bitmap32 face = Bitmap32::ForLogicalSize(12, 6, scale, kRed);
        Rect area{2, 1, 10, 5};
        skin::PaintPattern(face, area, stripes);
        const Rect device = platform::ToDevice(Rect{2, 1, 10, 5}, scale);
        const std::size_t shades = greys(face, device);
        if (scale == 2.0) {
            EXPECT_EQ(shades, 2u) << "whole-number scales double the pixels";
        } else {
            EXPECT_GT(shades, 2u) << "fractional scales blend neighbours";
        }
        for (int y = 0; y < face.Height(); ++y)
            for (int x = 0; x < face.Width(); ++x) {
                if (!device.Contains(Point{x, y})) {
                    ASSERT_EQ(face.GetPixel(x, y), kRed);
                }
            }

        Bitmap32 keyed = Bitmap32::ForLogicalSize(12, 6, scale, kRed);
        skin::CopyWithKey(keyed, stripes, 2, false, skin::BackgroundInfo{}, skin::KeyColor,
                          stripes.Bounds(), 1);
        EXPECT_EQ(greys(keyed, platform::ToDevice(Rect{2, 1, 4, 2}, scale)), 2u);
    }
}
