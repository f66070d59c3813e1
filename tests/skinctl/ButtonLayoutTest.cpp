/*
 * Checks CalcButtonLayout against a table of cases, each a full ButtonLayoutInput with the
 * expected glyph corner and caption rectangle; a margin or spacing of -1 asks the layout to work
 * that value out. The numbers follow from the sizes: in "left, centred" glyph, spacing and text
 * take 16 + 4 + 40 = 60 of 100, so the glyph starts at 20 and the text at 40, and the text top on
 * a height of 30 is max(17 / 2, 18 / 2) = 9.
 */
#include <gtest/gtest.h>

#include "skinctl/ButtonLayout.h"

namespace {

using framework::TAlignment;
using framework::TButtonLayout;
using platform::Point;
using platform::Rect;
using skinctl::ButtonLayoutInput;
using skinctl::CalcButtonLayout;

// Glyph is the expected top-left of the glyph; Text is the expected caption rectangle as left,
// top, right, bottom.
struct Case {
    const char* Name;
    ButtonLayoutInput In;
    Point Glyph;
    Rect Text;
};

// rtl defaults to false so only the mirrored case has to name it.
ButtonLayoutInput Input(platform::Size client, platform::Size glyph, platform::Size text,
                        int margin, int spacing, TAlignment alignment, TButtonLayout layout,
                        bool rtl = false) {
    return ButtonLayoutInput{client, glyph, text, margin, spacing, alignment, layout, rtl};
}

// Short names keep each table row readable.
constexpr auto L = TAlignment::taLeftJustify;
constexpr auto R = TAlignment::taRightJustify;
constexpr auto C = TAlignment::taCenter;
constexpr auto GL = TButtonLayout::blGlyphLeft;
constexpr auto GR = TButtonLayout::blGlyphRight;
constexpr auto GT = TButtonLayout::blGlyphTop;
constexpr auto GB = TButtonLayout::blGlyphBottom;

// In the even preset 25 - 8 = 17 gives max(8, 9) = 9, one pixel right of plain halving; in "margin
// and spacing found" 100 - 56 = 44 free pixels end up as 15 on each side and 14 between glyph and
// text.
TEST(ButtonLayout, PlacesGlyphAndCaptionByTheRoundingTowardZero) {
    const Case cases[] = {
        // A preset: "7" alone on 25 x 25 lands at max((25 - tw) / 2, (25 - tw + 1) / 2).
        {"preset, odd width", Input({25, 25}, {}, {7, 13}, -1, 4, C, GL), {9, 13}, {9, 6, 16, 19}},
        {"preset, even width", Input({25, 25}, {}, {8, 13}, -1, 4, C, GL), {9, 13}, {9, 6, 17, 19}},
        // The mute button: a 21 x 21 loudspeaker alone on 53 x 25.
        {"glyph alone", Input({53, 25}, {21, 21}, {}, -1, 4, C, GL), {16, 2}, {37, 13, 37, 13}},
        {"left, left-justified",
         Input({100, 30}, {16, 16}, {40, 13}, -1, 4, L, GL),
         {2, 7},
         {22, 9, 62, 22}},
        {"left, right-justified",
         Input({100, 30}, {16, 16}, {40, 13}, -1, 4, R, GL),
         {38, 7},
         {58, 9, 98, 22}},
        {"left, centred",
         Input({100, 30}, {16, 16}, {40, 13}, -1, 4, C, GL),
         {20, 7},
         {40, 9, 80, 22}},
        {"right, centred",
         Input({100, 30}, {16, 16}, {40, 13}, -1, 4, C, GR),
         {64, 7},
         {20, 9, 60, 22}},
        {"right, left-justified",
         Input({100, 30}, {16, 16}, {40, 13}, -1, 4, L, GR),
         {46, 7},
         {2, 9, 42, 22}},
        {"right, right-justified",
         Input({100, 30}, {16, 16}, {40, 13}, -1, 4, R, GR),
         {82, 7},
         {38, 9, 78, 22}},
        // Both -1: margin and spacing share the free space in thirds.
        {"margin and spacing found",
         Input({100, 30}, {16, 16}, {40, 13}, -1, -1, C, GL),
         {15, 7},
         {45, 9, 85, 22}},
        // A given margin with spacing -1: the spacing takes half of what is left.
        {"spacing found",
         Input({100, 30}, {16, 16}, {40, 13}, 5, -1, L, GL),
         {5, 7},
         {40, 9, 80, 22}},
        // Left-justified text beside a left glyph is cut at the right margin.
        {"long text cut",
         Input({100, 30}, {16, 16}, {90, 13}, 3, 4, L, GL),
         {3, 7},
         {23, 9, 97, 22}},
        {"glyph on top",
         Input({40, 60}, {16, 16}, {30, 13}, -1, 4, C, GT),
         {12, 13},
         {5, 33, 35, 46}},
        {"glyph below",
         Input({40, 60}, {16, 16}, {30, 13}, -1, 4, C, GB),
         {12, 31},
         {5, 14, 35, 27}},
        // Right-to-left reading puts a left glyph on the right.
        {"mirrored",
         Input({100, 30}, {16, 16}, {40, 13}, -1, 4, C, GL, true),
         {64, 7},
         {20, 9, 60, 22}},
    };
    // Every case runs even after a failure, and SCOPED_TRACE adds the case's name to any failure
    // reported inside the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const skinctl::ButtonLayoutResult r = CalcButtonLayout(c.In);
        // Both the point and the whole rectangle must match exactly, so a rounding that is one
        // pixel off in either fails the case.
        EXPECT_EQ(r.Glyph, c.Glyph);
        EXPECT_EQ(r.Text, c.Text);
    }
}

}  // namespace
