#pragma once

// The player's own thread: the libvlc calls that may block (a stop waits for the input to end,
// and libvlc's other player calls wait behind a running stop) are handed here and run one after
// another, in the order they were handed, so the window thread never waits for libvlc.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace playback {

class PlayerThread {
public:
    PlayerThread();
    // Runs what is still queued, then ends the thread.
    ~PlayerThread();
    PlayerThread(const PlayerThread&) = delete;
    PlayerThread& operator=(const PlayerThread&) = delete;

    // Queues `command` behind every command handed before. A command must not throw.
    void Post(std::function<void()> command);
    // Blocks until every command handed so far has run.
    void WaitUntilIdle();
    // Whether the calling thread is this one.
    bool IsCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    bool busy_ = false;
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace playback
