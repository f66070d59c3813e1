// The player's own thread: commands run in the order they were handed; a player that goes
// runs its owner's last command and drops the ones still queued before it.

#include "playback/PlayerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using playback::PlayerThread;

TEST(PlayerThread, RunsCommandsInTheOrderHandedOffTheCallersThread) {
    std::vector<int> ran;
    std::atomic<bool> onCaller{false};
    const std::thread::id caller = std::this_thread::get_id();
    PlayerThread thread;
    for (int i = 0; i < 100; ++i)
        thread.Post([&, i] {
            if (std::this_thread::get_id() == caller) onCaller = true;
            ran.push_back(i);
        });
    thread.WaitUntilIdle();
    ASSERT_EQ(ran.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[std::size_t(i)], i);
    EXPECT_FALSE(onCaller.load());
}

// The close after a burst of station changes: the command running goes on to its end, the
// 10 000 queued behind it are dropped unrun (what they hold is freed; the clean-up of those
// that have one runs in their place, in order, on the player thread), and the owner's
// teardown, handed last, runs after them.
TEST(PlayerThread, GoingDropsTheQueuedCommandsAndRunsTheLastOne) {
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<bool> firstStarted{false}, firstEnded{false}, teardownRan{false};
    std::atomic<int> queuedRan{0};
    std::vector<int> cleanedUp;  // player thread only, read after the join
    std::atomic<bool> cleanUpOnPlayerThread{true}, teardownAfterCleanUps{false};
    std::thread::id playerThread;
    auto held = std::make_shared<int>(0);  // each queued command holds a share of it
    std::thread opener;
    {
        PlayerThread thread;
        thread.Post([&] {
            playerThread = std::this_thread::get_id();
            firstStarted = true;
            opened.wait();  // a stop that waits for the old input to end
            firstEnded = true;
        });
        const auto started = std::chrono::steady_clock::now();
        while (!firstStarted &&
               std::chrono::steady_clock::now() - started < std::chrono::seconds(10))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(firstStarted.load());
        for (int i = 0; i < 10000; ++i) {
            std::function<void()> cleanUp;
            if (i % 1000 == 0)
                cleanUp = [&, i] {
                    cleanedUp.push_back(i);
                    if (std::this_thread::get_id() != playerThread) cleanUpOnPlayerThread = false;
                };
            thread.Post([&, held] { ++queuedRan; }, cleanUp);
        }
        thread.Post([&] {
            teardownRan = true;
            teardownAfterCleanUps = cleanedUp.size() == 10;
        });
        // The first command is let go once the queued ones are gone (the shares came back),
        // which only the drop does while it blocks the thread; bounded for a faulty drop.
        opener = std::thread([&] {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (held.use_count() > 1 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            gate.set_value();
        });
    }
    opener.join();
    EXPECT_TRUE(firstEnded.load());
    EXPECT_EQ(queuedRan.load(), 0);
    EXPECT_TRUE(teardownRan.load());
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_EQ(cleanedUp,
              (std::vector<int>{0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000}));
    EXPECT_TRUE(cleanUpOnPlayerThread.load());
    EXPECT_TRUE(teardownAfterCleanUps.load());
}

// A panel being taken down drops what is queued first, then hands its teardown: the clean-ups
// of the dropped commands still run, once each, in order and before the teardown, however
// often the queue is dropped again.
TEST(PlayerThread, DroppingEarlyKeepsTheCleanUpsForTheEnd) {
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::vector<std::string> ran;  // player thread only, read after the join
    std::atomic<bool> firstStarted{false};
    {
        PlayerThread thread;
        thread.Post([&] {
            firstStarted = true;
            opened.wait();
        });
        const auto started = std::chrono::steady_clock::now();
        while (!firstStarted &&
               std::chrono::steady_clock::now() - started < std::chrono::seconds(10))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(firstStarted.load());
        thread.Post([&] { ran.push_back("play 1"); }, [&] { ran.push_back("release 1"); });
        thread.Post([&] { ran.push_back("volume"); });
        thread.Post([&] { ran.push_back("play 2"); }, [&] { ran.push_back("release 2"); });
        thread.DropQueued();
        thread.DropQueued();
        thread.Post([&] { ran.push_back("teardown"); });
        gate.set_value();
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"release 1", "release 2", "teardown"}));
}

}  // namespace
