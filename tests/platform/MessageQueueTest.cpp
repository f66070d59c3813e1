// The posted-message queue on its own, posted to from several threads at once.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/MessageQueue.h"

using namespace platform;

namespace {

// Four posters each send 2000 messages, tagged with their thread index in LParam and a running
// counter in WParam, so the reader can check the order within each thread while the order between
// threads stays free.
TEST(MessageQueueTest, PostsFromManyThreadsAllArriveEachThreadInItsOwnOrder) {
    constexpr int Threads = 4;
    constexpr int PerThread = 2000;
    std::atomic<int> wakes = 0;
    // The wake callback runs on the posting threads, so the counter is atomic. The last check
    // expects exactly one wake per post.
    MessageQueue queue([&] { ++wakes; });

    std::vector<std::thread> posters;
    for (int t = 0; t < Threads; ++t)
        posters.emplace_back([&queue, t] {
            for (int i = 0; i < PerThread; ++i)
                queue.Post(QueuedMessage{WindowHandle(t + 1), WM_USER, WPARAM(i), LPARAM(t), {}});
        });
    // The window thread takes while the others still post.
    std::vector<int> nextFrom(Threads, 0);
    int taken = 0;
    bool inOrder = true;
    QueuedMessage m;
    // TakeNext returning false only means the posters have not caught up yet, so the loop yields
    // and retries until all 8000 messages are taken.
    while (taken < Threads * PerThread) {
        if (!queue.TakeNext(m)) {
            std::this_thread::yield();
            continue;
        }
        int from = int(m.LParam);
        // Once any message from a thread arrives out of turn, inOrder stays false. nextFrom then
        // moves on to that message's counter plus one.
        inOrder = inOrder && int(m.WParam) == nextFrom[from];
        nextFrom[from] = int(m.WParam) + 1;
        ++taken;
    }
    // Joining after the drain is enough, because taking 8000 messages means every post has already
    // happened.
    for (std::thread& t : posters) t.join();

    EXPECT_TRUE(inOrder);
    EXPECT_EQ(nextFrom, std::vector<int>(Threads, PerThread));
    EXPECT_FALSE(queue.TakeNext(m));
    EXPECT_EQ(wakes, Threads * PerThread) << "every post wakes the loop";
}

TEST(MessageQueueTest, CallsQueueInTurnWithMessagesAndQuitIsRemembered) {
    MessageQueue queue(nullptr);
    bool called = false;
    // One plain message and one call are queued. Size counts both, and TakeNext hands them back in
    // the order posted, with Call empty for the plain message.
    queue.Post(QueuedMessage{WindowHandle(1), WM_USER, 0, 0, {}});
    queue.PostCall([&] { called = true; });
    EXPECT_EQ(queue.Size(), 2u);

    QueuedMessage m;
    ASSERT_TRUE(queue.TakeNext(m));
    EXPECT_EQ(m.Msg, UINT(WM_USER));
    EXPECT_FALSE(m.Call);
    ASSERT_TRUE(queue.TakeNext(m));
    ASSERT_TRUE(m.Call);
    m.Call();
    EXPECT_TRUE(called);
    EXPECT_TRUE(queue.IsEmpty());

    // Before Quit, QuitCode reads zero. Quit records the code, and both accessors then report it.
    EXPECT_FALSE(queue.QuitRequested());
    EXPECT_EQ(queue.QuitCode(), 0);
    queue.Quit(3);
    EXPECT_TRUE(queue.QuitRequested());
    EXPECT_EQ(queue.QuitCode(), 3);
}

}  // namespace
