#pragma once

#include <functional>

#include "platform/WindowTypes.h"

namespace skinctl {

// Whether a window can be seen: it and its ancestors are shown and its top-level window is
// not minimised. An animation has nothing to do while its window cannot be seen.
bool IsOnScreen(platform::WindowHandle window);

// Waits, without a timer, for a window to be on the screen again. It looks after every round
// of the window system's loop that did some work (a window never comes back without some), so
// a minimised program that idles is not woken for it. `shown` runs once; the wait also ends
// with Cancel or when the object goes.
class ScreenWait {
public:
    ScreenWait() = default;
    ~ScreenWait();
    ScreenWait(const ScreenWait&) = delete;
    ScreenWait& operator=(const ScreenWait&) = delete;

    // `window` is asked anew at each look: a control's window may be made or replaced while
    // it waits.
    void Start(std::function<platform::WindowHandle()> window, std::function<void()> shown);
    void Cancel();
    bool Waiting() const { return hook_ != 0; }

private:
    void Look();

    std::function<platform::WindowHandle()> window_;
    std::function<void()> shown_;
    platform::HookId hook_ = 0;
};

}  // namespace skinctl
