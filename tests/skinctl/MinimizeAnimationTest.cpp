// The minimise animation of a skinned form, stepped by hand on the window system's clock.

#include "skinctl/MinimizeAnimation.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/support/WindowSystemFixture.h"
#include "skin/SkinSettings.h"

namespace {

using platform::Rect;
using platform::WindowHandle;
using skinctl::MinimizeAnimation;

// Each test gets a 300 x 200 form at (200, 100), green and painted, and drives the animation
// through AnimateMinimizing with the fixture's settings.
class MinimizeAnimationTest : public platform::testsupport::WindowSystemFixture {
protected:
    WindowHandle form{};
    // One animation for the whole test; TearDown stops it so no popup or timer outlives the
    // fixture.
    MinimizeAnimation animation;
    // Active, with a 200 ms duration that the runs below expect to the millisecond.
    skin::TvlFormAnimation settings{true, 200};
    // Counts how often the command reached the form, which should be once, after a full animation.
    int passedOn = 0;

    void SetUp() override {
        WindowSystemFixture::SetUp();
        form = TopLevel(Rect::FromSize(200, 100, 300, 200));
        ws->SetBackground(form, platform::RGB(0, 200, 0));
        ws->ShowWindow(form, true);
        ws->PaintAll();
    }
    void TearDown() override {
        animation.Stop();
        WindowSystemFixture::TearDown();
    }

    // True when AnimateMinimizing takes the command; the callback it gets sends the same
    // WM_SYSCOMMAND on to the form and is how the tests see when that happens.
    bool Command(platform::WPARAM command) {
        return skinctl::AnimateMinimizing(animation, form, settings, command, [this, command] {
            ++passedOn;
            ws->SendMessage(form, platform::WM_SYSCOMMAND, command, 0);
        });
    }
    // Steps the clock until the animation ends; the popup's rectangle at every step, and the
    // time it took.
    std::vector<Rect> Run(std::uint64_t& tookMs) {
        std::vector<Rect> frames;
        const std::uint64_t start = clock->NowMs();
        // The rectangle is read before each step, so the first entry is the start frame; the
        // 100-step cap ends the loop if the animation never stops.
        for (int step = 0; step < 100 && animation.Running(); ++step) {
            frames.push_back(ws->GetWindowRect(animation.Popup()));
            clock->Advance(MinimizeAnimation::StepMs);
            // Lets the timers that fell due when the clock moved fire.
            ws->ProcessPending();
        }
        tookMs = clock->NowMs() - start;
        return frames;
    }
};

TEST_F(MinimizeAnimationTest, MinimisingShrinksThePictureTowardTheBottomOverItsTimeThenMinimises) {
    ASSERT_TRUE(Command(platform::SC_MINIMIZE));
    ASSERT_TRUE(animation.Running());
    ws->PaintAll();
    // The first frame covers the form and shows its picture; the form itself is gone from the
    // screen, but not minimised before the animation is over.
    EXPECT_EQ(ws->GetWindowRect(animation.Popup()), ws->GetWindowRect(form));
    // The form's centre, 200 + 150 by 100 + 100, shows its RGB(0, 200, 0), 0x00C800 once alpha is
    // masked off.
    EXPECT_EQ(ScreenPixel(350, 200) & 0xFFFFFF, 0x00C800u);
    EXPECT_FALSE(ws->IsMinimized(form));
    // An empty region takes the form off the screen while it stays unminimised.
    ASSERT_TRUE(ws->GetWindowRegion(form));
    EXPECT_TRUE(ws->GetWindowRegion(form)->IsEmpty());
    // A second click while it runs is dropped.
    EXPECT_TRUE(Command(platform::SC_MINIMIZE));

    std::uint64_t took = 0;
    std::vector<Rect> frames = Run(took);
    // Exactly the settings' 200 ms, in at least ten frames, each smaller than the last and with
    // its bottom further down.
    EXPECT_EQ(took, 200u);
    ASSERT_GE(frames.size(), 10u);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_LT(frames[i].Width(), frames[i - 1].Width()) << "frame " << i;
        EXPECT_LT(frames[i].Height(), frames[i - 1].Height()) << "frame " << i;
        EXPECT_GT(frames[i].Bottom, frames[i - 1].Bottom) << "frame " << i;
    }
    EXPECT_FALSE(animation.Running());
    EXPECT_EQ(passedOn, 1);
    EXPECT_TRUE(ws->IsMinimized(form));
    // Only the form is left among the top-level windows, and it has no region at all rather than
    // an empty one.
    EXPECT_EQ(ws->TopLevelWindows().size(), 1u) << "the popup outlived the animation";
    EXPECT_FALSE(ws->GetWindowRegion(form)) << "the form kept the empty region";
}

TEST_F(MinimizeAnimationTest, AnAnimationStoppedHalfwayGivesTheFormBackItsRegion) {
    // A region of the form's own, so Stop must put back exactly these rectangles rather than just
    // no region.
    platform::Region shape(Rect{0, 0, 300, 190});
    ws->SetWindowRegion(form, shape);
    ASSERT_TRUE(Command(platform::SC_MINIMIZE));
    // Halfway through the 200 ms; stopping here must neither pass the command on nor minimise.
    clock->Advance(100);
    ws->ProcessPending();
    animation.Stop();
    ASSERT_TRUE(ws->GetWindowRegion(form));
    EXPECT_EQ(ws->GetWindowRegion(form)->Rects(), shape.Rects());
    EXPECT_EQ(passedOn, 0);
    EXPECT_FALSE(ws->IsMinimized(form));
}

TEST_F(MinimizeAnimationTest, RestoringGrowsThePictureBackToTheFormsPlaceBeforeItShows) {
    ws->Minimize(form);
    ASSERT_TRUE(Command(platform::SC_RESTORE));
    std::uint64_t took = 0;
    std::vector<Rect> frames = Run(took);
    EXPECT_EQ(took, 200u);
    ASSERT_GE(frames.size(), 10u);
    // The first frame is step 0 of a Grow toward the form's rectangle within 800 x 600, which puts
    // its bottom at 600.
    EXPECT_EQ(frames.front(),
              MinimizeAnimation::FrameRect(ws->GetWindowRect(form), {800, 600},
                                           MinimizeAnimation::Direction::Grow, 0, 200));
    EXPECT_EQ(frames.front().Bottom, 600);
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_GT(frames[i].Width(), frames[i - 1].Width()) << "frame " << i;
    EXPECT_EQ(passedOn, 1);
    EXPECT_FALSE(ws->IsMinimized(form));
}

// For each case a false return means the animation declined the command: nothing runs and the
// callback is not called.
TEST_F(MinimizeAnimationTest, NoAnimationWhenTheSettingsOrTheStateDoNotCallForOne) {
    struct Case {
        const char* Name;
        bool Active;
        unsigned Time;
        platform::WPARAM Command;
    } cases[] = {
        {"not active", false, 200, platform::SC_MINIMIZE},
        {"no time", true, 0, platform::SC_MINIMIZE},
        {"restoring a window that is not minimised", true, 200, platform::SC_RESTORE},
        {"another command", true, 200, platform::SC_CLOSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one settings object and each sets both fields, so no case inherits
        // another's values.
        settings.Active = c.Active;
        settings.Time = c.Time;
        EXPECT_FALSE(Command(c.Command));
        EXPECT_FALSE(animation.Running());
        EXPECT_EQ(passedOn, 0);
    }
}

}  // namespace
