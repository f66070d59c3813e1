#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "skin/PaintGradient.h"
#include "skin/PaintPixels.h"
#include "skin/PaintTexture.h"

namespace {

using platform::Bitmap32;
using platform::ColorRef;
using platform::Pixel;
using platform::Point;
using platform::Rect;
using skin::BackgroundInfo;

constexpr Pixel Guard = 0x5A123456;

// Every pixel outside `inside` must still be the guard value.
void ExpectUntouchedOutside(const Bitmap32& b, const Rect& inside) {
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (!inside.Contains(Point{x, y})) {
                ASSERT_EQ(b.GetPixel(x, y), Guard) << x << "," << y;
            }
}

TEST(PaintPixels, FillRect32ClipsAtEveryEdgeAndSwapsRedAndBlue) {
    struct Case {
        Rect Fill;
        Rect Expected;
    };
    const Case cases[] = {
        {{-3, 1, 2, 3}, {0, 1, 2, 3}},
        {{2, -5, 3, 2}, {2, 0, 3, 2}},
        {{3, 1, 9, 2}, {3, 1, 4, 2}},
        {{1, 2, 2, 40}, {1, 2, 2, 4}},
        {{-9, -9, 99, 99}, {0, 0, 4, 4}},
        {{2, 2, 1, 3}, {}},
        {{4, 0, 8, 4}, {}},
    };
    for (const Case& c : cases) {
        Bitmap32 b(4, 4, Guard);
        skin::FillRect32(b, c.Fill, 0x00332211, 0x80);
        ExpectUntouchedOutside(b, c.Expected);
        for (int y = c.Expected.Top; y < c.Expected.Bottom; ++y)
            for (int x = c.Expected.Left; x < c.Expected.Right; ++x)
                EXPECT_EQ(b.GetPixel(x, y), 0x80112233u);
    }
}

TEST(PaintPixels, MixColorsRoundsPerChannelAndKeepsTheFourthByteOfA) {
    struct Case {
        ColorRef A, B;
        double T;
        ColorRef Expected;
    };
    const Case cases[] = {
        {0x00FFFFFF, 0x00000000, 0.4, 0x00666666},  // 102
        {0x00000000, 0x00FFFFFF, 0.4, 0x00999999},  // 153
        {0x12C86432, 0x00000000, 0.5, 0x12643219},  // 100, 50, 25
        {0x00000001, 0x00000000, 0.5, 0x00000000},  // 0.5 goes to the even neighbour
        {0x00000003, 0x00000000, 0.5, 0x00000002},  // 1.5 as well
        {0x00102030, 0x00405060, 1.0, 0x00102030}, {0x00102030, 0x00405060, 0.0, 0x00405060},
    };
    for (const Case& c : cases)
        EXPECT_EQ(skin::MixColors(c.A, c.B, c.T), c.Expected) << std::hex << c.A << " " << c.B;
}

TEST(PaintPixels, BlendBitmapUsesTheShiftFormulaAndKeepsTargetAlpha) {
    struct Case {
        Pixel Target, Source;
        int Alpha;
        Pixel Expected;
    };
    const Case cases[] = {
        {0x11FFFFFF, 0x00000000, 0, 0x11000000},  // alpha 0 shows the source
        {0x11000000, 0x00FFFFFF, 0, 0x11FFFFFF},
        {0x22FFFFFF, 0x00000000, 255, 0x22FEFEFE},  // 255 × 255 >> 8 = 254
        {0x22000000, 0x00FFFFFF, 255, 0x22000000},  // (255 × −255 + 255 × 256) >> 8 = 0
        {0xFF804020, 0x00206080, 128, 0xFF505050},  // (128 × (t − s) + s × 256) >> 8
    };
    for (const Case& c : cases) {
        Bitmap32 t(1, 1, c.Target), s(1, 1, c.Source);
        skin::BlendBitmap(t, s, c.Alpha, Point{0, 0}, s.Bounds());
        EXPECT_EQ(t.GetPixel(0, 0), c.Expected) << std::hex << c.Target << " " << c.Source;
    }
}

TEST(PaintPixels, BlendBitmapClipsBothBitmapsAndMovesTheSourceForNegativePositions) {
    Bitmap32 source(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) source.SetPixel(x, y, Pixel(0x10 * (y * 3 + x + 1)));
    struct Case {
        Point At;
        Rect Source;
        Rect Written;       // in the target
        Point FirstSource;  // source pixel landing on Written's top-left
    };
    const Case cases[] = {
        {{-1, -2}, {0, 0, 3, 3}, {0, 0, 2, 1}, {1, 2}},
        {{3, 3}, {0, 0, 3, 3}, {3, 3, 4, 4}, {0, 0}},
        {{1, 0}, {-1, 1, 2, 9}, {2, 0, 4, 2}, {0, 1}},
        {{0, 0}, {3, 0, 5, 2}, {}, {0, 0}},
    };
    for (const Case& c : cases) {
        Bitmap32 t(4, 4, Guard);
        skin::BlendBitmap(t, source, 0, c.At, c.Source);
        ExpectUntouchedOutside(t, c.Written);
        if (!c.Written.IsEmpty()) {
            EXPECT_EQ(t.GetPixel(c.Written.Left, c.Written.Top) & 0xFFFFFF,
                      source.GetPixel(c.FirstSource.X, c.FirstSource.Y));
        }
    }
}

TEST(PaintPixels, MixColorIntoRectIncludesRightAndBottomEdges) {
    Bitmap32 b(4, 4, 0x7F000000);
    skin::MixColorIntoRect(b, Rect{1, 1, 2, 2}, 90, 0x00C8C8C8);
    // round(0.9 × 0 + 0.1 × 200) = 20; the alpha byte stays.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
            EXPECT_EQ(b.GetPixel(x, y), inside ? 0x7F141414u : 0x7F000000u) << x << "," << y;
        }
    Bitmap32 edge(2, 2, 0);
    skin::MixColorIntoRect(edge, Rect{-5, -5, 7, 7}, 0, 0x000000FF);
    EXPECT_EQ(edge.GetPixel(1, 1), 0x00FF0000u);
}

