#include <gtest/gtest.h>

#include "skinctl/GlyphPainter.h"

namespace {

using platform::Bitmap32;
using platform::Pixel;
using platform::Point;
using platform::Rect;
using skinctl::GlyphLook;
using skinctl::GlyphState;

constexpr Pixel Back = 0xFF204060;
constexpr Pixel White = 0xFFFFFFFF;
constexpr Pixel Red = 0xFFFF0000;

TEST(GlyphPainter, LookFollowsStateBlendGrayedAndTheDisabledKinds) {
    struct Case {
        const char* Name;
        GlyphState State;
        GlyphLook Look;
    };
    const Case cases[] = {
        {"plain normal", {false, true, true, 0, false, skinctl::dgBlended}, {false, 0, false}},
        {"blend in the normal state",
         {false, true, true, 40, false, skinctl::dgBlended},
         {false, 40, false}},
        {"blend clamped", {true, true, true, 250, false, skinctl::dgBlended}, {true, 100, false}},
        {"grayed in the normal state",
         {false, true, true, 0, true, skinctl::dgBlended},
         {false, 0, true}},
        {"hot ignores blend and grayed",
         {true, true, false, 40, true, skinctl::dgBlended},
         {true, 0, false}},
        {"disabled, blended", {true, false, true, 40, true, skinctl::dgBlended}, {true, 50, false}},
        {"disabled, grayed", {false, false, true, 0, false, skinctl::dgGrayed}, {false, 0, true}},
        {"disabled, both",
         {false, false, true, 0, false, skinctl::dgGrayed | skinctl::dgBlended},
         {false, 50, true}},
        {"disabled, neither", {false, false, true, 0, false, 0}, {false, 0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const GlyphLook look = skinctl::ChooseGlyphLook(c.State);
        EXPECT_EQ(look.PerPixelAlpha, c.Look.PerPixelAlpha);
        EXPECT_EQ(look.Transparency, c.Look.Transparency);
        EXPECT_EQ(look.Grey, c.Look.Grey);
    }
}

TEST(GlyphPainter, FrameOfAStripFollowsTheState) {
    struct Case {
        int Frames, State;
        bool Down, Enabled, FourBit;
        int Frame;
    };
    const Case cases[] = {
        {1, 2, false, true, false, 0}, {4, 0, false, true, false, 0},
        {4, 1, false, true, false, 1}, {4, 1, false, true, true, 0},
        {4, 2, false, true, false, 2}, {4, 2, true, true, false, 3},
        {3, 2, true, true, false, 1},  {2, 2, false, true, false, 1},
        {2, 2, false, true, true, 0},  {4, 3, false, true, false, 3},
        {2, 3, false, true, false, 0}, {4, 2, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.Frames << " frames, state " << c.State << " down " << c.Down
                     << " enabled " << c.Enabled << " 4-bit " << c.FourBit);
        EXPECT_EQ(skinctl::GlyphFrame(c.Frames, c.State, c.Down, c.Enabled, c.FourBit), c.Frame);
    }
}

// A 24-bit logo keyed on its bottom-left pixel: a white corner makes every white pixel
// transparent; the rest is copied as it is, or mixed when the look asks for it.
TEST(GlyphPainter, KeyedGlyphSkipsEveryPixelOfTheKeyAndMixesTheRest) {
    Bitmap32 glyph(3, 2, Red);
    glyph.SetPixel(0, 1, White);  // the key
    glyph.SetPixel(2, 0, White);
    Bitmap32 target(5, 4, Back);
    skinctl::DrawGlyph(target, Point{1, 1}, glyph, glyph.Bounds(), GlyphLook{},
                       glyph.GetPixel(0, 1));
    EXPECT_EQ(target.GetPixel(1, 1), Red);
    EXPECT_EQ(target.GetPixel(3, 1), Back);  // white, so transparent
    EXPECT_EQ(target.GetPixel(1, 2), Back);  // the key pixel itself
    EXPECT_EQ(target.GetPixel(3, 2), Red);
    EXPECT_EQ(target.GetPixel(0, 0), Back);

    // Half transparent: each channel halfway, rounded.
    Bitmap32 mixed(5, 4, Back);
    skinctl::DrawGlyph(mixed, Point{1, 1}, glyph, glyph.Bounds(), GlyphLook{false, 50, false},
                       White);
    EXPECT_EQ(mixed.GetPixel(1, 1), 0xFF8F2030u);  // 0x20 + (0xFF - 0x20) / 2 rounded, ...
    // Grey: the luminance of red.
    Bitmap32 grey(5, 4, Back);
    skinctl::DrawGlyph(grey, Point{1, 1}, glyph, glyph.Bounds(), GlyphLook{false, 0, true}, White);
    EXPECT_EQ(grey.GetPixel(1, 1), skinctl::GreyPixel(Red));
    EXPECT_EQ(skinctl::GreyPixel(Red), 0xFF4D4D4Du);
}

TEST(GlyphPainter, AlphaGlyphBlendsByItsAlphaAndClipsAtTheEdges) {
    Bitmap32 glyph(2, 1);
    glyph.SetPixel(0, 0, 0xFFFF0000u);  // opaque red
    glyph.SetPixel(1, 0, 0x80FF0000u);  // half red
    Bitmap32 target(2, 1, 0xFF000000u);
    skinctl::DrawGlyph(target, Point{0, 0}, glyph, glyph.Bounds(), GlyphLook{true, 0, false}, 0);
    EXPECT_EQ(target.GetPixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(target.GetPixel(1, 0), 0xFF800000u);
    // 50 % more transparent on top of its own alpha.
    target = Bitmap32(2, 1, 0xFF000000u);
    skinctl::DrawGlyph(target, Point{0, 0}, glyph, glyph.Bounds(), GlyphLook{true, 50, false}, 0);
    EXPECT_EQ(target.GetPixel(0, 0), 0xFF7F0000u);
    EXPECT_EQ(target.GetPixel(1, 0), 0xFF3F0000u);
    // Partly outside the target: the rest is drawn, nothing is written outside.
    target = Bitmap32(2, 1, 0xFF000000u);
    skinctl::DrawGlyph(target, Point{-1, 0}, glyph, glyph.Bounds(), GlyphLook{true, 0, false}, 0);
    EXPECT_EQ(target.GetPixel(0, 0), 0xFF800000u);
    EXPECT_EQ(target.GetPixel(1, 0), 0xFF000000u);
}

// A picture made for a 2x screen (a logo fetched at the window's density) lands on a 2x face
// pixel for pixel, its detail kept, at the logical place; on a 1x face it is taken down.
TEST(GlyphPainter, APictureOfTheFacesScaleLandsPixelForPixel) {
    Bitmap32 logo(4, 4, 0xFF0000FFu);
    logo.SetPixel(1, 2, 0xFFFF0000u);
    logo.SetScale(2.0);
    Bitmap32 face = Bitmap32::ForLogicalSize(4, 4, 2.0, Back);
    skinctl::DrawGlyph(face, Point{1, 1}, logo, logo.LogicalBounds(), GlyphLook{true, 0, false}, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
            ASSERT_EQ(face.GetPixel(x, y), inside ? logo.GetPixel(x - 2, y - 2) : Back)
                << x << "," << y;
        }
    Bitmap32 plain(4, 4, Back);
    skinctl::DrawGlyph(plain, Point{1, 1}, logo, logo.LogicalBounds(), GlyphLook{true, 0, false},
                       0);
    EXPECT_EQ(plain.GetPixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(plain.GetPixel(2, 2), 0xFF0000FFu);
    EXPECT_EQ(plain.GetPixel(3, 3), Back);
}

}  // namespace
