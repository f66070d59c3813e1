// The compositor on its own: a window table, the headless backend, and window procedures played
// by a table of colours.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/Compositor.h"
#include "platform/MessagePayload.h"
#include "platform/headless/HeadlessBackend.h"

using namespace platform;

namespace {

// Fixture that drives a Compositor over a window table and a 400x300 headless backend, with
// Procedure standing in for every window's procedure. Members are built in declaration order, so
// table and backend exist before compositor takes them.
struct CompositorTest : ::testing::Test {
    HeadlessBackend backend{Size{400, 300}};
    WindowTable table;
    std::vector<std::string> log;
    std::map<WindowHandle, ColorRef>
        colours;  // what each window paints itself; none: ignores WM_PAINT
    // The lambda captures this, so every message the compositor sends reaches Procedure, which in
    // turn calls back into compositor.BeginPaint.
    Compositor compositor{table, backend, [this](WindowHandle h, UINT m, WPARAM wp, LPARAM lp) {
                              return Procedure(h, m, wp, lp);
                          }};

    // Erase fills a 1000x1000 rectangle in grey (40, 40, 40) and returns 1; paint fills the same
    // oversized rectangle in the window's colour. Both rely on clipping to keep the fill inside
    // the window.
    LRESULT Procedure(WindowHandle h, UINT msg, WPARAM wp, LPARAM) {
        std::string name = std::to_string(std::uint32_t(h));
        if (msg == WM_ERASEBKGND) {
            log.push_back("erase " + name);
            WParamPayload<WM_ERASEBKGND>(wp)->FillRect(Rect{0, 0, 1000, 1000}, RGB(40, 40, 40));
            return 1;
        }
        if (msg != WM_PAINT) return 0;
        log.push_back("paint " + name);
        auto colour = colours.find(h);
        // A window without a colour returns here without calling BeginPaint, which gives the
        // ignoring procedure of the third test.
        if (colour == colours.end()) return 0;
        PaintStruct ps;
        Canvas c = compositor.BeginPaint(h, ps);
        c.FillRect(Rect{0, 0, 1000, 1000}, colour->second);
        return 0;
    }

