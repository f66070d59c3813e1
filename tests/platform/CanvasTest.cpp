/*
 * Tests for the Canvas drawing layer over Bitmap32: clipping, saved state, fills, lines, shapes,
 * gradients, block transfers and PNG saving. Most tests draw into a small bitmap filled with kBack
 * and compare the result with expected pixels, often as text pictures built by Picture and Rows so
 * that a failure shows the whole image. The clip test draws every operation twice, once clipped to
 * the whole bitmap and once to a smaller region, and requires the two to match inside that region
 * and nowhere else. The PNG test writes a bitmap with SavePng and reads it back through libpng's
 * simplified API.
 */
#include "platform/Canvas.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace platform;

namespace {

// The background of nearly every test bitmap; Picture always shows it as '.', and the clip test
// expects it wherever the clip kept drawing out.
constexpr Pixel kBack = 0xFF000000;  // opaque black background
// Drawing calls take ColorRef values, while the bitmap holds Pixel values as 0xAARRGGBB; the tests
// expect kRed to land as kRedPx and kBlue as kBluePx, both fully opaque.
constexpr ColorRef kRed = RGB(255, 0, 0);
constexpr ColorRef kBlue = RGB(0, 0, 255);
constexpr Pixel kRedPx = 0xFFFF0000;
constexpr Pixel kBluePx = 0xFF0000FF;

// Renders a bitmap as rows of characters: '.' for the background, letters from the legend,
// '?' for anything else. Pictures make the expected pixels readable in the test itself.
std::string Picture(const Bitmap32& b, const std::map<Pixel, char>& legend) {
    // One text row per bitmap row, each ending in '\n', so the result compares directly with Rows.
    std::string s;
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            Pixel p = b.GetPixel(x, y);
            auto it = legend.find(p);
            // kBack is checked before the legend, so a legend entry for the background colour is
            // never used.
            s += p == kBack ? '.' : it != legend.end() ? it->second : '?';
        }
        s += '\n';
    }
    return s;
}

// Joins the rows, each followed by '\n': Rows({"ab", "c"}) gives "ab\nc\n", the same shape Picture
// produces.
std::string Rows(std::initializer_list<const char*> rows) {
    std::string s;
    for (const char* r : rows) (s += r) += '\n';
    return s;
}

const std::map<Pixel, char> kRB{{kRedPx, 'R'}, {kBluePx, 'B'}};

// A source picture whose every pixel is different, alpha included.
Bitmap32 Pattern(int w, int h) {
    // Starts from a default-constructed Bitmap32 and then sets every pixel, so what Bitmap32 fills
    // in first does not matter.
    Bitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y,
                       (Pixel(0x40 + x * 16 + y) << 24) | (Pixel(x * 20) << 16) |
                           (Pixel(y * 30) << 8) | Pixel(x + y));
    return b;
}

// Returns a set, so line tests compare pixels without depending on the order in which they were
// drawn.
std::set<std::pair<int, int>> PixelsOf(const Bitmap32& b, Pixel p) {
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.GetPixel(x, y) == p) s.insert({x, y});
    return s;
}

}  // namespace

// --- clipping: every operation against the same drawing without a clip ------------------------

struct ClipCase {
    const char* Name;
    // The canvas origin: a logical point p lands at bitmap point p + Origin, so the same drawing
    // shifts along with it.
    Point Origin;
    // Several rectangles are joined into one Region; "two pieces" tests a clip that is not a
    // single rectangle.
    std::vector<Rect> Clip;  // bitmap coordinates; may reach past the bitmap
};

struct DrawOp {
    const char* Name;
    // Each operation gets the canvas and the Pattern source, so blits and plain drawing share one
    // loop.
    std::function<void(Canvas&, const Bitmap32&)> Draw;
};

