/*
 * Tests whether a window can be seen, and ScreenWait waits for that through an after-work handler
 * of the window system rather than a timer. Each Look asks window_ for the current handle; once
 * that window is on screen, the handler is removed and shown runs.
 */
#include "skinctl/OnScreen.h"

#include <utility>

#include "platform/WindowSystem.h"

namespace skinctl {

using platform::WindowSystem;

bool IsOnScreen(platform::WindowHandle window) {
    if (platform::IsNull(window) || !WindowSystem::HasCurrent()) return false;
    const WindowSystem& ws = WindowSystem::Current();
    return ws.IsWindow(window) && ws.IsWindowVisible(window) &&
           !ws.IsMinimized(ws.GetTopLevel(window));
}

ScreenWait::~ScreenWait() { Cancel(); }

void ScreenWait::Start(std::function<platform::WindowHandle()> window,
                       std::function<void()> shown) {
    window_ = std::move(window);
    shown_ = std::move(shown);
    // Calling Start again while waiting only replaces the callbacks and keeps the handler.
    if (hook_ != 0 || !WindowSystem::HasCurrent()) return;
    hook_ = WindowSystem::Current().AddAfterWorkHandler([this] { Look(); });
}

void ScreenWait::Cancel() {
    if (hook_ == 0) return;
    if (WindowSystem::HasCurrent()) WindowSystem::Current().RemoveAfterWorkHandler(hook_);
    hook_ = 0;
}

void ScreenWait::Look() {
    if (!IsOnScreen(window_())) return;
    // The handler is cancelled before shown runs, so a Start inside shown registers a fresh one.
    Cancel();
    // A copy: the call may start another wait, which replaces it.
    auto shown = shown_;
    shown();
}

}  // namespace skinctl
