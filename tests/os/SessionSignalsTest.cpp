// The signals that end a session arrive as calls on the window thread, and the handlers that
// were there before come back when the program stops listening.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "os/SessionSignals.h"

namespace {

// Stands in for the window thread's queue: calls posted from the watcher thread wait here until
// the test's own thread runs them.
class CallQueue {
public:
    void Post(std::function<void()> call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
        posted_.notify_one();
    }
    bool RunOne(std::chrono::milliseconds wait) {
        std::unique_lock lock(mutex_);
        if (!posted_.wait_for(lock, wait, [this] { return !calls_.empty(); })) return false;
        auto call = std::move(calls_.front());
        calls_.pop_front();
        lock.unlock();
        call();
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> calls_;
};

TEST(SessionSignalsTest, EachSessionSignalBecomesACallPostedToTheWindowThread) {
    CallQueue windowQueue;
    const std::thread::id windowThread = std::this_thread::get_id();
    std::vector<int> seen;
    bool onWindowThread = true;
    {
        os::SessionSignals signals(
            [&](std::function<void()> call) { windowQueue.Post(std::move(call)); },
            [&](int signal) {
                seen.push_back(signal);
                onWindowThread = onWindowThread && std::this_thread::get_id() == windowThread;
            });
        const int sent[] = {SIGTERM, SIGINT, SIGHUP};
        for (std::size_t i = 0; i < std::size(sent); ++i) {
            ASSERT_EQ(::raise(sent[i]), 0);
            ASSERT_TRUE(windowQueue.RunOne(std::chrono::seconds(5)))
                << "signal " << sent[i] << " never arrived";
            ASSERT_EQ(seen.size(), i + 1);
            EXPECT_EQ(seen[i], sent[i]);
        }
    }
    EXPECT_TRUE(onWindowThread);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction now {};
        ::sigaction(signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << "signal " << signal;
    }
}

}  // namespace
