#include "playback/PlayerThread.h"

#include <utility>

namespace playback {

PlayerThread::PlayerThread() : thread_([this] { Run(); }) {}

PlayerThread::~PlayerThread() {
    std::deque<Queued> dropped;
    {
        std::lock_guard lock(mutex_);
        // A player that goes needs only its owner's last word: the plays, stops and settings
        // queued before it are for a picture nobody will see, and a burst of station changes
        // would hold the close for as long as libvlc takes to open and stop each stream. Their
        // clean-ups still run, in order, before the last word.
        if (queue_.size() > 1) {
            Queued last = std::move(queue_.back());
            queue_.pop_back();
            dropped = TakeQueued();
            queue_.push_back(std::move(last));
        }
        ending_ = true;
    }
    wake_.notify_one();
    dropped.clear();  // what they hold goes here, outside the lock
    thread_.join();
}

void PlayerThread::DropQueued() {
    std::deque<Queued> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped = TakeQueued();
    }
    wake_.notify_one();
}

// Under the lock: the queue's commands, their clean-ups left queued in their place.
std::deque<PlayerThread::Queued> PlayerThread::TakeQueued() {
    std::deque<Queued> dropped;
    dropped.swap(queue_);
    // A clean-up left queued is its own clean-up: dropped once more, it stays.
    for (Queued& q : dropped)
        if (q.WhenDropped) queue_.push_back({q.WhenDropped, std::move(q.WhenDropped)});
    return dropped;
}

void PlayerThread::Post(std::function<void()> command, std::function<void()> whenDropped) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({std::move(command), std::move(whenDropped)});
    }
    wake_.notify_one();
}

void PlayerThread::WaitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void PlayerThread::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return ending_ || !queue_.empty(); });
        // Ending only once the queue is empty: the teardown is the last command handed.
        if (queue_.empty()) return;
        std::function<void()> command = std::move(queue_.front().Command);
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        command();
        command = nullptr;  // whatever the command held goes before the idle report
        lock.lock();
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
}

}  // namespace playback
