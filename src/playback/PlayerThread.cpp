#include "playback/PlayerThread.h"

#include <utility>

namespace playback {

PlayerThread::PlayerThread() : thread_([this] { Run(); }) {}

PlayerThread::~PlayerThread() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void PlayerThread::Post(std::function<void()> command) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(command));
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
        std::function<void()> command = std::move(queue_.front());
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