TEST(CanvasClip, NothingOutsideTheClipAndTheSameInside) {
    const ClipCase cases[] = {
        {"whole bitmap, origin 0", {0, 0}, {{0, 0, 8, 6}}},
        {"left edge", {0, 0}, {{-5, -5, 1, 20}}},
        {"right edge", {2, 1}, {{7, -5, 30, 20}}},
        {"top edge", {0, 0}, {{-5, -5, 20, 1}}},
        {"bottom edge", {-1, 2}, {{-5, 5, 20, 30}}},
        {"negative origin", {-3, -2}, {{1, 1, 6, 5}}},
        {"two pieces", {-3, 2}, {{0, 0, 3, 2}, {5, 3, 8, 6}}},
        {"beyond the bitmap", {0, 0}, {{8, 0, 12, 6}}},
    };
    // The source is larger than the 8x6 target, so blits have data for every target pixel.
    const Bitmap32 source = Pattern(10, 8);
    const DrawOp ops[] = {
        {"FillRect",
         [](Canvas& c, const Bitmap32&) {
             // Rectangles reaching far past the bitmap also test clipping at the bitmap's own
             // edges, not only at the clip.
             c.FillRect({-9, -9, 20, 20}, kRed);
         }},
        {"FillRectPixel",
         [](Canvas& c, const Bitmap32&) {
             // FillRectPixel takes a raw Pixel, alpha included, rather than a ColorRef.
             c.FillRectPixel({-1, 2, 5, 40}, 0x12345678);
         }},
        {"FrameRect",
         [](Canvas& c, const Bitmap32&) {
             c.FrameRect({-1, 0, 7, 6}, kRed);
         }},
        {"InvertRect",
         [](Canvas& c, const Bitmap32&) {
             c.InvertRect({-4, -4, 12, 12});
         }},
        {"DrawFocusRect",
         [](Canvas& c, const Bitmap32&) {
             c.DrawFocusRect({-1, 0, 9, 6});
         }},
        {"Draw3DFrame",
         [](Canvas& c, const Bitmap32&) {
             c.Draw3DFrame({0, -1, 8, 7}, kRed, kBlue);
         }},
        {"Line", [](Canvas& c, const Bitmap32&) { c.Line(-4, -3, 12, 9, kRed); }},
        {"wide Line", [](Canvas& c, const Bitmap32&) { c.Line(12, -2, -3, 7, kRed, 3); }},
        {"Ellipse",
         [](Canvas& c, const Bitmap32&) {
             c.Ellipse({-2, -2, 11, 9}, kRed, kBlue);
         }},
        {"Pie",
         [](Canvas& c, const Bitmap32&) {
             c.Pie({-2, -3, 10, 9}, {9, 0}, {0, 9}, kRed, kBlue);
         }},
        {"Polygon",
         [](Canvas& c, const Bitmap32&) {
             c.Polygon({{-3, -3}, {11, 1}, {2, 9}, {4, 3}}, kRed, kBlue);
         }},
        {"GradientFillTriangles",
         [](Canvas& c, const Bitmap32&) {
             c.GradientFillTriangles({{-4, -4, kRed}, {12, -1, kBlue}, {1, 10, RGB(0, 255, 0)}},
                                     {{0, 1, 2}});
         }},
        {"GradientFillRect",
         [](Canvas& c, const Bitmap32&) {
             c.GradientFillRect({-3, -3, 11, 9}, kRed, kBlue, false);
         }},
        {"BitBlt",
         [](Canvas& c, const Bitmap32& s) {
             c.BitBlt({-3, -2, 10, 9}, s, {-1, 0});
         }},
        {"BitBlt SrcInvert",
         [](Canvas& c, const Bitmap32& s) {
             c.BitBlt({-3, -2, 10, 9}, s, {0, 0}, RasterOp::SrcInvert);
         }},
        {"StretchBlt",
         [](Canvas& c, const Bitmap32& s) {
             // Left greater than right: a mirrored stretch, as CanvasBlt.StretchNearestAndMirrored
             // shows.
             c.StretchBlt({11, -3, -2, 9}, s, {0, 0, 10, 8});
         }},
        {"AlphaBlend",
         [](Canvas& c, const Bitmap32& s) {
             c.AlphaBlend({-2, -2, 12, 9}, s, {0, 0, 10, 8}, 200);
         }},
        {"TransparentBlt",
         [](Canvas& c, const Bitmap32& s) {
             // The key is one source pixel's exact value, so at least that pixel is skipped.
             c.TransparentBlt({-3, -3, 9, 8}, s, {0, 0}, s.GetPixel(1, 1));
         }},
    };
    for (const DrawOp& op : ops) {
        for (const ClipCase& cc : cases) {
            SCOPED_TRACE(std::string(op.Name) + " / " + cc.Name);
            Region clip;
            for (const Rect& r : cc.Clip) clip.Union(r);
            Bitmap32 reference(8, 6, kBack);
            Bitmap32 clipped(8, 6, kBack);
            // The reference is clipped only to the bitmap, so it shows everything the operation
            // draws that falls inside the bitmap.
            Canvas whole(reference, cc.Origin, Region(reference.Bounds()));
            Canvas limited(clipped, cc.Origin, clip);
            op.Draw(whole, source);
            op.Draw(limited, source);
            // Guards the comparison: an operation that drew nothing would match any clip.
            ASSERT_NE(reference, Bitmap32(8, 6, kBack)) << "the operation drew nothing";
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 8; ++x) {
                    // Contains is asked in bitmap coordinates, the same ones the clip rectangles
                    // use, whatever the origin.
                    Pixel expected = clip.Contains({x, y}) ? reference.GetPixel(x, y) : kBack;
                    ASSERT_EQ(clipped.GetPixel(x, y), expected) << "pixel " << x << "," << y;
                }
        }
    }
}

