#include <gtest/gtest.h>

#include <vector>

#include "skinctl/SweepLight.h"
#include "skinctl/TsGauge.h"
#include "support/SkinnedControls.h"

namespace {

using platform::Pixel;
using platform::Rect;
using skinctl::TsGauge;
using skinctl::TsGaugeKind;
using namespace skinctltest;

class TsGaugeTest : public SkinnedControlsTest {
protected:
    // The volume gauge of the main window: 9 x 85, vertical.
    TsGauge* NewVolumeGauge(bool animated) {
        auto* g = new TsGauge(form);
        g->SetParent(panel);
        g->SetBounds(20, 10, 9, 85);
        g->SetKind(TsGaugeKind::gkVerticalBar);
        g->SetShowText(false);
        g->SetAnimated(animated);
        Pump();
        return g;
    }
    // Rows of the bar's fill colour, counted up from the bottom until the first that is not.
    int FilledRowsFromTheBottom(const TsGauge& g) {
        const platform::Bitmap32 screen = backend->Screenshot();
        int rows = 0;
        for (int y = g.Height() - 1; y >= 0; --y) {
            const platform::Point p = ScreenOf(g, 4, y);
            if ((screen.GetPixel(p.X, p.Y) | 0xFF000000u) != BarPixel) break;
            ++rows;
        }
        return rows;
    }
};

TEST_F(TsGaugeTest, VolumeGaugeFillsTheBottomRowsOfItsPercentage) {
    TsGauge* g = NewVolumeGauge(false);
    ASSERT_TRUE(g->IsSkinned());
    struct Case {
        int Progress, Rows;
    };
    for (const Case c : {Case{0, 0}, {30, 25}, {42, 35}, {66, 56}, {100, 85}, {1, 0}, {2, 1}}) {
        SCOPED_TRACE(c.Progress);
        g->SetProgress(c.Progress);
        Pump();
        EXPECT_EQ(FilledRowsFromTheBottom(*g), c.Rows);
        if (c.Rows < 85) {
            EXPECT_EQ(ShownPixel(*g, 4, 84 - c.Rows), GaugePixel);
        }
    }
}

TEST_F(TsGaugeTest, RangeRulesAndChangeEvents) {
    TsGauge* g = NewVolumeGauge(false);
    int changes = 0;
    g->OnChange = [&](framework::TObject*) { ++changes; };
    g->SetProgress(-5);
    EXPECT_EQ(g->Progress(), 0);
    EXPECT_EQ(changes, 1);
    g->SetProgress(0);  // unchanged: no event
    EXPECT_EQ(changes, 1);
    g->SetProgress(500);
    EXPECT_EQ(g->Progress(), 100);

    try {
        g->SetMinValue(101);
        ADD_FAILURE() << "a minimum above the maximum was taken";
    } catch (const framework::Exception& e) {
        EXPECT_STREQ(e.what(), "Value must be between -2147483647 and 99");
    }
    try {
        g->SetMaxValue(-1);
        ADD_FAILURE() << "a maximum below the minimum was taken";
    } catch (const framework::Exception& e) {
        EXPECT_STREQ(e.what(), "Value must be between 1 and 2147483647");
    }

    g->SetMinValue(100);  // the range is empty now: nothing is filled
    EXPECT_EQ(g->Percent(), 0);
    Pump();
    EXPECT_EQ(FilledRowsFromTheBottom(*g), 0);

    // A description may hold the two the wrong way round: the gauge shows an empty bar.
    g->SetLoading(true);
    g->SetMinValue(80);
    g->SetMaxValue(20);
    g->SetLoading(false);
    g->SetProgress(50);
    EXPECT_EQ(g->Progress(), 80);
    EXPECT_EQ(g->Percent(), 0);
    Pump();
    EXPECT_EQ(FilledRowsFromTheBottom(*g), 0);
}

TEST(SweepLight, RunsAtLeastFifteenPixelsATickAndRestartsEvery102Ticks) {
    skinctl::SweepLight sweep;
    std::vector<int> positions;
    int shown = 0;
    for (int tick = 0; tick < 102; ++tick) {
        positions.push_back(0);
        const bool repaint = sweep.Tick(85, true);
        positions.back() = sweep.Position() - 15;  // where the light stood during the tick
        shown += repaint;
    }
    EXPECT_EQ(positions[0], -300);
    EXPECT_EQ(positions[1], -285);
    EXPECT_EQ(positions[25], 75);
    EXPECT_EQ(shown, 26);  // from -300 up to the last position below the bar's end
    EXPECT_EQ(sweep.Elapsed(), 102 * 22);
    sweep.Tick(85, true);  // tick 103 starts the next period
    EXPECT_EQ(sweep.Position(), -300 + 15);
    EXPECT_EQ(sweep.Elapsed(), 22);

    // A long bar: the step follows the length (2000 * 44 / 2222 = 39.6, rounded).
    skinctl::SweepLight long_;
    long_.Tick(2000, true);
    EXPECT_EQ(long_.Position(), -300 + 40);
    // Nothing to show: no repaint, but the light still moves on.
    skinctl::SweepLight hidden;
    EXPECT_FALSE(hidden.Tick(85, false));
    EXPECT_EQ(hidden.Position(), -285);
}

// The light crosses the fill every 22 ms on the window clock, repainting only the gauge, and
// never while nothing is filled.
TEST_F(TsGaugeTest, SweepRepaintsOnlyTheGaugeWhileItCrossesAFill) {
    TsGauge* g = NewVolumeGauge(true);
    g->SetProgress(100);
    Pump();
    ASSERT_TRUE(g->SweepRunning());
    std::vector<platform::Region> presented;
    backend->OnPresent = [&](platform::SurfaceId, const platform::Bitmap32&,
                             const platform::Region& dirty) { presented.push_back(dirty); };
    const Rect gaugeOnForm =
        Rect::FromSize(panel->Left() + g->Left(), panel->Top() + g->Top(), 9, 85);
    bool lightSeen = false;
    for (int tick = 0; tick < 26; ++tick) {
        clock->Advance(22);
        Pump();
        for (int y = 0; y < 85; y += 3) lightSeen = lightSeen || ShownPixel(*g, 4, y) != BarPixel;
    }
    EXPECT_TRUE(lightSeen);
    ASSERT_FALSE(presented.empty());
    const platform::Rect client = ws->GetClientArea(form->Handle());
    for (const platform::Region& dirty : presented) {
        platform::Rect bounds = dirty.Bounds().Offset(-client.Left, -client.Top);
        EXPECT_TRUE(gaugeOnForm.Intersect(bounds) == bounds)
            << "presented " << bounds.Left << "," << bounds.Top << " " << bounds.Width() << "x"
            << bounds.Height();
    }
    // The rest of the period the light is past the bar: nothing is painted.
    presented.clear();
    Advance(22 * 70, 22);
    EXPECT_TRUE(presented.empty());
    EXPECT_EQ(FilledRowsFromTheBottom(*g), 85);

    // At volume 0 there is nothing to sweep over: a whole period passes without a paint.
    g->SetProgress(0);
    Pump();
    presented.clear();
    Advance(22 * 102, 22);
    EXPECT_TRUE(presented.empty());
    backend->OnPresent = nullptr;
}

// A bar whose light shape is clear everywhere shows no light at all.
TEST_F(TsGaugeTest, TheBarsLightShapeMasksTheSweep) {
    TsGauge* g = NewVolumeGauge(true);
    g->SetProgressSkin("SHAPEDBAR");
    g->SetProgress(100);
    Pump();
    for (int tick = 0; tick < 26; ++tick) {
        clock->Advance(22);
        Pump();
        EXPECT_EQ(FilledRowsFromTheBottom(*g), 85) << "light seen at tick " << tick;
    }
}

TEST_F(TsGaugeTest, TheSweepStopsWithoutTheSkinAndTheBarTurnsPlain) {
    TsGauge* g = NewVolumeGauge(true);
    g->SetProgress(50);
    g->SetForeColor(0x00FF00);
    Pump();
    ASSERT_TRUE(g->SweepRunning());
    manager->SetActive(false);
    Pump();
    EXPECT_FALSE(g->SweepRunning());
    EXPECT_EQ(ShownPixel(*g, 4, 80), 0xFF00FF00u);  // ForeColor
    EXPECT_EQ(ShownPixel(*g, 4, 10), 0xFFFFFFFFu);  // BackColor
    manager->SetActive(true);
    Pump();
    EXPECT_TRUE(g->SweepRunning());
}

}  // namespace
