// The signals that end a session arrive as calls on the window thread, and the handlers that
// were there before come back when the program stops listening.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/SessionSignals.h"
#include "platform/WindowSystem.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

// Each of the three signals is raised on this thread, and the window loop is pumped until the
// handler has seen it, for up to five seconds each. The handler must run on the same thread that
// pumps.
TEST(SessionSignalsTest, EachSessionSignalBecomesACallOnTheWindowThread) {
    platform::WindowSystem ws(std::make_unique<platform::HeadlessBackend>(platform::Size{320, 200}),
                              std::make_unique<platform::ManualClock>());
    const std::thread::id windowThread = std::this_thread::get_id();
    std::vector<int> seen;
    bool onWindowThread = true;
    {
        // The listener lives only inside this block, so its destructor has run before the handlers
        // are read back below.
        platform::SessionSignals signals(ws, [&](int signal) {
            seen.push_back(signal);
            onWindowThread = onWindowThread && std::this_thread::get_id() == windowThread;
        });
        const int sent[] = {SIGTERM, SIGINT, SIGHUP};
        for (std::size_t i = 0; i < std::size(sent); ++i) {
            ASSERT_EQ(::raise(sent[i]), 0);
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (seen.size() <= i && std::chrono::steady_clock::now() < deadline) ws.PumpOnce(50);
            ASSERT_EQ(seen.size(), i + 1) << "signal " << sent[i] << " never arrived";
            EXPECT_EQ(seen[i], sent[i]);
        }
    }
    EXPECT_TRUE(onWindowThread);
    // After the listener is destroyed, each of the three signals must read back SIG_DFL as its
    // handler.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction now {};
        ::sigaction(signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << "signal " << signal;
    }
}

}  // namespace