TEST(CanvasClip, ClipCallsWorkInLogicalCoordinates) {
    Bitmap32 b(8, 6, kBack);
    // The given clip is far larger than the bitmap; the canvas limits it to the bitmap.
    Canvas c(b, {2, 1}, Region(Rect{-10, -10, 100, 100}));
    // ClipBitmapArea is in bitmap coordinates and already cut to the bitmap's 8x6.
    EXPECT_EQ(c.ClipBitmapArea().Bounds(), (Rect{0, 0, 8, 6}));
    // ClipBox is logical: the bitmap {0,0,8,6} minus the origin {2,1} gives {-2,-1,6,5}.
    EXPECT_EQ(c.ClipBox(), (Rect{-2, -1, 6, 5}));
    c.IntersectClip({0, 0, 4, 10});
    // {0,0,4,10} meets {-2,-1,6,5} in {0,0,4,5}, which is bitmap columns 2 to 5, rows 1 to 5.
    EXPECT_EQ(c.ClipBox(), (Rect{0, 0, 4, 5}));
    c.ExcludeClip({1, 1, 3, 3});
    // Only the clip shows the fill: the logical hole {1,1,3,3} lands at bitmap {3,2,5,4}, the
    // empty middle of the picture.
    c.FillRect({-5, -5, 20, 20}, kRed);
    EXPECT_EQ(Picture(b, kRB),
              Rows({"........", "..RRRR..", "..R..R..", "..R..R..", "..RRRR..", "..RRRR.."}));
    c.IntersectClip({10, 10, 12, 12});
    // A clip left empty by a disjoint intersection reports the empty Rect{}.
    EXPECT_EQ(c.ClipBox(), Rect{});
}

TEST(CanvasState, SaveAndRestoreTheWholeState) {
    Bitmap32 b(8, 6, kBack);
    Canvas c(b);
    // Save returns the number of states saved so far, counting the new one.
    EXPECT_EQ(c.Save(), 1);
    c.SetOrigin({3, 3});
    c.IntersectClip({0, 0, 2, 2});
    c.SetTextColor(kRed);
    c.SetBkMode(BackgroundMode::Transparent);
    EXPECT_EQ(c.Save(), 2);
    c.OffsetOrigin(-1, -1);
    EXPECT_EQ(c.Origin(), (Point{2, 2}));
    c.Restore();
    EXPECT_EQ(c.Origin(), (Point{3, 3}));
    EXPECT_EQ(c.ClipBox(), (Rect{0, 0, 2, 2}));
    EXPECT_EQ(c.TextColor(), kRed);
    // After one Restore the count is back to 1, so the next Save numbers itself 2 again.
    EXPECT_EQ(c.Save(), 2);
    EXPECT_EQ(c.Save(), 3);
    // Restore(n) returns to the state saved by save n and drops it along with every later save.
    c.Restore(1);  // back past both later saves at once
    EXPECT_EQ(c.Origin(), (Point{0, 0}));
    EXPECT_EQ(c.ClipBox(), (Rect{0, 0, 8, 6}));
    // The state before any save: text colour 0 and an opaque background mode.
    EXPECT_EQ(c.TextColor(), ColorRef(0));
    EXPECT_EQ(c.BkMode(), BackgroundMode::Opaque);
    // With nothing saved, Restore throws std::out_of_range.
    EXPECT_THROW(c.Restore(), std::out_of_range);
    EXPECT_EQ(c.Save(), 1);
    EXPECT_THROW(c.Restore(2), std::out_of_range);
    EXPECT_THROW(c.Restore(0), std::out_of_range);
    // A negative number counts back from the latest save: with one state saved, -1 is accepted and
    // -2 throws.
    EXPECT_THROW(c.Restore(-2), std::out_of_range);
    EXPECT_NO_THROW(c.Restore(-1));
}

// --- fills and lines --------------------------------------------------------------------------

TEST(CanvasFill, RectanglesAndFrames) {
    Bitmap32 b(8, 6, kBack);
    Canvas c(b);
    c.FillRect({1, 1, 4, 3}, kRed);   // right and bottom edges excluded
    // Left greater than right: FillRect paints nothing here, unlike Ellipse, which accepts corners
    // in any order.
    c.FillRect({6, 1, 5, 3}, kBlue);  // inverted: nothing
    c.FrameRect({4, 2, 8, 6}, kBlue);
    // The test expects the window system colour to resolve to opaque white; a rectangle one row
    // high frames to a single full row.
    c.FrameRect({0, 5, 3, 6}, SystemColor(COLOR_WINDOW));  // one row high
    // ColorNone paints nothing, so row 0 stays background in the picture.
    c.FillRect({0, 0, 8, 1}, ColorNone);                   // no colour, no paint
    EXPECT_EQ(Picture(b, {{kRedPx, 'R'}, {kBluePx, 'B'}, {0xFFFFFFFF, 'W'}}),
              Rows({"........", ".RRR....", ".RRRBBBB", "....B..B", "....B..B", "WWW.BBBB"}));
    // FillRectPixel writes the pixel as given, alpha 0x11 included.
    c.FillRectPixel({0, 0, 1, 1}, 0x11223344);
    EXPECT_EQ(b.GetPixel(0, 0), 0x11223344u);
}

