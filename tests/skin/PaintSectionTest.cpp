/*
 * Tests for section backgrounds and border masks. Each test builds its own SkinTables through
 * OneSectionSkin, extended where needed by AddMask or TextureAndGradient. It then calls
 * PaintSectionBackground, PaintBorderMask, FitBorderWidths, DrawStateImage or PaintSection on a
 * guard-filled target. Most tests then check single pixels: because each master pixel encodes its
 * own coordinates, the checks show which source pixel landed where, or that no pixel outside the
 * painted area changed.
 */
#include <gtest/gtest.h>

#include "skin/PaintBorder.h"
#include "skin/PaintSection.h"

namespace {

using platform::Bitmap32;
using platform::Pixel;
using platform::Point;
using platform::Rect;
using skin::BackgroundInfo;
using skin::SkinTables;

// Fill value for target pixels that a painter must leave alone; any other value there means a
// stray write.
constexpr Pixel Guard = 0x5A123456;

// A skin of one section over a master image whose pixel (x, y) is opaque and carries x and
// y in its low bytes, so a test can tell where a copied pixel came from.
SkinTables OneSectionSkin() {
    SkinTables t;
    t.MasterBitmap = Bitmap32(40, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 40; ++x)
            t.MasterBitmap.SetPixel(x, y, 0xFF000000u | Pixel(y) << 8 | Pixel(x));
    skin::TsGeneralData s;
    s.Name = "PANEL";
    s.States = 2;
    t.Sections.push_back(s);
    return t;
}

// Appends a PANEL border mask with left and right widths w and returns its index in Masks, the
// handle PaintBorderMask and DrawStateImage take.
int AddMask(SkinTables& t, Rect r, int imageCount, int maskType, int drawMode, int w) {
    skin::TsMaskData m;
    m.ClassName = "PANEL";
    m.PropertyName = "BORDERSMASK";
    m.R = r;
    m.ImageCount = std::int16_t(imageCount);
    m.MaskType = std::int16_t(maskType);
    m.DrawMode = std::int16_t(drawMode);
    m.WL = m.WR = std::int16_t(w);
    // Top and bottom widths stay at 1, so the tests vary only the horizontal widths.
    m.WT = m.WB = 1;
    t.Masks.push_back(m);
    return int(t.Masks.size()) - 1;
}

TEST(PaintSection, FullTransparencyCopiesTheBackgroundExactly) {
    SkinTables t = OneSectionSkin();
    t.Sections[0].Props[0].Transparency = 100;
    t.Sections[0].Props[0].Color = 0x0000FF;
    Bitmap32 parent(8, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            parent.SetPixel(x, y, Pixel(0x01020304u * unsigned(x + 8 * y + 1)));
    Bitmap32 target(4, 3, Guard);
    // The background offset (2, 1) plus the target origin Point{1, 2} makes target (x, y) read
    // parent (x + 3, y + 3), as the loop below checks.
    BackgroundInfo back{&parent, 2, 1, skin::KeyColor, true};
    skin::PaintSectionBackground(t, 0, back, skin::KeyColor, -1, -1, target, Point{1, 2},
                                 Rect{0, 0, 4, 3}, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(target.GetPixel(x, y), parent.GetPixel(x + 3, y + 3)) << x << "," << y;
}

// A uniform texture (pixel 0xFFC86432) and a plain vertical gradient (0x102030 → pixel
// 0xFF302010) in the given shares; the section colour is pure red.
SkinTables TextureAndGradient(int imagePercent, int gradientPercent) {
    SkinTables t = OneSectionSkin();
    // The texture rectangle set below, {30, 4, 33, 6}, lies inside this uniform block, so every
    // texture pixel reads 0xFFC86432.
    for (int y = 4; y < 8; ++y)
        for (int x = 30; x < 40; ++x) t.MasterBitmap.SetPixel(x, y, 0xFFC86432);
    skin::TsMaskData tex;
    tex.ClassName = "PANEL";
    tex.PropertyName = "PATTERN";
    tex.R = Rect{30, 4, 33, 6};
    tex.ImgType = 1;
    tex.DrawMode = 0;
    t.Masks.push_back(tex);
    skin::TsGenState& s = t.Sections[0].Props[0];
    s.Color = 0x0000FF;
    s.ImagePercent = imagePercent;
    s.GradientPercent = gradientPercent;
    // One stop with the same colour at both ends, so the gradient paints every row alike.
    s.GradientArray = {{0x102030, 0x102030, 100, 0, 0}};
    return t;
}

TEST(PaintSection, TextureWithGradientTakesTheFastPathOrBlendsAndMixesTheRest) {
    struct Case {
        int Image, Gradient;
        Pixel Expected;
    };
    // Shares adding to 100 take the single blend; 40 % gives weight RoundedQuotient(40 × 255, 100)
    // = 102, and red is (102 × (200 − 48) + 48 × 256) >> 8 = 108 = 0x6C. At 30 % the weight is
    // 76.5, which rounds to 76.
    const Case cases[] = {
        // (102 × (texture − gradient) + gradient × 256) >> 8 in one pass.
        {40, 60, 0xFF6C3B1D},
        // The texture, the gradient blended over it at weight 76, then 10 % of red.
        {30, 60, 0xFF6D2F17},
    };
    for (const Case& c : cases) {
        SkinTables t = TextureAndGradient(c.Image, c.Gradient);
        Bitmap32 target(5, 4, Guard);
        skin::PaintSectionBackground(t, 0, BackgroundInfo{}, skin::KeyColor, -1, 0, target, Point{},
                                     Rect{0, 0, 5, 4}, 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(target.GetPixel(x, y), c.Expected) << c.Image << ": " << x << "," << y;
    }
}

// The custom colour wins over texture and gradient; the result is opaque with red and blue
// swapped, and only the given rect is painted.
TEST(PaintSection, CustomColourReplacesTheSectionsLook) {
    SkinTables t = TextureAndGradient(40, 60);
    Bitmap32 target(3, 3, Guard);
    skin::PaintSectionBackground(t, 0, BackgroundInfo{}, 0x00332211, -1, 0, target, Point{},
                                 Rect{1, 1, 3, 3}, 0);
    EXPECT_EQ(target.GetPixel(0, 0), Guard);
    EXPECT_EQ(target.GetPixel(2, 2), 0xFF112233u);
}

// With colour black and transparency 40 the result is 40 % of the background fill colour.
TEST(PaintSection, PartialTransparencyOverAColourMixesIt) {
    SkinTables t = OneSectionSkin();
    t.Sections[0].Props[0].Color = 0x000000;
    t.Sections[0].Props[0].Transparency = 40;
    Bitmap32 target(2, 2, Guard);
    BackgroundInfo back;
    back.FillColor = 0x00C8C8C8;
    skin::PaintSectionBackground(t, 0, back, skin::KeyColor, -1, -1, target, Point{},
                                 target.Bounds(), 0);
    // round(0.4 × 200 + 0.6 × 0) = 80.
    EXPECT_EQ(target.GetPixel(1, 1), 0xFF505050u);
}

// Widths whose sum exceeds the extent are narrowed, e.g. 30 + 30 in 45 becomes 23 + 22. Widths
// that fit, such as 3 + 4 in 10 or 2 + 2 in 4, are kept, and an extent of 0 gives 0 and 0.
TEST(PaintSection, BorderWidthsThatDoNotFitAreNarrowed) {
    struct Case {
        int First, Second, Extent, NewFirst, NewSecond;
    };
    const Case cases[] = {
        {30, 30, 45, 23, 22}, {5, 5, 7, 4, 3}, {3, 4, 10, 3, 4},
        {10, 1, 4, 7, 0},     {2, 2, 4, 2, 2}, {1, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int a = c.First, b = c.Second;
        skin::FitBorderWidths(a, b, c.Extent);
        EXPECT_EQ(a, c.NewFirst) << c.First << "+" << c.Second << " in " << c.Extent;
        EXPECT_EQ(b, c.NewSecond) << c.First << "+" << c.Second << " in " << c.Extent;
    }
}

// Two side widths of 5 cannot fit in 7 columns, so the corners come out 4 and 3 wide, the same
// result as the {5, 5, 7, 4, 3} case above.
TEST(PaintSection, NarrowRectTakesTheNarrowedCorners) {
    SkinTables t = OneSectionSkin();
    int m = AddMask(t, Rect{0, 0, 12, 3}, 1, 0, 0, 5);
    Bitmap32 target(7, 3, Guard);
    skin::PaintBorderMask(target, target.Bounds(), 0, t, m, skin::BackgroundOf(target));
    // wl = 4, wr = 3: source columns 0..3, then 9..11.
    const int columns[] = {0, 1, 2, 3, 9, 10, 11};
    for (int x = 0; x < 7; ++x)
        EXPECT_EQ(target.GetPixel(x, 0), 0xFF000000u | Pixel(columns[x])) << x;
    // The last target column takes source column 11, the mask's right edge; row 2 puts 2 in the
    // second byte.
    EXPECT_EQ(target.GetPixel(6, 2), 0xFF000200u | 11u);
}

// With two images in an 8-wide mask each image is 4 wide, so state 1 starts at source column 4.
// State 5 lands on that same image.
TEST(PaintSection, SkipNormalBitDrawsNothingInStateZeroAndTheStateImageInStateOne) {
    SkinTables t = OneSectionSkin();
    int m = AddMask(t, Rect{0, 0, 8, 3}, 2, 0, skin::DrawModeSkipNormal, 1);
    struct Case {
        int State;
        Pixel TopLeft;
    };
    const Case cases[] = {{0, Guard}, {1, 0xFF000004}, {5, 0xFF000004}};
    for (const Case& c : cases) {
        Bitmap32 target(4, 3, Guard);
        skin::PaintBorderMask(target, target.Bounds(), c.State, t, m, skin::BackgroundOf(target));
        EXPECT_EQ(target.GetPixel(0, 0), c.TopLeft) << c.State;
        // Pixel (1, 1) is the centre, which only a draw mode with the centre bit paints.
        EXPECT_EQ(target.GetPixel(1, 1), Guard) << "no centre without bit 2";
    }
}

// Side widths of 2 in a 5-wide mask leave column 2 as the one-column middle, so tiling and
// stretching both repeat it across target columns 2 to 6.
TEST(PaintSection, TiledAndStretchedSidesAndCentre) {
    SkinTables t = OneSectionSkin();
    // 5 wide, 3 high: the middle column is x = 2.
    int tiled = AddMask(t, Rect{0, 0, 5, 3}, 1, 0, skin::DrawModePaintCentre, 2);
    int stretched =
        AddMask(t, Rect{0, 0, 5, 3}, 1, 0, skin::DrawModePaintCentre | skin::DrawModeStretch, 2);
    for (int m : {tiled, stretched}) {
        Bitmap32 target(9, 5, Guard);
        skin::PaintBorderMask(target, target.Bounds(), 0, t, m, skin::BackgroundOf(target));
        for (int x = 2; x < 7; ++x) {
            EXPECT_EQ(target.GetPixel(x, 0), 0xFF000002u) << m << " top " << x;
            EXPECT_EQ(target.GetPixel(x, 2), 0xFF000102u) << m << " centre " << x;
        }
        // The bottom-right target corner maps to the mask's corner pixel (4, 2).
        EXPECT_EQ(target.GetPixel(8, 4), 0xFF000204u);
    }
}

TEST(PaintSection, MaskedBorderBlendsThroughItsAlphaHalf) {
    SkinTables t = OneSectionSkin();
    // Mask type 1 splits the mask's height: the top half is the picture and the bottom half the
    // blend mask.
    int m = AddMask(t, Rect{0, 0, 3, 6}, 1, 1, 0, 1);  // picture rows 0..2, mask rows 3..5
    for (int y = 3; y < 6; ++y)
        for (int x = 0; x < 3; ++x)
            t.MasterBitmap.SetPixel(x, y, 0);  // mask 0: the picture as it is
    Bitmap32 target(3, 3, Guard);
    skin::PaintBorderMask(target, target.Bounds(), 0, t, m, BackgroundInfo{});
    // Only the colour bytes are compared, not the alpha byte.
    EXPECT_EQ(target.GetPixel(0, 0) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(target.GetPixel(2, 2) & 0xFFFFFF, 0x000202u);
}

// Border masks and sections aimed across every edge of the bitmap stay inside it (the
// sanitizer build checks the writes).
TEST(PaintSection, NothingIsWrittenOutsideTheBitmap) {
    // The loop calls AddMask again on each pass, so Masks grows while plain and masked always hold
    // the newest indices.
    SkinTables t = TextureAndGradient(30, 60);
    for (int drawMode : {4, 5}) {
        int plain = AddMask(t, Rect{0, 0, 5, 3}, 1, 0, drawMode, 2);
        int masked = AddMask(t, Rect{0, 0, 5, 6}, 1, 1, drawMode, 2);
        const Rect rects[] = {
            {-4, 1, 3, 4}, {1, -4, 4, 3}, {3, 1, 12, 4}, {1, 3, 4, 12}, {-9, -9, 20, 20}};
        for (const Rect& r : rects) {
            Bitmap32 target(5, 5, Guard);
            Bitmap32 parent(6, 6, 0xFF0000AA);
            BackgroundInfo back{&parent, 3, 3, skin::KeyColor, true};
            skin::PaintBorderMask(target, r, 1, t, plain, back);
            skin::PaintBorderMask(target, r, 1, t, masked, back);
            skin::PaintSectionBackground(t, 0, back, skin::KeyColor, -1, 0, target, Point{2, 2}, r,
                                         0);
            skin::DrawStateImage(target, r.TopLeft(), 0, back, t, masked, 1);
            skin::DrawStateImage(target, r.TopLeft(), 0, back, t, plain, 0);
            EXPECT_EQ(target.Width(), 5);
        }
    }
}

// PaintSection draws nothing when the rect runs past the bitmap: right edge 5 on a width of 4
// leaves (1, 1) at Guard, while a rect that fits paints it black.
TEST(PaintSection, PaintSectionNeedsTheRectInsideTheBitmap) {
    SkinTables t = OneSectionSkin();
    t.Sections[0].Props[0].Color = 0x000000;
    Bitmap32 target(4, 4, Guard);
    skin::PaintSection(t, 0, BackgroundInfo{}, -1, -1, target, Point{}, Rect{1, 1, 5, 3}, 0);
    EXPECT_EQ(target.GetPixel(1, 1), Guard);
    skin::PaintSection(t, 0, BackgroundInfo{}, -1, -1, target, Point{}, Rect{1, 1, 4, 3}, 0);
    EXPECT_EQ(target.GetPixel(1, 1), 0xFF000000u);
    EXPECT_EQ(target.GetPixel(0, 0), Guard);
}

}  // namespace
