// The window table on its own: the tree, the surface roots and the geometry inside them.

#include <gtest/gtest.h>

#include "platform/WindowTable.h"

using namespace platform;

namespace {

struct WindowTableTest : ::testing::Test {
    // Each test gets a fresh table, so window handles and root lists start empty every time.
    WindowTable table;

    // A shown window; a child's client area is its whole rectangle unless `inset` frames it.
    WindowHandle Add(WindowHandle parent, Rect bounds, int inset = 0, bool native = false) {
        auto w = std::make_unique<Window>();
        w->Parent = parent;
        w->Bounds = bounds;
        // The client rectangle is in the window's own coordinates, as left, top, right, bottom;
        // for example, inset 5 on a 300×200 window gives {5, 5, 295, 195}.
        w->ClientArea = Rect{inset, inset, bounds.Width() - inset, bounds.Height() - inset};
        w->Style = WS_VISIBLE;
        // A native window starts a surface of its own, so geometry below it is measured from its
        // origin.
        w->Native = native;
        return table.Insert(std::move(w)).Handle;
    }
};

TEST_F(WindowTableTest, TreeQueriesFollowParentsAndNativeWindowsAreRootsOfTheirOwn) {
    WindowHandle top = Add(NullWindow, Rect::FromSize(100, 100, 300, 200), 5);
    WindowHandle panel = Add(top, Rect::FromSize(10, 10, 200, 150));
    WindowHandle video = Add(panel, Rect::FromSize(20, 20, 100, 80), 0, true);
    WindowHandle inVideo = Add(video, Rect::FromSize(1, 1, 10, 10));

    EXPECT_EQ(table.TopLevels(), std::vector<WindowHandle>{top});
    EXPECT_EQ(table.Get(panel).Children, std::vector<WindowHandle>{video});
    // TopLevelOf goes past the native window up to top, while SurfaceRootOf stops at the nearest
    // native window.
    EXPECT_EQ(table.TopLevelOf(inVideo), top);
    EXPECT_EQ(table.SurfaceRootOf(panel), top);
    EXPECT_EQ(table.SurfaceRootOf(inVideo), video);
    EXPECT_THROW(table.Get(WindowHandle(99)), std::invalid_argument);

    // Clearing every style bit also clears WS_VISIBLE, which hides panel.
    table.Get(panel).Style = 0;
    EXPECT_FALSE(table.IsShownWithAncestors(inVideo)) << "a hidden ancestor hides it";
    EXPECT_TRUE(table.IsShownWithAncestors(top));

    // A window marked as being destroyed counts as not alive while it is still in the table.
    table.Get(video).Destroying = true;
    EXPECT_FALSE(table.IsAlive(video));
    // The child is erased before its parent, and erasing video also takes it off panel's Children.
    table.Erase(inVideo);
    table.Erase(video);
    EXPECT_TRUE(table.Get(panel).Children.empty());
    EXPECT_EQ(table.Find(video), nullptr);
}

TEST_F(WindowTableTest, GeometryInTheRootAddsEveryClientAreaOnTheWay) {
    WindowHandle top = Add(NullWindow, Rect::FromSize(100, 100, 300, 200), 5);
    WindowHandle panel = Add(top, Rect::FromSize(10, 20, 200, 150), 2);
    WindowHandle button = Add(panel, Rect::FromSize(3, 4, 50, 30));
    WindowHandle video = Add(panel, Rect::FromSize(60, 40, 100, 80), 0, true);

    EXPECT_EQ(table.WindowRectInRoot(table.Get(top)), Rect::FromSize(0, 0, 300, 200))
        << "a root lies at its own origin";
    // Panel's (10, 20) is added to top's client origin (5, 5), which gives (15, 25).
    EXPECT_EQ(table.WindowRectInRoot(table.Get(panel)), Rect::FromSize(15, 25, 200, 150));
    // With inset 2 the client area runs from (15+2, 25+2) to (15+200-2, 25+150-2).
    EXPECT_EQ(table.ClientRectInRoot(table.Get(panel)), (Rect{17, 27, 213, 173}));
    // Button's (3, 4) is added to panel's client origin in the root, (17, 27).
    EXPECT_EQ(table.WindowRectInRoot(table.Get(button)), Rect::FromSize(20, 31, 50, 30));
    EXPECT_EQ(table.WindowOriginInRoot(table.Get(video)), (Point{0, 0})) << "its own root";
    // Video's (60, 40) is added to panel's client origin (17, 27), which gives (77, 67).
    EXPECT_EQ(table.PlaceInParentRoot(table.Get(video)), (Point{77, 67}))
        << "its place in the parent's";
}

TEST_F(WindowTableTest, VisibleRegionCutsOutSiblingsAboveAndIsClippedByTheParent) {
    WindowHandle top = Add(NullWindow, Rect::FromSize(0, 0, 200, 200));
    WindowHandle lower = Add(top, Rect::FromSize(10, 10, 100, 100));
    WindowHandle upper = Add(top, Rect::FromSize(60, 10, 40, 40));
    WindowHandle inLower = Add(lower, Rect::FromSize(80, 80, 50, 50));  // runs out of its parent

    // The third argument decides whether the window's own children are cut out of its region.
    Region lowerVisible = table.VisibleRegionInRoot(table.Get(lower), true, false);
    EXPECT_TRUE(lowerVisible.Contains(Point{20, 20}));
    // Upper covers x 60–100 and y 10–50, and it lies above lower because it was added later.
    EXPECT_FALSE(lowerVisible.Contains(Point{70, 20})) << "the sibling above covers it";
    // Point (95, 95) lies inside inLower, which starts at (90, 90) in root coordinates.
    EXPECT_TRUE(lowerVisible.Contains(Point{95, 95}))
        << "its own child is not cut out unless asked";
    EXPECT_TRUE(table.VisibleRegionInRoot(table.Get(upper), true, false).Contains(Point{70, 20}))
        << "the sibling below does not cover it";

    Region withoutChildren = table.VisibleRegionInRoot(table.Get(lower), true, true);
    EXPECT_FALSE(withoutChildren.Contains(Point{95, 95}));
    // Point (95, 60) is inside lower but above inLower, so it stays visible.
    EXPECT_TRUE(withoutChildren.Contains(Point{95, 60}));

    Region child = table.VisibleRegionInRoot(table.Get(inLower), true, false);
    // InLower spans 90–140 in the root, but lower ends at 110, so the region is cut to that.
    EXPECT_EQ(child.Bounds(), (Rect{90, 90, 110, 110})) << "nothing outside its parent";

    table.Get(top).Style = 0;
    // A hidden top-level leaves its descendants with no visible region at all.
    EXPECT_TRUE(table.VisibleRegionInRoot(table.Get(lower), true, false).IsEmpty());
}

}  // namespace