TEST(CanvasFill, ThreeDFrameAndFocusRect) {
    Bitmap32 b(8, 6, kBack);
    Canvas c(b);
    // The first colour takes the top and left edges, the second the bottom and right; the
    // top-right and bottom-left corners get the second.
    c.Draw3DFrame({0, 0, 5, 4}, kRed, kBlue);
    EXPECT_EQ(Picture(b, kRB),
              Rows({"RRRRB...", "R...B...", "R...B...", "BBBBB...", "........", "........"}));

    // A half-transparent white background shows that the focus rectangle flips only RGB:
    // 0x80FFFFFF becomes 0x80000000.
    Bitmap32 f(8, 6, 0x80FFFFFF);
    Canvas fc(f);
    // It marks every other pixel around the border of columns 1 to 6 and rows 1 to 4, those where
    // x + y is even.
    fc.DrawFocusRect({1, 1, 7, 5});
    EXPECT_EQ(Picture(f, {{0x80FFFFFF, 'w'}, {0x80000000, 'x'}}),
              Rows({"wwwwwwww", "wxwxwxww", "wwwwwwxw", "wxwwwwww", "wwxwxwxw", "wwwwwwww"}));
    fc.DrawFocusRect({1, 1, 7, 5});  // XOR: the second call takes it away again
    EXPECT_EQ(f, Bitmap32(8, 6, 0x80FFFFFF));
}

struct LineCase {
    // Width is the pen width; Expected lists every pixel the line must paint.
    int X1, Y1, X2, Y2, Width;
    std::vector<std::pair<int, int>> Expected;
};

TEST(CanvasLine, BresenhamWithoutTheLastPoint) {
    // The pair {0,0,4,1} and {4,1,0,0} shows a tie at the half-way column staying on the start's
    // row, so the pixels depend on the direction. A zero-length line paints nothing. The 3-wide
    // line covers a 3x3 block around each of the points 2 and 3, giving columns 1 to 4 and rows 1
    // to 3.
    const LineCase cases[] = {
        {1, 1, 5, 1, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {5, 1, 1, 1, 1, {{5, 1}, {4, 1}, {3, 1}, {2, 1}}},
        {2, 0, 2, 3, 1, {{2, 0}, {2, 1}, {2, 2}}},
        {0, 0, 3, 3, 1, {{0, 0}, {1, 1}, {2, 2}}},
        {3, 3, 0, 0, 1, {{3, 3}, {2, 2}, {1, 1}}},
        {0, 0, 4, 1, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},  // a tie stays on the start's row
        {4, 1, 0, 0, 1, {{4, 1}, {3, 1}, {2, 1}, {1, 0}}},
        {0, 5, 2, 0, 1, {{0, 5}, {0, 4}, {1, 3}, {1, 2}, {2, 1}}},
        {3, 3, 3, 3, 1, {}},
        {2,
         2,
         4,
         2,
         3,
         {{1, 1},
          {2, 1},
          {3, 1},
          {4, 1},
          {1, 2},
          {2, 2},
          {3, 2},
          {4, 2},
          {1, 3},
          {2, 3},
          {3, 3},
          {4, 3}}},
    };
    for (const LineCase& lc : cases) {
        SCOPED_TRACE(::testing::Message() << lc.X1 << "," << lc.Y1 << " -> " << lc.X2 << ","
                                          << lc.Y2 << " width " << lc.Width);
        Bitmap32 b(8, 6, kBack);
        Canvas c(b);
        c.Line(lc.X1, lc.Y1, lc.X2, lc.Y2, kRed, lc.Width);
        std::set<std::pair<int, int>> expected(lc.Expected.begin(), lc.Expected.end());
        EXPECT_EQ(PixelsOf(b, kRedPx), expected);
        // Every pixel is either red or background: the line touched nothing else.
        EXPECT_EQ(PixelsOf(b, kRedPx).size() + PixelsOf(b, kBack).size(), 48u);
    }
}

TEST(CanvasLine, LongLinesFarOutsideOnlyPaintWhatShows) {
    Bitmap32 b(8, 6, kBack);
    Canvas c(b);
    // A line ten million pixels out on both sides still paints exactly the 8 pixels of row 2.
    c.Line(-10000000, 2, 10000000, 2, kRed);
    EXPECT_EQ(PixelsOf(b, kRedPx).size(), 8u);
    // A coordinate of 1 << 30 is refused with std::invalid_argument rather than drawn.
    EXPECT_THROW(c.Line(0, 0, 1 << 30, 1, kRed), std::invalid_argument);
}

// --- shapes -----------------------------------------------------------------------------------

TEST(CanvasShape, EllipseOutlineAndFill) {
    Bitmap32 b(8, 6, kBack);
    Canvas c(b);
    c.Ellipse({0, 0, 8, 6}, kRed, kBlue);
    EXPECT_EQ(Picture(b, kRB),
              Rows({"..RRRR..", ".RBBBBR.", "RBBBBBBR", "RBBBBBBR", ".RBBBBR.", "..RRRR.."}));
    Bitmap32 noPen(8, 6, kBack);
    Canvas np(noPen);
    // Without a pen the fill covers the outline's pixels too, so its count equals outline plus
    // fill of the first ellipse.
    np.Ellipse({8, 6, 0, 0}, ColorNone, kBlue);  // corners in any order
    EXPECT_EQ(PixelsOf(noPen, kBluePx).size(),
              PixelsOf(b, kRedPx).size() + PixelsOf(b, kBluePx).size());
    Bitmap32 outline(8, 6, kBack);
    Canvas oc(outline);
    // The last argument false draws the outline alone: the same red pixels and no fill.
    oc.Ellipse({0, 0, 8, 6}, kRed, kBlue, false);
    EXPECT_EQ(PixelsOf(outline, kRedPx), PixelsOf(b, kRedPx));
    EXPECT_TRUE(PixelsOf(outline, kBluePx).empty());
}

TEST(CanvasShape, PieSweepsCounterClockwise) {
    Bitmap32 b(8, 8, kBack);
    Canvas c(b);
    // From the radial pointing right round to the one pointing up: the top-right quarter.
    c.Pie({0, 0, 8, 8}, {8, 4}, {4, 0}, kRed, kBlue);
    EXPECT_EQ(Picture(b, kRB), Rows({"....RR..", "....RBR.", "....RBBR", "....RRRR", "........",
                                     "........", "........", "........"}));
    // The other way round it is the remaining three quarters.
    Bitmap32 rest(8, 8, kBack);
    Canvas rc(rest);
    // With the radials swapped, the pie must equal a no-pen ellipse everywhere but that quarter,
    // where it stays background.
    rc.Pie({0, 0, 8, 8}, {4, 0}, {8, 4}, ColorNone, kBlue);
    Bitmap32 full(8, 8, kBack);
    Canvas fc(full);
    fc.Ellipse({0, 0, 8, 8}, ColorNone, kBlue);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool inQuarter = x >= 4 && y < 4;
            Pixel expected = inQuarter ? kBack : full.GetPixel(x, y);
            EXPECT_EQ(rest.GetPixel(x, y), expected) << x << "," << y;
        }
}

