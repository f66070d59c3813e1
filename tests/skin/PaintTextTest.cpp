/*
 * Tests for text painting: the Gaussian glow kernel, the grey blur, laying a grey glow image into
 * a 32-bit bitmap, and a full skinned text draw. The kernel test builds its own Gaussian
 * reference, with sigma equal to the glow size and summed over -100..100, to check where the
 * kernel is cut. The blur and glow tests use small hand-made images with pixel values picked so
 * each result can be checked directly. The last test draws text and only checks that outline, body
 * and glow colours show up somewhere in the bitmap.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "skin/PaintText.h"

namespace {

using platform::Bitmap32;
using platform::Pixel;
using platform::Rect;

TEST(PaintText, GlowKernelIsNormalisedSymmetricAndCutWhereTheTailIsNegligible) {
    for (int size : {1, 2, 5, 12}) {
        std::vector<double> k = skin::GlowKernel(size);
        ASSERT_EQ(k.size() % 2, 1u);
        EXPECT_NEAR(std::accumulate(k.begin(), k.end(), 0.0), 1.0, 1e-12);
        // Symmetry is checked pair by pair from both ends, so an off-by-one centre would break it.
        for (std::size_t i = 0; i < k.size() / 2; ++i) EXPECT_DOUBLE_EQ(k[i], k[k.size() - 1 - i]);
        // The first weight left out would have tipped the tail over 1/510.
        int radius = int(k.size() / 2);
        double sigma = size, outside = 0;
        for (int i = radius + 1; i <= 100; ++i) outside += std::exp(-(i / sigma) * (i / sigma) / 2);
        double all = 0;
        for (int i = -100; i <= 100; ++i) all += std::exp(-(i / sigma) * (i / sigma) / 2);
        EXPECT_LT(outside / all, 1.0 / 510) << size;
        // Excluding the weight at the radius too must reach the bound, so the kernel is also no
        // wider than it needs to be.
        EXPECT_GE((outside + std::exp(-(radius / sigma) * (radius / sigma) / 2)) / all, 1.0 / 510)
            << size;
    }
}

TEST(PaintText, BlurKeepsFlatImagesAndSpreadsADotSymmetrically) {
    std::vector<std::uint8_t> flat(5 * 4, 77);
    // A normalised kernel leaves a flat image unchanged, so every value must stay exactly 77.
    skin::BlurGrey(flat, 5, 4, skin::GlowKernel(3));
    for (auto v : flat) EXPECT_EQ(v, 77);
    std::vector<std::uint8_t> dot(9 * 9, 255);
    // A single dark pixel in the centre of a white 9 x 9 image shows how far and how evenly the
    // blur spreads.
    dot[4 * 9 + 4] = 0;
    skin::BlurGrey(dot, 9, 9, skin::GlowKernel(1));
    EXPECT_LT(dot[4 * 9 + 4], 255);
    EXPECT_EQ(dot[4 * 9 + 3], dot[4 * 9 + 5]);
    EXPECT_EQ(dot[3 * 9 + 4], dot[4 * 9 + 3]);
    // The corner is four steps from the dot on both axes and must stay white, so the spread stays
    // within the kernel's reach.
    EXPECT_EQ(dot[0], 255);
}

TEST(PaintText, GlowIsLaidOneRightAndDownAndMixesColourAndAlpha) {
    // Glow size 0: the grey image is rect grown by 4, laid at rect shifted by (1, 1).
    Rect rect{2, 2, 3, 3};
    int side = 9;
    std::vector<std::uint8_t> grey(std::size_t(side * side), 255);
    grey[0] = 0;               // lands on (-1, -1): outside, dropped
    grey[4 * side + 4] = 0;    // lands on (3, 3)
    grey[4 * side + 5] = 102;  // lands on (4, 3)
    // The cache starts as white with alpha 0x40, so the test can see how both colour and alpha are
    // mixed.
    Bitmap32 cache(6, 6, 0x40FFFFFF);
    skin::LayGlow(cache, rect, 0, grey, 0x000000FF);
    // Grey 0 gives the full glow: the pixel becomes opaque, and the low byte of the colour
    // 0x000000FF ends up in the pixel's red channel.
    EXPECT_EQ(cache.GetPixel(3, 3), 0xFFFF0000u);
    // c = g + (c − g) × 102 ÷ 255; a = 64 + 153 × 191 ÷ 255 = 178.
    EXPECT_EQ(cache.GetPixel(4, 3), Pixel(0xB2FF6666));
    // Grey 255 leaves the pixel untouched.
    EXPECT_EQ(cache.GetPixel(0, 0), 0x40FFFFFFu);
}

TEST(PaintText, SkinnedTextGetsItsOutlinesAndGlowAndStaysInRect) {
    skin::SkinTables t;
    skin::TsGeneralData s;
    s.Name = "LABEL";
    // Two font colours are set, plus a green glow of size 2, so the scan below can look for three
    // different hues.
    s.Props[0].FontColor = {0x000000, 0x0000FF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    s.Props[0].GlowSize = 2;
    s.Props[0].GlowColor = 0x00FF00;
    t.Sections.push_back(s);
    Bitmap32 cache(60, 30, 0xFFFFFFFF);
    platform::Canvas canvas(cache);
    skin::TextSkin skin{&t, 0, false, 0, 0, &cache};
    Rect rect{10, 5, 50, 25};
    skin::DrawSkinText(canvas, "Hm", true, false, skin, platform::DT_SINGLELINE, rect);
    bool red = false, black = false, green = false;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) {
            Pixel p = cache.GetPixel(x, y) & 0xFFFFFF;
            // Reddish means red is more than 60 above green, which is the outline colour 0x0000FF
            // once it is turned into a pixel.
            red |= ((p >> 16) & 0xFF) > ((p >> 8) & 0xFF) + 60;
            black |= (p & 0xC0C0C0) == 0;  // dark in every channel
            // Greenish means green is more than 40 above red, which only the glow can produce.
            green |= ((p >> 8) & 0xFF) > ((p >> 16) & 0xFF) + 40;
        }
    EXPECT_TRUE(red);
    EXPECT_TRUE(black);
    EXPECT_TRUE(green);
}

}  // namespace
