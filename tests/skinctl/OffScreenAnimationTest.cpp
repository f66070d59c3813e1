// Animations rest while nobody can see them: the gauge's sweep and the fades stop their timers
// when the window is minimised or hidden, and the sweep starts afresh when it is back.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "skinctl/FadeAnimation.h"
#include "skinctl/TitleItemFade.h"
#include "skinctl/TsGauge.h"
#include "support/SkinnedControls.h"

namespace {

using skinctl::TsGauge;
using namespace skinctltest;

class OffScreenAnimationTest : public SkinnedControlsTest {
protected:
    TsGauge* NewSweepingGauge() {
        auto* g = new TsGauge(form);
        g->SetParent(panel);
        g->SetBounds(20, 10, 9, 85);
        g->SetKind(skinctl::TsGaugeKind::gkVerticalBar);
        g->SetShowText(false);
        g->SetProgress(100);
        g->SetAnimated(true);
        Pump();
        return g;
    }
    int Presents() { return backend->Info(ws->SurfaceOf(form->Handle()))->PresentCount; }
    // The program changes the window's state from inside its loop (a key, a posted call).
    void InLoop(std::function<void()> change) {
        ws->PostCall(std::move(change));
        Pump();
    }
};

TEST_F(OffScreenAnimationTest, TheSweepsTimerIsGoneOffTheScreenAndStartsAfreshWhenBack) {
    TsGauge* g = NewSweepingGauge();
    const platform::WindowHandle h = form->Handle();
    const platform::SurfaceId surface = ws->SurfaceOf(h);
    struct Way {
        std::string Name;
        std::function<void()> Leave, Return;
    };
    const std::vector<Way> ways = {
        {"minimised by the user", [&] { backend->MinimizeByUser(surface); },
         [&] {
             backend->RestoreByUser(surface);
             Pump();
         }},
        {"minimised by the program", [&] { InLoop([&] { ws->Minimize(h); }); },
         [&] { InLoop([&] { ws->Restore(h); }); }},
        {"its panel hidden", [&] { InLoop([&] { panel->Hide(); }); },
         [&] { InLoop([&] { panel->Show(); }); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.Name);
        Advance(22 * 5, 22);  // the light is on its way across the bar
        ASSERT_TRUE(g->SweepRunning());
        ASSERT_GT(g->Sweep().Elapsed(), 22);

        way.Leave();
        Advance(22, 22);
        EXPECT_FALSE(g->SweepRunning());
        const int presents = Presents();
        Advance(22 * 300, 22);
        EXPECT_FALSE(g->SweepRunning()) << "the timer came back while off the screen";
        EXPECT_EQ(Presents(), presents) << "painted while nobody could see it";

        way.Return();
        EXPECT_TRUE(g->SweepRunning());
        Advance(22, 22);
        EXPECT_EQ(g->Sweep().Elapsed(), 22) << "the sweep did not start a new period";
        EXPECT_EQ(g->Sweep().Position(), -skinctl::SweepLight::LightLength + 15);
    }
}

// A gauge made before its window is shown waits for it without ticking.
TEST_F(OffScreenAnimationTest, TheSweepWaitsForItsWindowToBeShownFirst) {
    InLoop([&] { form->Hide(); });
    TsGauge* g = NewSweepingGauge();
    Advance(22 * 3, 22);
    EXPECT_FALSE(g->SweepRunning());
    InLoop([&] { form->Show(); });
    EXPECT_TRUE(g->SweepRunning());
}

// A fade running when the window is minimised ends at its next tick, on the new face.
TEST_F(OffScreenAnimationTest, AFadeEndsAtOnceWhenItsWindowLeavesTheScreen) {
    skinctl::FadeAnimation fade;
    int steps = 0;
    bool done = false;
    ASSERT_TRUE(fade.Start(
        panel->Handle(), platform::Bitmap32(4, 4, 0xFF000000), platform::Bitmap32(4, 4, 0xFFFFFFFF),
        50, 20, [&] { ++steps; }, [&] { done = true; }));
    Advance(40, 20);
    EXPECT_EQ(steps, 2);
    ws->Minimize(form->Handle());
    Advance(20, 20);
    EXPECT_TRUE(done);
    EXPECT_FALSE(fade.Running());
    EXPECT_EQ(fade.Frame(), platform::Bitmap32(4, 4, 0xFFFFFFFF));
}

// A caption item's fade keeps watching the pointer on its timer while it rests over the item;
// once the form is minimised the watching ends, though the pointer has not moved.
TEST_F(OffScreenAnimationTest, ACaptionItemsFadeStopsWatchingWhenTheFormIsMinimised) {
    skinctl::TitleItemFade fade;
    int left = 0;
    ASSERT_TRUE(fade.FadeIn(form->Handle(), platform::Rect::FromSize(40, 40, 20, 10),
                            platform::Bitmap32(20, 10, 0xFFFF0000), false,
                            {[] { return true; }, [&] { ++left; }}));
    Advance(skinctl::TitleItemFade::StepMs * 20, skinctl::TitleItemFade::StepMs);
    EXPECT_EQ(fade.Alpha(), 255);
    EXPECT_EQ(left, 0) << "the pointer is still over the item";
    ws->Minimize(form->Handle());
    Advance(skinctl::TitleItemFade::StepMs, skinctl::TitleItemFade::StepMs);
    EXPECT_EQ(left, 1);
}

}  // namespace
