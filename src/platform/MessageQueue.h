#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/WindowTypes.h"

namespace platform {

struct QueuedMessage {
    WindowHandle Window = NullWindow;
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    // Set for a call posted with PostCall: run in place of a message.
    std::function<void()> Call;
};

// The posted messages of the window thread, first in first out. Any thread may post; only the
// window thread takes. Every post rings `wake`, so a loop asleep in the backend comes round.
class MessageQueue {
public:
    explicit MessageQueue(std::function<void()> wake);
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Thread-safe.
    void Post(QueuedMessage message);
    void PostCall(std::function<void()> call);

    // Takes the oldest message; false when there is none.
    bool TakeNext(QueuedMessage& message);
    std::size_t Size() const;
    bool IsEmpty() const { return Size() == 0; }

    // The loop's end, recorded when WM_QUIT is dispatched.
    void Quit(int code) { quit_ = code; }
    bool QuitRequested() const { return quit_.has_value(); }
    int QuitCode() const { return quit_.value_or(0); }

private:
    std::function<void()> wake_;
    mutable std::mutex mutex_;
    std::deque<QueuedMessage> messages_;
    std::optional<int> quit_;
};

}  // namespace platform
