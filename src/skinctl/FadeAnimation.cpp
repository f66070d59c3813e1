#include "skinctl/FadeAnimation.h"

#include <utility>

#include "platform/WindowSystem.h"
#include "skinctl/DisabledFace.h"
#include "skinctl/OnScreen.h"

namespace skinctl {

namespace {
// One timer id per window is enough: a window runs one fade at a time.
constexpr std::uintptr_t FadeTimerId = 0xFADE;
}  // namespace

FadeAnimation::~FadeAnimation() { Stop(); }

bool FadeAnimation::Start(platform::WindowHandle window, platform::Bitmap32 from,
                          platform::Bitmap32 to, int steps, unsigned periodMs,
                          std::function<void()> onStep, std::function<void()> onDone) {
    Stop();
    if (steps < 1 || platform::IsNull(window) || !platform::WindowSystem::HasCurrent())
        return false;
    window_ = window;
    from_ = std::move(from);
    to_ = std::move(to);
    frame_ = from_;
    steps_ = steps;
    step_ = 0;
    onStep_ = std::move(onStep);
    onDone_ = std::move(onDone);
    running_ = true;
    timer_ = platform::WindowSystem::Current().SetTimer(
        window_, FadeTimerId, periodMs, [this](platform::WindowHandle, std::uintptr_t) { Tick(); });
    return true;
}

void FadeAnimation::Stop() {
    if (!running_) return;
    running_ = false;
    if (platform::WindowSystem::HasCurrent() && platform::WindowSystem::Current().IsWindow(window_))
        platform::WindowSystem::Current().KillTimer(window_, timer_);
    timer_ = 0;
}

void FadeAnimation::Tick() {
    if (!running_) return;
    // Nobody sees a fade while its window is off the screen: it ends at once, on the new face.
    step_ = IsOnScreen(window_) ? step_ + 1 : steps_;
    if (step_ >= steps_)
        frame_ = to_;
    else
        CrossFade(from_, to_, Level(), frame_);
    // Copies: a callback may start the next fade, which replaces them.
    auto onStep = onStep_;
    if (onStep) onStep();
    if (step_ < steps_ || !running_) return;
    Stop();
    auto onDone = onDone_;
    if (onDone) onDone();
}

}  // namespace skinctl
