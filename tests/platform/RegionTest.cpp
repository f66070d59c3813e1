/*
 * These tests check the rectangle region against a plain pixel grid. Each sequence applies union,
 * subtract and intersect steps to both the region and the grid. After every step, the region's
 * rectangles must cover each grid pixel exactly as often as the model marks it, which is zero or
 * one times. Contains, IsEmpty and SameArea against a pixel-by-pixel rebuild are checked at the
 * same point. Separate tests cover SameArea across different splits, Bounds, Intersects and
 * Contains at shared edges, Offset, and Clear.
 */
#include "platform/Region.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace platform;

namespace {

// The plain pixel-set model the region is checked against: a grid over [-4, 16) squared.
constexpr int kLo = -4;
// Twenty columns starting at -4 give x and y coordinates from -4 to 15. Array index 0 stands for
// coordinate kLo.
constexpr int kSpan = 20;
using Grid = std::array<std::array<int, kSpan>, kSpan>;

// The model uses the same Contains rule the region's rectangles use, so both agree on which edge
// pixels a rectangle holds.
bool InGrid(const Rect& r, int x, int y) { return r.Contains({x, y}); }

// How many of the region's rectangles cover each pixel; more than one means they overlap.
Grid Coverage(const Region& region) {
    // Coverage counts rather than flags, so a pixel under two overlapping rectangles reads 2 and
    // fails the comparison with the model's 1.
    Grid g{};
    for (const Rect& r : region.Rects())
        for (int y = 0; y < kSpan; ++y)
            for (int x = 0; x < kSpan; ++x)
                if (InGrid(r, x + kLo, y + kLo)) ++g[y][x];
    return g;
}

// The same pixel set built one pixel at a time, so SameArea compares different splits.
Region PixelByPixel(const Grid& g) {
    // A union of 1x1 rectangles gives a differently split region with the same pixels.
    Region r;
    for (int y = 0; y < kSpan; ++y)
        for (int x = 0; x < kSpan; ++x)
            if (g[y][x]) r.Union(Rect::FromSize(x + kLo, y + kLo, 1, 1));
    return r;
}

enum class Op { Union, Subtract, Intersect, UnionRegion, SubtractRegion, IntersectRegion };

struct Step {
    Op Kind;
    Rect R;
};

// Apply performs one step on the region and the same set operation on the grid model.
void Apply(Region& region, Grid& model, const Step& s) {
    // The region-to-region forms get the rectangle as a two-piece region to exercise the loops.
    Region other(Rect{s.R.Left, s.R.Top, s.R.Right, (s.R.Top + s.R.Bottom) / 2});
    other.Union(Rect{s.R.Left, (s.R.Top + s.R.Bottom) / 2, s.R.Right, s.R.Bottom});
    switch (s.Kind) {
        case Op::Union: region.Union(s.R); break;
        case Op::Subtract: region.Subtract(s.R); break;
        case Op::Intersect: region.Intersect(s.R); break;
        case Op::UnionRegion: region.Union(other); break;
        case Op::SubtractRegion: region.Subtract(other); break;
        case Op::IntersectRegion: region.Intersect(other); break;
    }
    // In the model, union sets a cell inside the rectangle, subtract clears it, and intersect
    // keeps it only inside. The result is always 0 or 1.
    for (int y = 0; y < kSpan; ++y)
        for (int x = 0; x < kSpan; ++x) {
            bool in = InGrid(s.R, x + kLo, y + kLo);
            int& cell = model[y][x];
            switch (s.Kind) {
                case Op::Union:
                case Op::UnionRegion: cell = cell || in; break;
                case Op::Subtract:
                case Op::SubtractRegion: cell = cell && !in; break;
                case Op::Intersect:
                case Op::IntersectRegion: cell = cell && in; break;
            }
        }
}

}  // namespace

