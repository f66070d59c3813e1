// Logos made to fit a square: the box filter's averages, the aspect ratio kept and centred, the
// alpha weighting that keeps transparent edges from darkening colours, and bitmap logos' key
// colour turned into alpha.

#include <gtest/gtest.h>

#include <vector>

#include "app/stations/LogoScaler.h"

namespace {

using platform::Bitmap32;
using platform::Pixel;

constexpr Pixel Red = 0xFFFF0000u;
constexpr Pixel Blue = 0xFF0000FFu;
constexpr Pixel White = 0xFFFFFFFFu;
constexpr Pixel Clear = 0;

Bitmap32 Picture(int width, int height, const std::vector<Pixel>& pixels) {
    Bitmap32 picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.SetPixel(x, y, pixels[std::size_t(y * width + x)]);
    return picture;
}

struct Probe {
    int X, Y;
    Pixel Expected;
};

struct FitCase {
    const char* Name;
    Bitmap32 Source;
    int Side;
    std::vector<Probe> Probes;
};

TEST(LogoScaler, FitsTheSquareAsTheTableSays) {
    const Bitmap32 halves = Picture(4, 4,
                                    {Red, Red, Blue, Blue, Red, Red, Blue, Blue,  //
                                     Red, Red, Blue, Blue, Red, Red, Blue, Blue});
    const std::vector<FitCase> cases = {
        {"shrunk by two: each pixel the average of its four",
         halves,
         2,
         {{0, 0, Red}, {1, 0, Blue}, {0, 1, Red}, {1, 1, Blue}}},
        // Three pixels into two: each new one covers one and a half of the old.
        {"shrunk by a fraction: shares by coverage",
         Picture(3, 1, {0xFF000000u, White, 0xFF000000u}),
         2,
         // 255 * 0.5 / 1.5 = 85, in the top row of the square (the picture is one row).
         {{0, 0, 0xFF555555u}, {1, 0, 0xFF555555u}, {0, 1, Clear}}},
        {"enlarged: each old pixel a block of its own colour",
         halves,
         8,
         {{0, 0, Red}, {3, 7, Red}, {4, 0, Blue}, {7, 7, Blue}}},
        {"wide: full width, centred between transparent bands",
         Bitmap32(40, 20, White),
         10,
         {{5, 1, Clear}, {5, 2, White}, {0, 4, White}, {9, 6, White}, {5, 7, Clear}}},
        {"tall: full height, centred between transparent bands",
         Bitmap32(20, 40, White),
         10,
         {{1, 5, Clear}, {2, 5, White}, {6, 9, White}, {7, 5, Clear}}},
        {"a line far wider than high stays a line of a pixel",
         Bitmap32(1000, 1, Blue),
         21,
         {{0, 10, Blue}, {20, 10, Blue}, {10, 9, Clear}, {10, 11, Clear}}},
        // A naive average would give half-transparent dark red (0x807F0000): the transparent
        // pixel's black would bleed in.
        {"alpha: a transparent neighbour thins a colour, never darkens it",
         Picture(2, 1, {Clear, Red}),
         1,
         {{0, 0, 0x80FF0000u}}},
        {"opaque colours mix by their shares",
         Picture(2, 1, {Red, Blue}),
         1,
         {{0, 0, 0xFF800080u}}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const Bitmap32 fitted = app::FitLogo(c.Source, c.Side);
        ASSERT_EQ(fitted.Width(), c.Side);
        ASSERT_EQ(fitted.Height(), c.Side);
        for (const Probe& p : c.Probes)
            EXPECT_EQ(fitted.GetPixel(p.X, p.Y), p.Expected) << "at " << p.X << "," << p.Y;
    }
}

TEST(LogoScaler, NothingToFitGivesNothing) {
    EXPECT_TRUE(app::FitLogo(Bitmap32(), 21).Empty());
    EXPECT_TRUE(app::FitLogo(Bitmap32(4, 4, Red), 0).Empty());
    EXPECT_TRUE(app::KeyedToAlpha(Bitmap32()).Empty());
}

TEST(LogoScaler, ABitmapsKeyColourBecomesTransparent) {
    // The bottom-left pixel names the key, whatever its alpha byte says.
    const Bitmap32 keyed = Picture(2, 2, {0x00FF00FFu, Red, 0x00FF00FFu, 0x00FF00FFu});
    const Bitmap32 out = app::KeyedToAlpha(keyed);
    EXPECT_EQ(out.GetPixel(0, 0), Clear);
    EXPECT_EQ(out.GetPixel(1, 0), Red);
    EXPECT_EQ(out.GetPixel(0, 1), Clear);
}

}  // namespace