TEST(CanvasShape, PolygonEvenOddWithOutline) {
    Bitmap32 b(8, 6, kBack);
    Canvas c(b);
    // The outline includes the vertex columns and rows, 6 and 4, unlike FillRect, which leaves out
    // its right and bottom edges.
    c.Polygon({{0, 0}, {6, 0}, {6, 4}, {0, 4}}, kRed, kBlue);
    EXPECT_EQ(Picture(b, kRB),
              Rows({"RRRRRRR.", "RBBBBBR.", "RBBBBBR.", "RBBBBBR.", "RRRRRRR.", "........"}));
    // A self-crossing outline: the doubly wound middle stays empty under even-odd.
    Bitmap32 star(8, 6, kBack);
    Canvas sc(star);
    sc.Polygon({{0, 1}, {6, 1}, {6, 3}, {2, 3}, {2, 0}, {4, 0}, {4, 5}, {0, 5}}, ColorNone, kBlue);
    EXPECT_EQ(Picture(star, kRB),
              Rows({"..BB....", "BB..BB..", "BB..BB..", "BBBB....", "BBBB....", "........"}));
}

// --- gradients --------------------------------------------------------------------------------

TEST(CanvasGradient, TwoTrianglesOfARectangleCoverEachPixelOnce) {
    struct Split {
        int W, H;
        bool OtherDiagonal;
    };
    for (Split s : {Split{8, 6, false}, Split{8, 6, true}, Split{6, 6, false}, Split{6, 6, true},
                    Split{5, 3, false}}) {
        SCOPED_TRACE(::testing::Message() << s.W << "x" << s.H << " other " << s.OtherDiagonal);
        // The rectangle starts at x = 1, so column 0 must stay empty and the left edge is tested
        // too.
        std::vector<GradientVertex> v{
            {1, 0, kRed}, {1 + s.W, 0, kBlue}, {1 + s.W, s.H, kRed}, {1, s.H, kBlue}};
        std::vector<std::array<int, 3>> first{{0, 1, 2}}, second{{0, 2, 3}};
        if (s.OtherDiagonal) {
            first = {{1, 3, 0}};  // the winding does not matter
            second = {{1, 2, 3}};
        }
        // Both bitmaps start as 0; the gradient colours are opaque, so any painted pixel is
        // nonzero.
        Bitmap32 a(8, 6, 0), bb(8, 6, 0);
        Canvas ca(a), cb(bb);
        ca.GradientFillTriangles(v, first);
        cb.GradientFillTriangles(v, second);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                // Each pixel inside is painted by exactly one of the two triangles, including
                // those on the shared diagonal; none outside is painted.
                int covered = (a.GetPixel(x, y) != 0) + (bb.GetPixel(x, y) != 0);
                bool inside = x >= 1 && x < 1 + s.W && y < s.H;
                EXPECT_EQ(covered, inside ? 1 : 0) << x << "," << y;
            }
    }
}

