/*
 * Posting appends under the mutex and then rings the wake callback; taking pops the front under
 * the same mutex, so the deque is touched only while locked.
 */
#include "platform/MessageQueue.h"

#include <utility>

namespace platform {

MessageQueue::MessageQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

void MessageQueue::Post(QueuedMessage message) {
    {
        std::lock_guard lock(mutex_);
        messages_.push_back(std::move(message));
    }
    // Rung after the lock is released, so a wake callback that posts again or reads the size does
    // not block on the non-recursive mutex.
    if (wake_) wake_();
}

void MessageQueue::PostCall(std::function<void()> call) {
    QueuedMessage m;
    m.Call = std::move(call);
    Post(std::move(m));
}

bool MessageQueue::TakeNext(QueuedMessage& message) {
    std::lock_guard lock(mutex_);
    if (messages_.empty()) return false;
    message = std::move(messages_.front());
    messages_.pop_front();
    return true;
}

std::size_t MessageQueue::Size() const {
    std::lock_guard lock(mutex_);
    return messages_.size();
}

}  // namespace platform
