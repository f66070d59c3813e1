// The double-click rule on its own: the limits of time and distance, both sides of each.

#include <gtest/gtest.h>

#include "platform/Backend.h"
#include "platform/DoubleClick.h"
#include "platform/SystemMetrics.h"

using namespace platform;

namespace {

// Two distinct windows; the detector compares each press with the one before it, so a change of
// window breaks a pair just as a change of button does.
const WindowHandle Button = WindowHandle(3);
const WindowHandle Other = WindowHandle(4);

// Each case expects the distance limit to hold on each axis separately and inclusively, so (d, d)
// still pairs although its diagonal is longer than d, while d + 1 on either axis, or t + 1 ms,
// does not.
TEST(DoubleClickTest, TheSecondPressCountsUpToTheDistanceAndTimeIncludedAndNotBeyond) {
    const SystemMetrics metrics;
    const int d = metrics.DoubleClickDistance;
    const unsigned t = unsigned(metrics.DoubleClickMs);
    struct Case {
        int Dx, Dy;
        unsigned Ms;
        bool Double;
    } const cases[] = {
        {0, 0, 10, true},       {d, 0, 10, true},       {0, d, 10, true},
        {-d, -d, 10, true},     {d + 1, 0, 10, false},  {0, d + 1, 10, false},
        {-d - 1, 0, 10, false}, {0, -d - 1, 10, false}, {0, 0, t, true},
        {0, 0, t + 1, false},   {d, d, t, true},        {d + 1, d + 1, t + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Dx << "," << c.Dy << " after " << c.Ms << " ms");
        // A fresh detector per case keeps the previous case's presses from pairing with this one.
        DoubleClickDetector clicks(metrics.DoubleClickMs, d);
        // A first press has nothing to pair with, so it is never a double click.
        EXPECT_FALSE(clicks.Press(Button, ButtonLeft, 1000, Point{50, 50}, true));
        EXPECT_EQ(clicks.Press(Button, ButtonLeft, 1000 + c.Ms, Point{50 + c.Dx, 50 + c.Dy}, true),
                  c.Double);
    }
}

TEST(DoubleClickTest, OnlyTheSameButtonOnTheSameWindowThatTakesDoubleClicks) {
    DoubleClickDetector clicks(500, 4);
    clicks.Press(Button, ButtonLeft, 1000, Point{10, 10}, true);
    // Same window but another button, so this press starts a new pair instead of completing one.
    EXPECT_FALSE(clicks.Press(Button, ButtonRight, 1010, Point{10, 10}, true));
    EXPECT_FALSE(clicks.Press(Other, ButtonRight, 1020, Point{10, 10}, true));
    // Same window and button as the press just before it, 10 ms later at the same point, so this
    // completes a double click.
    EXPECT_TRUE(clicks.Press(Other, ButtonRight, 1030, Point{10, 10}, true));

    // The last argument false marks a window that does not take double clicks, so quick repeated
    // presses stay single.
    clicks.Press(Button, ButtonLeft, 2000, Point{10, 10}, false);
    EXPECT_FALSE(clicks.Press(Button, ButtonLeft, 2010, Point{10, 10}, false))
        << "a window without double clicks gets two clicks";
}

TEST(DoubleClickTest, AThirdQuickPressIsASingleClickAndAForgottenWindowStartsAfresh) {
    DoubleClickDetector clicks(500, 4);
    clicks.Press(Button, ButtonLeft, 1000, Point{10, 10}, true);
    EXPECT_TRUE(clicks.Press(Button, ButtonLeft, 1010, Point{10, 10}, true));
    // A completed double click resets the detector, so a third quick press starts a new pair
    // rather than extending the old one.
    EXPECT_FALSE(clicks.Press(Button, ButtonLeft, 1020, Point{10, 10}, true));
    // Forget drops what is stored for Button, so the next press there is judged as a first press.
    clicks.Forget(Button);
    EXPECT_FALSE(clicks.Press(Button, ButtonLeft, 1030, Point{10, 10}, true));
}

}  // namespace