TEST(CanvasGradient, TriangleColoursAreInterpolatedAtPixelCentres) {
    Bitmap32 b(8, 2, kBack);
    Canvas c(b);
    // Left edge black, right edge red: each pixel gets red = 255 * (x + 0.5) / 8, rounded.
    c.GradientFillTriangles({{0, 0, 0}, {8, 0, kRed}, {8, 2, kRed}, {0, 2, 0}},
                            {{0, 1, 2}, {0, 2, 3}});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x) {
            // 255 * (x + 0.5) / 8 rounded, in integers: for x = 0, (255 + 8) / 16 = 16; for x = 7,
            // (3825 + 8) / 16 = 239.
            unsigned red = (255 * (2 * x + 1) + 8) / 16;
            EXPECT_EQ(b.GetPixel(x, y), 0xFF000000u | (red << 16)) << x << "," << y;
        }
    // One colour on all corners gives exactly that colour, system colours resolved.
    Bitmap32 flat(4, 4, kBack);
    Canvas fc(flat);
    ColorRef face = SystemColor(COLOR_BTNFACE);
    fc.GradientFillTriangles({{0, 0, face}, {4, 0, face}, {0, 4, face}, {4, 4, face}},
                             {{0, 1, 3}, {0, 3, 2}});
    // The system colour is resolved through GetSysColor and ColorToPixel before it is painted.
    EXPECT_EQ(flat, Bitmap32(4, 4, ColorToPixel(GetSysColor(COLOR_BTNFACE))));
}

TEST(CanvasGradient, BadTriangleInputIsRefusedBeforePainting) {
    Bitmap32 b(4, 4, kBack);
    Canvas c(b);
    std::vector<GradientVertex> v{{0, 0, kRed}, {4, 0, kRed}, {0, 4, kRed}};
    // Index 3 with only three vertices throws std::out_of_range, even though the first triangle is
    // valid.
    EXPECT_THROW(c.GradientFillTriangles(v, {{0, 1, 2}, {0, 1, 3}}), std::out_of_range);
    EXPECT_THROW(c.GradientFillTriangles(v, {{0, -1, 2}}), std::out_of_range);
    v.push_back({1 << 30, 0, kRed});
    // A used vertex at 1 << 30 throws std::invalid_argument.
    EXPECT_THROW(c.GradientFillTriangles(v, {{0, 1, 2}, {0, 3, 2}}), std::invalid_argument);
    // None of the failing calls painted anything, not even their valid first triangle.
    EXPECT_EQ(b, Bitmap32(4, 4, kBack));
    EXPECT_NO_THROW(c.GradientFillTriangles(v, {{0, 1, 2}}));  // the far vertex is unused
    // The triangle (0,0), (4,0), (0,4) covers pixel (0,0).
    EXPECT_EQ(b.GetPixel(0, 0), kRedPx);
}

TEST(CanvasGradient, RectGradientStepsPerPixel) {
    Bitmap32 b(5, 4, kBack);
    Canvas c(b);
    // false steps the colour across the columns; true, on the next line, steps it down the rows.
    c.GradientFillRect({0, 0, 5, 2}, RGB(10, 200, 0), RGB(60, 0, 255), false);
    c.GradientFillRect({0, 2, 5, 4}, RGB(0, 0, 0), RGB(255, 255, 255), true);
    for (int x = 0; x < 5; ++x) {
        // Each channel is start + (end - start) * x / 5 in integers: at x = 1, red is 20, green
        // 160 and blue 51.
        Pixel expected =
            ColorToPixel(RGB(std::uint8_t(10 + 50 * x / 5), std::uint8_t(200 - 200 * x / 5),
                             std::uint8_t(255 * x / 5)));
        EXPECT_EQ(b.GetPixel(x, 0), expected) << x;
        EXPECT_EQ(b.GetPixel(x, 1), expected) << x;
        EXPECT_EQ(b.GetPixel(x, 2), 0xFF000000u) << x;
        // The vertical gradient over two rows gives row 3 the value 255 * 1 / 2 = 127, truncated,
        // which is 0x7F.
        EXPECT_EQ(b.GetPixel(x, 3), 0xFF7F7F7Fu) << x;
    }
}

// --- block transfers --------------------------------------------------------------------------

TEST(CanvasBlt, CopiesOnlyWhatTheSourceHas) {
    const Bitmap32 src = Pattern(4, 3);
    Bitmap32 b(8, 6, kBack);
    Canvas c(b);
    // Destination (2,1) reads source (-1,1), which does not exist; such pixels keep the
    // background.
    c.BitBlt({2, 1, 8, 6}, src, {-1, 1});  // one column left of and below the source
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            // sx = x - 3 and sy = y, so only columns 3 to 6 and rows 1 to 2 come from the source.
            int sx = x - 2 - 1, sy = y - 1 + 1;
            bool fromSource = x >= 2 && y >= 1 && sx >= 0 && sx < 4 && sy < 3;
            EXPECT_EQ(b.GetPixel(x, y), fromSource ? src.GetPixel(sx, sy) : kBack) << x << "," << y;
        }
}