// A masked image one pixel wide: the picture on row 0, its mask on row 1.
struct MaskedPixel {
    Bitmap32 Image{1, 2};
    skin::TsMaskData Mask;
    MaskedPixel(Pixel s, Pixel m) {
        Image.SetPixel(0, 0, s);
        Image.SetPixel(0, 1, m);
        Mask.R = Rect{0, 0, 1, 2};
        Mask.MaskType = 1;
    }
};

TEST(PaintPixels, CopyWithMaskRoundsBluesSubtractedAmountUp) {
    struct Case {
        Pixel Source, Mask, Target;
        bool ReadyBackground;
        Pixel Expected;
    };
    const Case cases[] = {
        // s = 100 per channel, t = 0, m = 1: 100 − 100/256; blue takes 1 away, the others 0.
        {0x00646464, 0x00010101, 0x00000000, false, 0x00646463},
        // Exact amounts are the same in every channel: 100 − 50.
        {0x00646464, 0x00808080, 0x00000000, false, 0x00323232},
        // s below t: blue as the others, 10 + 245 × 3 ÷ 256 = 12.
        {0x000A0A0A, 0x00030303, 0x33FFFFFF, false, 0x330C0C0C},
        // Mask 0 copies the source; a Ready background makes the pixel opaque.
        {0x00ABCDEF, 0x00000000, 0x00102030, true, 0xFFABCDEF},
        // Mask 255 nearly keeps the target.
        {0x00000000, 0x00FFFFFF, 0x00FFFFFF, false, 0x00FEFEFE},
    };
    for (const Case& c : cases) {
        MaskedPixel src(c.Source, c.Mask);
        Bitmap32 t(1, 1, c.Target);
        BackgroundInfo back;
        back.Ready = c.ReadyBackground;
        skin::CopyWithMask(Rect{0, 0, 1, 1}, Rect{0, 0, 1, 1}, t, src.Mask, false, back, src.Image);
        EXPECT_EQ(t.GetPixel(0, 0), c.Expected) << std::hex << c.Source << " " << c.Mask;
    }
}

TEST(PaintPixels, CopyWithMaskKeyPixels) {
    Bitmap32 parent(3, 3, 0xFF0000AA);
    parent.SetPixel(2, 1, 0xFF0000BB);
    struct Case {
        bool UseBackground;
        BackgroundInfo Back;
        Pixel Expected;
    };
    const Case cases[] = {
        {true, {&parent, 1, 0, skin::KeyColor, true}, 0xFF0000BB},   // the parent's pixel
        {true, {&parent, 5, 5, skin::KeyColor, true}, 0x44444444},   // outside it: left
        {true, {nullptr, 0, 0, 0x00112233, false}, 0x00332211},      // the fill colour
        {false, {nullptr, 0, 0, 0x00112233, false}, 0x44444444},     // left unchanged
        {false, {&parent, 0, 0, skin::KeyColor, true}, 0xFFFF00FF},  // mask 0: blended
    };
    for (const Case& c : cases) {
        MaskedPixel src(skin::KeyPixel, 0);
        Bitmap32 t(2, 2, 0x44444444);
        skin::CopyWithMask(Rect{1, 1, 2, 2}, Rect{0, 0, 1, 1}, t, src.Mask, c.UseBackground, c.Back,
                           src.Image);
        EXPECT_EQ(t.GetPixel(1, 1), c.Expected);
        EXPECT_EQ(t.GetPixel(0, 0), 0x44444444u);
    }
}

