#pragma once

#include <cstdint>
#include <functional>

#include "platform/Bitmap32.h"
#include "platform/WindowTypes.h"

namespace skinctl {

// A cross-fade of a window from the picture it showed to a new one, stepped by a window timer
// on the window system's clock. The owner paints Frame() while Running(); each step calls
// onStep (repaint), the last one onDone after the timer is gone. A tick that finds the window
// off the screen (minimised, hidden) is the last one.
class FadeAnimation {
public:
    FadeAnimation() = default;
    ~FadeAnimation();
    FadeAnimation(const FadeAnimation&) = delete;
    FadeAnimation& operator=(const FadeAnimation&) = delete;

    // Starts fading from `from` to `to` in `steps` ticks of periodMs. Fewer than one step is
    // no fade: the caller paints the new face at once, and false is returned.
    bool Start(platform::WindowHandle window, platform::Bitmap32 from, platform::Bitmap32 to,
               int steps, unsigned periodMs, std::function<void()> onStep,
               std::function<void()> onDone);
    // Ends the fade where it is; no callback runs.
    void Stop();

    bool Running() const { return running_; }
    int Step() const { return step_; }
    int Steps() const { return steps_; }
    // The mix of the step: step × 255 ÷ steps (0 before the first tick).
    int Level() const { return steps_ > 0 ? step_ * 255 / steps_ : 255; }
    // What the window shows now.
    const platform::Bitmap32& Frame() const { return frame_; }

private:
    void Tick();

    platform::WindowHandle window_{};
    std::uintptr_t timer_ = 0;
    bool running_ = false;
    int step_ = 0;
    int steps_ = 0;
    platform::Bitmap32 from_, to_, frame_;
    std::function<void()> onStep_, onDone_;
};

}  // namespace skinctl