TEST(Region, OperationsMatchThePixelSetAndStayDisjoint) {
    // The sequences cover overlapping unions, holes and a cut across them, an intersect spanning a
    // gap, the region forms over the whole grid, removing everything and then adding an empty
    // rectangle, a cross cut into four pieces, and rectangles that share only an edge.
    const std::vector<std::vector<Step>> sequences = {
        {{Op::Union, {0, 0, 4, 4}}, {Op::Union, {2, 2, 6, 6}}, {Op::Union, {1, 1, 3, 3}}},
        {{Op::Union, {0, 0, 10, 10}},
         {Op::Subtract, {3, 3, 6, 6}},
         {Op::Subtract, {-2, 4, 12, 5}},
         {Op::Union, {4, 0, 5, 12}}},
        {{Op::Union, {0, 0, 8, 3}}, {Op::Union, {0, 5, 8, 8}}, {Op::Intersect, {2, 1, 6, 7}}},
        {{Op::Union, {-4, -4, 16, 16}},
         {Op::SubtractRegion, {0, 0, 5, 6}},
         {Op::UnionRegion, {2, 3, 9, 9}},
         {Op::IntersectRegion, {1, 1, 8, 8}}},
        {{Op::Union, {0, 0, 6, 6}}, {Op::Subtract, {0, 0, 6, 6}}, {Op::Union, {5, 5, 5, 9}}},
        {{Op::Union, {3, 3, 7, 7}},
         {Op::Subtract, {4, -1, 5, 20}},
         {Op::Subtract, {-1, 4, 20, 5}},
         {Op::Union, {2, 2, 8, 3}},
         {Op::IntersectRegion, {3, 2, 20, 20}}},
        {{Op::Union, {0, 0, 4, 4}}, {Op::Intersect, {4, 0, 8, 4}}},  // touching only: empty
    };
    for (std::size_t n = 0; n < sequences.size(); ++n) {
        Region region;
        Grid model{};
        for (std::size_t k = 0; k < sequences[n].size(); ++k) {
            SCOPED_TRACE(::testing::Message() << "sequence " << n << " step " << k);
            Apply(region, model, sequences[n][k]);
            Grid cover = Coverage(region);
            for (int y = 0; y < kSpan; ++y)
                for (int x = 0; x < kSpan; ++x) {
                    // ASSERT stops the test at the first wrong pixel instead of reporting every
                    // later one.
                    ASSERT_EQ(cover[y][x], model[y][x]) << "pixel " << x + kLo << "," << y + kLo;
                    ASSERT_EQ(region.Contains({x + kLo, y + kLo}), model[y][x] != 0);
                }
            // Empty rectangles must never be kept as pieces of the region.
            for (const Rect& r : region.Rects()) EXPECT_FALSE(r.IsEmpty());
            EXPECT_TRUE(region.SameArea(PixelByPixel(model)));
            // An empty model must match an empty region, including after steps that removed every
            // pixel.
            EXPECT_EQ(region.IsEmpty(), PixelByPixel(model).IsEmpty());
        }
    }
}

TEST(Region, SameAreaIgnoresTheSplitButNotThePixels) {
    Region a(Rect{0, 0, 4, 2});
    Region b(Rect{0, 0, 2, 2});
    b.Union(Rect{2, 0, 4, 2});
    EXPECT_TRUE(a.SameArea(b));
    b.Union(Rect{4, 0, 5, 1});
    // b gains a 1x1 pixel past a's right edge, so SameArea fails in both directions.
    EXPECT_FALSE(a.SameArea(b));
    EXPECT_FALSE(b.SameArea(a));
    // Rect{3,3,3,8} has zero width, so the region built from it is empty.
    EXPECT_TRUE(Region().SameArea(Region(Rect{3, 3, 3, 8})));  // an empty rect adds nothing
}

TEST(Region, BoundsIntersectsAndOffset) {
    Region r(Rect{0, 0, 2, 2});
    r.Union(Rect{5, 6, 7, 9});
    // Bounds is the smallest rectangle holding both pieces, {0,0,2,2} and {5,6,7,9}.
    EXPECT_EQ(r.Bounds(), (Rect{0, 0, 7, 9}));
    EXPECT_TRUE(r.Intersects({1, 1, 3, 3}));
    // This rectangle fills the gap between the pieces. Its right edge 5 and bottom edge 6 only
    // touch the second piece's left and top edges, so nothing overlaps.
    EXPECT_FALSE(r.Intersects({2, 2, 5, 6}));  // inside the bounds, between the pieces
    EXPECT_FALSE(r.Intersects({2, 0, 4, 2}));  // touching the right edge only
    EXPECT_FALSE(r.Contains({2, 0}));
    EXPECT_TRUE(r.Contains({6, 8}));

    // Offsetting by (-3, 4) moves {0,0,2,2} to {-3,4,-1,6} and {5,6,7,9} to {2,10,4,13}.
    r.Offset(-3, 4);
    Region expected(Rect{-3, 4, -1, 6});
    expected.Union(Rect{2, 10, 4, 13});
    EXPECT_TRUE(r.SameArea(expected));
    EXPECT_EQ(r.Bounds(), (Rect{-3, 4, 4, 13}));
    // An empty region reports a default Rect as its bounds.
    EXPECT_EQ(Region().Bounds(), Rect{});
    r.Clear();
    EXPECT_TRUE(r.IsEmpty());
}