TEST(CanvasBlt, SourceCanvasOriginApplies) {
    Bitmap32 srcBitmap = Pattern(6, 6);
    Canvas source(srcBitmap);
    source.SetOrigin({2, 3});
    Bitmap32 b(4, 4, kBack);
    Canvas c(b);
    // The source canvas's origin applies: logical (1,1) reads bitmap (3,4).
    c.BitBlt({0, 0, 2, 2}, source, {1, 1});
    EXPECT_EQ(b.GetPixel(0, 0), srcBitmap.GetPixel(3, 4));
    EXPECT_EQ(b.GetPixel(1, 1), srcBitmap.GetPixel(4, 5));
}

TEST(CanvasBlt, OverlappingCopyWithinOneBitmap) {
    struct Move {
        int Dx, Dy;
    };
    for (Move m : {Move{1, 1}, Move{-1, -1}, Move{2, -1}, Move{-2, 1}, Move{0, 2}}) {
        SCOPED_TRACE(::testing::Message() << m.Dx << "," << m.Dy);
        const Bitmap32 original = Pattern(8, 6);
        Bitmap32 b = original;
        // Two clip pieces, so a naive copy would read pixels the other piece already moved.
        Region clip(Rect{0, 0, 8, 3});
        clip.Union(Rect{0, 3, 8, 6});
        Canvas c(b, {0, 0}, clip);
        // Source point (1 - Dx, 1 - Dy) moves the rectangle's content by (Dx, Dy) within the same
        // bitmap.
        c.BitBlt({1, 1, 7, 5}, b, {1 - m.Dx, 1 - m.Dy});
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                int sx = x - m.Dx, sy = y - m.Dy;
                bool moved =
                    x >= 1 && x < 7 && y >= 1 && y < 5 && sx >= 0 && sx < 8 && sy >= 0 && sy < 6;
                // Destination pixels whose source lies outside the bitmap keep their original
                // value.
                Pixel expected = moved ? original.GetPixel(sx, sy) : original.GetPixel(x, y);
                EXPECT_EQ(b.GetPixel(x, y), expected) << x << "," << y;
            }
    }
}

TEST(CanvasBlt, RasterOperations) {
    struct OpCase {
        RasterOp Op;
        Pixel Expected;
    };
    const Pixel dst = 0xFF00F0CC;
    const Pixel src = 0x80FF0F0A;
    const OpCase cases[] = {
        {RasterOp::SrcCopy, src},          {RasterOp::SrcAnd, dst & src},
        {RasterOp::SrcPaint, dst | src},   {RasterOp::SrcInvert, dst ^ src},
        {RasterOp::DstInvert, 0xFFFF0F33},  // RGB flipped, alpha kept
        {RasterOp::PatCopy, 0xFF0000FF},    // the text colour
    };
    for (const OpCase& oc : cases) {
        SCOPED_TRACE(int(oc.Op));
        Bitmap32 b(2, 1, dst);
        Canvas c(b);
        c.SetTextColor(kBlue);
        c.BitBlt({0, 0, 1, 1}, Bitmap32(1, 1, src), {0, 0}, oc.Op);
        EXPECT_EQ(b.GetPixel(0, 0), oc.Expected);
        // The neighbouring pixel outside the one-pixel rectangle must stay as it was.
        EXPECT_EQ(b.GetPixel(1, 0), dst);
    }
}

TEST(CanvasBlt, StretchNearestAndMirrored) {
    Bitmap32 src(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) src.SetPixel(x, y, 0xFF000000u | Pixel(y * 16 + x + 1));
    struct StretchCase {
        Rect Dest;
        Rect Source;
        std::vector<const char*> Rows;  // source pixel per destination pixel, '.' untouched
    };
    // Source pixels are named by their value: 1 2 3 on the top row, h i j below.
    const StretchCase cases[] = {
        {{0, 0, 6, 4}, {0, 0, 3, 2}, {"112233", "112233", "hhiijj", "hhiijj"}},
        {{6, 0, 0, 2}, {0, 0, 3, 2}, {"332211", "jjiihh"}},  // mirrored across
        {{0, 2, 3, 0}, {0, 0, 3, 2}, {"hij...", "123..."}},  // mirrored upside down
        {{0, 0, 3, 2}, {3, 0, 0, 2}, {"321...", "jih..."}},  // mirrored source
        {{0, 0, 2, 1}, {0, 0, 3, 2}, {"hj...."}},            // shrunk: samples at the centres
        {{0, 0, 4, 1}, {1, 0, 5, 1}, {"23.."}},              // source beyond the edge
    };
    const std::map<Pixel, char> names{{0xFF000001, '1'}, {0xFF000002, '2'}, {0xFF000003, '3'},
                                      {0xFF000011, 'h'}, {0xFF000012, 'i'}, {0xFF000013, 'j'}};
    for (const StretchCase& sc : cases) {
        // One bitmap row per expected row; expected rows are padded to width 6 with '.'.
        Bitmap32 b(6, int(sc.Rows.size()), kBack);
        Canvas c(b);
        c.StretchBlt(sc.Dest, src, sc.Source);
        std::string expected;
        for (const char* r : sc.Rows) {
            std::string row(r);
            row.resize(6, '.');
            expected += row + '\n';
        }
        EXPECT_EQ(Picture(b, names), expected);
    }
}