    // Top-level window with its own shown popup surface and a backing bitmap of opaque black; its
    // client area starts at its own origin.
    WindowHandle Root(Rect bounds) {
        auto w = std::make_unique<Window>();
        w->Bounds = bounds;
        w->ClientArea = Rect{0, 0, bounds.Width(), bounds.Height()};
        w->Style = WS_VISIBLE;
        SurfaceParams sp;
        sp.Kind = SurfaceKind::Popup;
        sp.Bounds = bounds;
        w->Surface = backend.CreateSurface(sp);
        backend.Show(w->Surface, true);
        w->Pixels.Resize(bounds.Width(), bounds.Height(), 0xFF000000u);
        return table.Insert(std::move(w)).Handle;
    }
    // Child window with no surface of its own; registering a colour makes Procedure paint it.
    WindowHandle Child(WindowHandle parent, Rect bounds, ColorRef colour) {
        auto w = std::make_unique<Window>();
        w->Parent = parent;
        w->Bounds = bounds;
        w->ClientArea = Rect{0, 0, bounds.Width(), bounds.Height()};
        w->Style = WS_VISIBLE | WS_CHILD;
        WindowHandle h = table.Insert(std::move(w)).Handle;
        colours[h] = colour;
        return h;
    }
    std::string Name(WindowHandle h) { return std::to_string(std::uint32_t(h)); }
    Pixel ScreenPixel(int x, int y) { return backend.Screenshot().GetPixel(x, y); }
};

using Log = std::vector<std::string>;

TEST_F(CompositorTest, ParentsPaintBeforeChildrenAndTheUpperSiblingShowsOnTheScreen) {
    WindowHandle root = Root(Rect::FromSize(100, 100, 200, 100));
    colours[root] = RGB(0, 0, 255);
    WindowHandle lower = Child(root, Rect::FromSize(10, 10, 60, 40), RGB(255, 0, 0));
    WindowHandle upper = Child(root, Rect::FromSize(40, 20, 60, 40), RGB(0, 255, 0));
    compositor.RedrawAll(root);
    compositor.PaintAll();
    // Each erase comes from inside the window's own WM_PAINT, as it begins painting.
    EXPECT_EQ(log, (Log{"paint " + Name(root), "erase " + Name(root), "paint " + Name(lower),
                        "erase " + Name(lower), "paint " + Name(upper), "erase " + Name(upper)}));
    // Screen (105, 105) is root-local (5, 5), outside both children, so it shows the root's blue.
    EXPECT_EQ(ScreenPixel(105, 105), 0xFF0000FFu);
    // Local (15, 15) lies inside lower (10..70 x 10..50) but not inside upper (40..100 x 20..60).
    EXPECT_EQ(ScreenPixel(115, 115), 0xFFFF0000u);
    // Local (50, 30) lies inside both children.
    EXPECT_EQ(ScreenPixel(150, 130), 0xFF00FF00u) << "the overlap belongs to the upper one";

    // Painting the lower one again cannot reach over the upper one.
    log.clear();
    // Passing false for erase is why the log below holds no erase entry.
    compositor.InvalidateRect(lower, nullptr, false);
    colours[lower] = RGB(255, 255, 0);
    compositor.PaintAll();
    EXPECT_EQ(log, (Log{"paint " + Name(lower)})) << "no erase when not asked for";
    EXPECT_EQ(ScreenPixel(115, 115), 0xFFFFFF00u);
    EXPECT_EQ(ScreenPixel(150, 130), 0xFF00FF00u);
}

TEST_F(CompositorTest, AnExposedAreaPaintsAgainWhatLiesUnderItOnly) {
    WindowHandle root = Root(Rect::FromSize(0, 0, 200, 100));
    colours[root] = RGB(0, 0, 255);
    WindowHandle left = Child(root, Rect::FromSize(0, 0, 50, 50), RGB(255, 0, 0));
    Child(root, Rect::FromSize(100, 0, 50, 50), RGB(0, 255, 0));
    // Neither Root nor Child invalidates anything, so this pass sends no messages.
    compositor.PaintAll();
    EXPECT_TRUE(log.empty()) << "nothing was invalidated";

    // The exposed area 20..60 meets root and the left child (0..50) but not the right one
    // (100..150), so only those two are repainted.
    compositor.ExposeInRoot(root, Rect{20, 20, 60, 60});
    EXPECT_TRUE(compositor.HasUpdate(root));
    EXPECT_TRUE(compositor.HasUpdate(left));
    compositor.PaintAll();
    EXPECT_EQ(log, (Log{"paint " + Name(root), "erase " + Name(root), "paint " + Name(left),
                        "erase " + Name(left)}));
    EXPECT_FALSE(compositor.HasUpdate(left));
}

TEST_F(CompositorTest, AProcedureThatIgnoresThePaintIsNotAskedAgainAndHiddenWindowsAreNotAsked) {
    WindowHandle root = Root(Rect::FromSize(0, 0, 100, 100));
    WindowHandle child = Child(root, Rect::FromSize(0, 0, 50, 50), RGB(1, 2, 3));
    colours.erase(child);
    compositor.InvalidateRect(child, nullptr, false);
    compositor.PaintAll();
    // The second pass sends nothing, so the update was dropped even though the procedure never
    // began painting.
    compositor.PaintAll();
    EXPECT_EQ(log, (Log{"paint " + Name(child)}));

    log.clear();
    // Visibility is cleared straight in the table; invalidating afterwards still produces no paint
    // message.
    table.Get(child).Style &= ~WS_VISIBLE;
    compositor.InvalidateRect(child, nullptr, false);
    compositor.PaintAll();
    EXPECT_TRUE(log.empty());
}

}  // namespace
