// The timer queue on its own, over a clock stepped by hand.

#include <gtest/gtest.h>

#include <vector>

#include "platform/TimerQueue.h"

using namespace platform;

namespace {

const WindowHandle Form = WindowHandle(7);

struct TimerQueueTest : ::testing::Test {
    ManualClock clock{1000};
    TimerQueue timers{clock};

    // The ids that come due after the clock moved on by `ms`.
    std::vector<std::uintptr_t> DueAfter(std::uint64_t ms) {
        clock.Advance(ms);
        std::vector<std::uintptr_t> ids;
        for (const TimerKey& key : timers.TakeDue()) ids.push_back(key.Id);
        return ids;
    }
};

using Ids = std::vector<std::uintptr_t>;

// A timer that missed several periods ticks once, and its next tick is a whole period after the
// late one: the missed ticks are never made up, and the rhythm starts again from now.
TEST_F(TimerQueueTest, ALateTimerTicksOnceAndResumesItsPeriodFromNow) {
    timers.Set(Form, 1, 100, nullptr);
    EXPECT_EQ(DueAfter(99), Ids{});
    EXPECT_EQ(DueAfter(1), Ids{1});
    EXPECT_EQ(DueAfter(550), Ids{1}) << "five missed periods give one tick";
    EXPECT_EQ(DueAfter(0), Ids{}) << "no catch-up tick right after the late one";
    EXPECT_EQ(timers.NextDue(), clock.NowMs() + 100);
    EXPECT_EQ(DueAfter(99), Ids{});
    EXPECT_EQ(DueAfter(1), Ids{1});
}

TEST_F(TimerQueueTest, SettingAgainRestartsWithTheNewPeriodAndKilledTimersNeverTick) {
    timers.Set(Form, 1, 100, nullptr);
    timers.Set(Form, 2, 300, nullptr);
    clock.Advance(90);
    timers.Set(Form, 1, 200, nullptr);  // restarted: due 200 from now, not 10
    EXPECT_EQ(DueAfter(10), Ids{});
    EXPECT_EQ(DueAfter(200), (Ids{1, 2}));
    EXPECT_TRUE(timers.Kill(Form, 2));
    EXPECT_FALSE(timers.Kill(Form, 2));
    EXPECT_EQ(DueAfter(1000), Ids{1});
    timers.KillAllOf(Form);
    EXPECT_EQ(DueAfter(1000), Ids{});
    EXPECT_EQ(timers.NextDue(), std::nullopt);
}

TEST_F(TimerQueueTest, AZeroPeriodWaitsAMillisecond) {
    timers.Set(Form, 1, 0, nullptr);
    EXPECT_EQ(DueAfter(0), Ids{});
    EXPECT_EQ(DueAfter(1), Ids{1});
}

TEST_F(TimerQueueTest, WindowlessTimersGetIdsOfTheirOwnAndNeedAProcedure) {
    int ticks = 0;
    TimerProc count = [&](WindowHandle, std::uintptr_t) { ++ticks; };
    std::uintptr_t a = timers.Set(NullWindow, 0, 50, count);
    std::uintptr_t b = timers.Set(NullWindow, 0, 50, count);
    EXPECT_NE(a, b);
    EXPECT_GE(a, 0x10000u) << "clear of the ids windows choose";
    EXPECT_THROW(timers.Set(NullWindow, 3, 50, nullptr), std::invalid_argument);
    std::optional<TimerProc> proc = timers.ProcOf(TimerKey{NullWindow, a});
    ASSERT_TRUE(proc && *proc);
    (*proc)(NullWindow, a);
    EXPECT_EQ(ticks, 1);
    timers.Kill(NullWindow, a);
    EXPECT_FALSE(timers.ProcOf(TimerKey{NullWindow, a}).has_value()) << "a killed timer is gone";
}

}  // namespace