TEST(CanvasBlt, AlphaBlendRounding) {
    struct BlendCase {
        Pixel Src;
        Pixel Dst;
        std::uint8_t Constant;
        Pixel Expected;
    };
    const BlendCase cases[] = {
        {0x00FFFFFF, 0xFF204060, 255, 0xFF204060},  // transparent source: nothing changes
        {0xFF102030, 0x00FFFFFF, 255, 0xFF102030},  // opaque source replaces
        // a = 128: c = (s*128 + d*127 + 127) / 255; alpha = 128 + (0xFF*127 + 127) / 255
        {0x80FF0000, 0xFF0000FF, 255, 0xFF80007F},
        {0x80FF0000, 0x00000000, 255, 0x80800000},
        // constant alpha scales the source alpha: 255 * 128 / 255 = 128
        {0xFFFF0000, 0xFF0000FF, 128, 0xFF80007F},
        {0xFF123456, 0xFF654321, 0, 0xFF654321},
    };
    for (const BlendCase& bc : cases) {
        SCOPED_TRACE(::testing::Message()
                     << std::hex << bc.Src << " over " << bc.Dst << " at " << int(bc.Constant));
        Bitmap32 b(1, 1, bc.Dst);
        Canvas c(b);
        c.AlphaBlend({0, 0, 1, 1}, Bitmap32(1, 1, bc.Src), {0, 0, 1, 1}, bc.Constant);
        EXPECT_EQ(b.GetPixel(0, 0), bc.Expected);
    }
    // Different sizes scale the source first (nearest).
    Bitmap32 src(2, 1);
    src.SetPixel(0, 0, 0xFFFF0000);
    src.SetPixel(1, 0, 0x00FFFFFF);
    Bitmap32 b(4, 1, kBack);
    Canvas c(b);
    // The source is scaled 2 to 4 first: the opaque red pixel covers two pixels, the transparent
    // one leaves two background.
    c.AlphaBlend({0, 0, 4, 1}, src, {0, 0, 2, 1});
    EXPECT_EQ(Picture(b, kRB), "RR..\n");
}

TEST(CanvasBlt, TransparentBltSkipsTheKeyWhateverItsAlpha) {
    Bitmap32 src(3, 1);
    src.SetPixel(0, 0, 0xFFFF00FF);
    src.SetPixel(1, 0, 0x00FF00FF);
    src.SetPixel(2, 0, 0x40FF00FE);
    Bitmap32 b(3, 1, kBack);
    Canvas c(b);
    // The key matches the first two pixels in RGB only, and both are skipped; the third differs by
    // one in blue and is copied as is, alpha 0x40 included, without blending.
    c.TransparentBlt({0, 0, 3, 1}, src, {0, 0}, 0x12FF00FF);
    EXPECT_EQ(b.GetPixel(0, 0), kBack);
    EXPECT_EQ(b.GetPixel(1, 0), kBack);
    EXPECT_EQ(b.GetPixel(2, 0), 0x40FF00FEu);
}

// --- PNG --------------------------------------------------------------------------------------

namespace {

Bitmap32 ReadPng(const std::string& path) {
    // The struct must be zeroed and given PNG_IMAGE_VERSION before libpng's simplified reader will
    // accept it.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error(image.message);
    image.format = PNG_FORMAT_BGRA;  // in memory that is our 0xAARRGGBB
    Bitmap32 b(int(image.width), int(image.height));
    // A row stride of 0 means rows are packed at width * 4 bytes, the layout Data is read as here;
    // errors throw libpng's message.
    if (!png_image_finish_read(&image, nullptr, b.Data(), 0, nullptr))
        throw std::runtime_error(image.message);
    return b;
}

}  // namespace

TEST(SavePng, RoundTripKeepsEveryPixelAndAlpha) {
    const Bitmap32 original = Pattern(7, 5);
    auto path = std::filesystem::temp_directory_path() /
                ("telvaro_canvas_test_" +
                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".png");
    // The file name carries the test run's random seed; the file is removed before the comparison,
    // so a mismatch leaves nothing behind.
    SavePng(original, path.string());
    Bitmap32 back = ReadPng(path.string());
    std::filesystem::remove(path);
    EXPECT_EQ(back, original);
}

TEST(SavePng, FailuresSayWhy) {
    try {
        SavePng(Bitmap32(2, 2), "/nonexistent-telvaro-dir/out.png");
        FAIL() << "no error for an unwritable path";
    } catch (const std::runtime_error& e) {
        std::string what = e.what();
        // The error names both the path and the system's reason for the failure.
        EXPECT_NE(what.find("/nonexistent-telvaro-dir/out.png"), std::string::npos) << what;
        EXPECT_NE(what.find("No such file or directory"), std::string::npos) << what;
    }
    // An empty bitmap is refused, and no file is left behind.
    EXPECT_THROW(SavePng(Bitmap32(), "/tmp/telvaro-empty.png"), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists("/tmp/telvaro-empty.png"));
}