// Tiling through the mask in one pass lays exactly what one masked copy per tile lays: tiles
// from the rectangle's corner, the last ones cut short, clipped by the target, key pixels left
// alone, and sources that the image's edge cuts.
TEST(PaintPixels, TileWithMaskLaysWhatOneMaskedCopyPerTileLays) {
    Bitmap32 image(10, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            image.SetPixel(x, y,
                           0x01000000u * Pixel(y * 10 + x) + Pixel(x * 23 + y * 41) * 0x010307u);
    image.SetPixel(2, 1, skin::KeyPixel);
    skin::TsMaskData mask;
    mask.R = Rect{0, 0, 10, 8};  // the mask half starts 4 rows lower
    struct Case {
        const char* What;
        Rect Dest, Source;
        bool Ready;
    };
    const Case cases[] = {
        {"sides of a border", Rect{3, 2, 40, 7}, Rect{1, 0, 4, 3}, false},
        {"clipped at the target's left and top", Rect{-5, -2, 20, 9}, Rect{0, 1, 3, 2}, true},
        {"cut short at the right and bottom", Rect{0, 0, 33, 31}, Rect{2, 0, 5, 4}, false},
        {"source cut by the image", Rect{1, 1, 30, 20}, Rect{8, 2, 12, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        BackgroundInfo back;
        back.Ready = c.Ready;
        Bitmap32 tiled(36, 28, 0x80405060), copied = tiled;
        skin::TileWithMask(c.Dest, c.Source, tiled, mask, back, image);
        const int tw = c.Source.Width(), th = c.Source.Height();
        for (int y = c.Dest.Top; y < c.Dest.Bottom; y += th)
            for (int x = c.Dest.Left; x < c.Dest.Right; x += tw) {
                const Rect cell{x, y, std::min(x + tw, c.Dest.Right),
                                std::min(y + th, c.Dest.Bottom)};
                skin::CopyWithMask(
                    cell, Rect::FromSize(c.Source.Left, c.Source.Top, cell.Width(), cell.Height()),
                    copied, mask, false, back, image);
            }
        for (int y = 0; y < tiled.Height(); ++y)
            for (int x = 0; x < tiled.Width(); ++x)
                ASSERT_EQ(tiled.GetPixel(x, y), copied.GetPixel(x, y)) << x << "," << y;
    }
}

TEST(PaintPixels, CopyWithKeyCopiesAsItIsAndFillsKeysFromTheBackground) {
    Bitmap32 image(2, 1);
    image.SetPixel(0, 0, 0x00123456);
    image.SetPixel(1, 0, skin::KeyPixel);
    Bitmap32 parent(4, 4, 0x7F0000CC);
    struct Case {
        bool UseBackground;
        bool BackIsTarget;
        BackgroundInfo Back;
        Pixel Copied, Key;
    };
    const Case cases[] = {
        {false, false, {&parent, 0, 0, skin::KeyColor, true}, 0x00123456, Guard},
        {true, false, {&parent, 1, 1, skin::KeyColor, true}, 0x00123456, 0x7F0000CC},
        {true, false, {nullptr, 0, 0, 0x00010203, false}, 0x00123456, 0x00030201},
        {true, true, {}, 0xFF123456, Guard},
    };
    for (const Case& c : cases) {
        Bitmap32 t(3, 3, Guard);
        BackgroundInfo back = c.BackIsTarget ? skin::BackgroundOf(t) : c.Back;
        skin::CopyWithKey(t, image, 1, c.UseBackground, back, skin::KeyColor, Rect{0, 0, 2, 1}, 2);
        EXPECT_EQ(t.GetPixel(1, 2), c.Copied);
        EXPECT_EQ(t.GetPixel(2, 2), c.Key);
        ExpectUntouchedOutside(t, Rect{1, 2, 3, 3});
    }
}

// Every copy routine, aimed across each edge of a small target, writes only inside it.
TEST(PaintPixels, CopiesNeverWriteOutsideTheTarget) {
    Bitmap32 image(6, 6, 0x00808080);
    skin::TsMaskData mask;
    mask.R = Rect{0, 0, 6, 6};
    mask.MaskType = 1;
    const Point places[] = {{-4, 1}, {1, -4}, {3, 1}, {1, 3}, {-5, -5}, {4, 4}, {-9, 0}};
    for (Point p : places) {
        Bitmap32 target(5, 5, Guard);
        Bitmap32 framed(7, 7, Guard);  // the target drawn into the middle of a guard frame
        Rect into = Rect::FromSize(p.X, p.Y, 6, 3);
        BackgroundInfo back = skin::BackgroundOf(target);
        skin::CopyWithMask(into, Rect{0, 0, 6, 3}, target, mask, true, back, image);
        skin::CopyWithKey(target, image, p.X, true, back, skin::KeyColor, Rect{0, 0, 6, 6}, p.Y);
        skin::CopyPixels(target, p.X, p.Y, image, Rect{0, 0, 6, 6});
        skin::StretchPixels(target, Rect::FromSize(p.X, p.Y, 9, 9), image, Rect{0, 0, 6, 6});
        skin::BlendBitmap(target, image, 7, p, image.Bounds());
        skin::MixColorIntoRect(target, into, 50, 0);
        Rect r = into;
        skin::PaintTexture(target, r, image, Rect{1, 1, 3, 3}, 0);
        skin::PaintMaskedTexture(target, into, back, 10, skin::SkinTables{}, 0);
        skin::CopyPixels(framed, 1, 1, target, target.Bounds());
        ExpectUntouchedOutside(framed, Rect{1, 1, 6, 6});
    }
}

TEST(PaintPixels, TextureFillTypesLeaveTheRightPartUncovered) {
    Bitmap32 image(2, 2, 0x00AAAAAA);
    struct Case {
        int FillType;
        Rect Left;     // the rect afterwards
        Rect Painted;  // what got the texture
    };
    const Rect r{1, 1, 6, 5};
    const Case cases[] = {
        {0, skin::CoveredRect, r},       {1, skin::CoveredRect, r},
        {10, skin::CoveredRect, r},      {2, {1, 3, 6, 5}, {1, 1, 6, 3}},
        {3, {3, 1, 6, 5}, {1, 1, 3, 5}}, {4, {1, 3, 6, 5}, {1, 1, 6, 3}},
        {5, {3, 1, 6, 5}, {1, 1, 3, 5}}, {6, {1, 1, 6, 3}, {1, 3, 6, 5}},
        {7, {1, 1, 4, 5}, {4, 1, 6, 5}}, {9, r, {4, 1, 6, 5}},
    };
    for (const Case& c : cases) {
        Bitmap32 t(7, 6, Guard);
        Rect left = r;
        skin::PaintTexture(t, left, image, image.Bounds(), c.FillType);
        EXPECT_EQ(left, c.Left) << c.FillType;
        ExpectUntouchedOutside(t, c.Painted);
        for (int y = c.Painted.Top; y < c.Painted.Bottom; ++y)
            for (int x = c.Painted.Left; x < c.Painted.Right; ++x)
                EXPECT_EQ(t.GetPixel(x, y), 0x00AAAAAAu) << c.FillType << " " << x << "," << y;
    }
}

TEST(PaintPixels, VerticalGradientRowsStartAtTheOffsetAndSegmentsEndAtTheirShare) {
    // Segment i covers the rows up to y + (height + offset) x percent / 100, that row
    // included; the last runs to the bottom. Six rows, black to red, then green.
    constexpr Pixel G = Guard, K = 0xFF000000, R1 = 0xFF550000, R2 = 0xFFAA0000, R = 0xFFFF0000,
                    Green = 0xFF00FF00;
    const skin::TsGradArray g{{0x000000, 0x0000FF, 50, 0, 0}, {0x00FF00, 0x00FF00, 50, 0, 0}};
    struct Case {
        int Offset;
        std::array<Pixel, 6> Rows;
    };
    const Case cases[] = {
        {0, {K, R1, R2, R, Green, Green}},
        // Starts two rows lower; the rows above stay, the first band reaches the bottom.
        {2, {G, G, K, R1, R2, R}},
        // Starts above rect: rows -2 and -1 are computed but not painted.
        {-2, {R, Green, Green, Green, Green, Green}},
        // (6 - 8) x 50 / 100 < 0: the first segment has no rows, which ends the gradient.
        {-8, {G, G, G, G, G, G}},
    };
    for (const Case& c : cases) {
        Bitmap32 b(1, 6, Guard);
        skin::PaintGradient(b, b.Bounds(), g, c.Offset);
        for (int y = 0; y < 6; ++y)
            EXPECT_EQ(b.GetPixel(0, y), c.Rows[std::size_t(y)]) << c.Offset << ": row " << y;
    }
}

TEST(PaintPixels, HalvesGoToTheEvenNeighbourEverywhere) {
    EXPECT_EQ(skin::RoundHalfEven(2.5), 2);
    EXPECT_EQ(skin::RoundHalfEven(3.5), 4);
    EXPECT_EQ(skin::RoundHalfEven(0.7 * 5), 4);  // 3.4999999999999996 in floating point
    EXPECT_EQ(skin::RoundHalfEven(2.51), 3);
    EXPECT_EQ(skin::RoundedQuotient(50 * 255, 100), 128);  // transparency 50: 127.5
    EXPECT_EQ(skin::RoundedQuotient(30 * 255, 100), 76);   // 76.5
    EXPECT_EQ(skin::RoundedQuotient(10 * 255, 100), 26);   // 25.5
    // MixColors: round(0.7 x 5 + 0.3 x 0) = round(3.5) = 4.
    EXPECT_EQ(skin::MixColors(0x050505, 0, 0.7), 0x040404u);
    // Horizontal bands: 25 % of 10 columns is 2.5, so the first band is 2 columns wide.
    const skin::TsGradArray bands{{0x0000FF, 0x0000FF, 25, 1, 0}, {0x00FF00, 0x00FF00, 75, 1, 0}};
    Bitmap32 b(10, 1, Guard);
    skin::PaintGradient(b, b.Bounds(), bands);
    EXPECT_EQ(b.GetPixel(1, 0), 0xFFFF0000u);
    EXPECT_EQ(b.GetPixel(2, 0), 0xFF00FF00u);
}

TEST(PaintPixels, GradientTextureRepeatsTheTextureFromTheRectsCorner) {
    // A 3 x 2 texture laid at weight 256 shows the texture alone; it starts at rect's corner
    // however the rect is clipped, and wraps every 3 columns and 2 rows.
    Bitmap32 texture(5, 3, 0xFF000000);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) texture.SetPixel(x, y, 0xFF000000u | Pixel(y * 16 + x));
    const Rect source{1, 1, 4, 3};
    const skin::TsGradArray g{{0x0000FF, 0x0000FF, 100, 0, 0}};
    Bitmap32 b(8, 5, Guard);
    skin::PaintGradientTexture(b, Rect{-2, -1, 8, 5}, g, 256, source, texture);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x) {
            int tx = 1 + (x + 2) % 3, ty = 1 + (y + 1) % 2;
            ASSERT_EQ(b.GetPixel(x, y), 0xFF000000u | Pixel(ty * 16 + tx)) << x << "," << y;
        }
    // Weight 0 shows the gradient alone.
    skin::PaintGradientTexture(b, b.Bounds(), g, 0, source, texture);
    EXPECT_EQ(b.GetPixel(7, 4), 0xFFFF0000u);
}

TEST(PaintPixels, HorizontalGradientRepeatsTheFirstRow) {
    skin::TsGradArray g{{0x000000, 0x0000FF, 100, 1, 0}};
    Bitmap32 b(4, 3, Guard);
    skin::PaintGradient(b, Rect{-2, 1, 3, 9}, g);  // clipped to (0, 1, 3, 3)
    ExpectUntouchedOutside(b, Rect{0, 1, 3, 3});
    const Pixel row[] = {0xFF000000, 0xFF7F0000, 0xFFFF0000};
    for (int y = 1; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(b.GetPixel(x, y), row[x]) << x << "," << y;
}

TEST(PaintPixels, FourCornerGradientNeedsTheTriangleFill) {
    skin::TsGradArray g{{0x0000FF, 0, 100, 2, 0}, {0x00FF00, 0, 0, 2, 0}};
    Bitmap32 without(8, 8, Guard);
    skin::PaintGradient(without, without.Bounds(), g, 0, skin::TriangleFill{});
    ExpectUntouchedOutside(without, Rect{});

    Bitmap32 with(8, 8, Guard);
    skin::PaintGradient(with, Rect{2, 2, 6, 6}, g);
    ExpectUntouchedOutside(with, Rect{2, 2, 6, 6});
    Pixel corner = with.GetPixel(2, 2);  // near the top-left: mostly the first colour
    EXPECT_NE(corner, Guard);
    EXPECT_GT((corner >> 16) & 0xFF, (corner >> 8) & 0xFF);
}

}  // namespace
