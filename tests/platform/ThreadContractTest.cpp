// The thread contract: the window system answers only its own thread, and work posted for an
// owner runs only while the owner lives.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/ThreadContract.h"
#include "platform/support/WindowSystemFixture.h"

namespace {

using Fixture = platform::testsupport::WindowSystemFixture;

TEST_F(Fixture, AskingForTheWindowSystemOffTheWindowThreadStopsTheProgram) {
    if constexpr (!platform::CheckThreads) GTEST_SKIP() << "an optimised build checks nothing";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_NO_FATAL_FAILURE(platform::WindowSystem::Current());
    EXPECT_DEATH(
        {
            std::thread other([] { platform::WindowSystem::Current(); });
            other.join();
        },
        "WindowSystem::Current\\(\\) was called off the window thread");
}

TEST_F(Fixture, PostedWorkRunsOnlyWhileItsOwnerLives) {
    std::vector<int> ran;
    auto owner = std::make_unique<platform::LifeToken>();
    platform::LifeToken keeper;
    // Posted from other threads, as a bus or a download would.
    std::thread poster([&] {
        ws->PostTo(owner->Watch(), [&] { ran.push_back(1); });
        ws->PostTo(keeper.Watch(), [&] { ran.push_back(2); });
        ws->PostTo(platform::LifeWatch{}, [&] { ran.push_back(3); });  // nobody's: never runs
    });
    poster.join();
    owner.reset();  // the owner goes before the window thread comes to its work
    ws->ProcessPending();
    EXPECT_EQ(ran, std::vector<int>{2});

    platform::LifeToken ending;
    const platform::LifeWatch watch = ending.Watch();
    EXPECT_TRUE(watch.Alive());
    ending.End();
    EXPECT_FALSE(watch.Alive()) << "End counts the owner gone while it still exists";
}

}  // namespace
