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
    // Lets the command that runs now finish, drops whatever was queued behind it but the last
    // command handed (the owner's teardown) and the dropped commands' own clean-ups, runs
    // those in their order, then ends the thread.
    ~PlayerThread();
    PlayerThread(const PlayerThread&) = delete;
    PlayerThread& operator=(const PlayerThread&) = delete;

    // Queues `command` behind every command handed before. `whenDropped` runs in its place, on
    // this thread and in the same order, when the thread ends before the command ran: what the
    // command would have given back (a reference it holds) is given back then. Neither may
    // throw.
    void Post(std::function<void()> command, std::function<void()> whenDropped = {});
    // Drops every command queued and not yet started, leaving their clean-ups in their place
    // (the command running now finishes). What the dropped commands hold goes here.
    void DropQueued();
    // Blocks until every command handed so far has run.
    void WaitUntilIdle();
    // Whether the calling thread is this one.
    bool IsCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    void Run();
    struct Queued {
        std::function<void()> Command;
        std::function<void()> WhenDropped;
    };
    std::deque<Queued> TakeQueued();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Queued> queue_;
    bool busy_ = false;
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace playback
