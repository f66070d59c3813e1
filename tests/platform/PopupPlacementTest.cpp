// Where a menu or list opens for the thing that opened it, on a 1280 x 1024 screen.

#include <gtest/gtest.h>

#include "platform/PopupPlacement.h"

namespace {

using platform::Point;
using platform::Rect;
using platform::Size;

TEST(PopupPlacementTest, BelowWhenItFitsElseAboveElseBesideAndNeverOverTheOpener) {
    const Size screen{1280, 1024};
    const Size menu{120, 200};
    struct Case {
        const char* Name;
        Rect Opener;
        int Left;
        Point Expected;
    } const cases[] = {
        {"fits below", Rect{300, 100, 380, 122}, 300, {300, 122}},
        {"exactly fits below", Rect{300, 802, 380, 824}, 300, {300, 824}},
        {"a pixel short below: above", Rect{300, 803, 380, 825}, 300, {300, 603}},
        {"an item at the bottom edge", Rect{900, 953, 979, 975}, 900, {900, 753}},
        {"a point near the bottom", Rect{500, 1000, 500, 1000}, 500, {500, 800}},
        {"kept on the screen sideways", Rect{1240, 100, 1270, 120}, 1240, {1160, 120}},
        {"left of the screen", Rect{-30, 100, 10, 120}, -30, {0, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Point at = platform::PlacePopup(menu, c.Opener, c.Left, screen);
        EXPECT_EQ(at, c.Expected);
        const Rect placed = Rect::FromSize(at.X, at.Y, menu.Width, menu.Height);
        EXPECT_FALSE(placed.Intersects(c.Opener)) << "the menu covers its opener";
    }
}

TEST(PopupPlacementTest, TooTallForEitherSideGoesBesideTheOpenerOrAtLastOntoTheScreen) {
    const Size screen{800, 600};
    const Size tall{100, 450};
    // Room neither below nor above a middle item: to its right, then to its left.
    EXPECT_EQ(platform::PlacePopup(tall, Rect{200, 250, 260, 270}, 200, screen), (Point{260, 150}));
    EXPECT_EQ(platform::PlacePopup(tall, Rect{650, 250, 750, 270}, 650, screen), (Point{550, 150}));
    // Taller than the screen and no room beside: shifted onto it, the only choice left.
    const Size huge{790, 700};
    EXPECT_EQ(platform::PlacePopup(huge, Rect{100, 250, 160, 270}, 100, screen), (Point{10, 0}));
}

}  // namespace
