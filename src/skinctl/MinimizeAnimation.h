#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/Bitmap32.h"
#include "platform/Geometry.h"
#include "platform/Region.h"
#include "platform/WindowTypes.h"

namespace skin {
class TvlFormAnimation;
}

namespace skinctl {

// The minimise effect of a skinned form: a borderless popup showing the form's picture shrinks
// from the form's place toward the bottom of the screen, or, undone, grows from there back to
// the form's place. It steps on a timer of the popup, on the window system's clock, and ends
// exactly when its time is over: the popup goes, then `done` runs.
class MinimizeAnimation {
public:
    enum class Direction { Shrink, Grow };
    static constexpr unsigned StepMs = 10;

    MinimizeAnimation() = default;
    ~MinimizeAnimation();
    MinimizeAnimation(const MinimizeAnimation&) = delete;
    MinimizeAnimation& operator=(const MinimizeAnimation&) = delete;

    // Shows the first frame at once. A time of 0 is no animation: false, nothing shown.
    // `hidden`, when given, is a window kept off the screen (by an empty window region) while
    // the picture moves, and until `done` has run.
    bool Start(platform::Bitmap32 picture, const platform::Rect& form, Direction direction,
               unsigned timeMs, std::function<void()> done,
               platform::WindowHandle hidden = platform::WindowHandle{});
    // Ends it where it is; `done` does not run.
    void Stop();
    bool Running() const { return !platform::IsNull(popup_); }
    // The popup that shows the frames (NullWindow when not running).
    platform::WindowHandle Popup() const { return popup_; }

    // Where the picture stands `elapsedMs` into an animation of `timeMs`: the edges move in a
    // straight line between the form's rectangle and a tenth of it standing on the bottom of
    // the screen below the form's middle.
    static platform::Rect FrameRect(const platform::Rect& form, platform::Size screen,
                                    Direction direction, std::uint64_t elapsedMs, unsigned timeMs);

private:
    void Tick();
    void EndPopup();
    void ShowHidden();

    platform::WindowHandle popup_{};
    platform::Bitmap32 picture_;
    platform::Rect form_;
    Direction direction_ = Direction::Shrink;
    unsigned timeMs_ = 0;
    std::uint64_t startMs_ = 0;
    std::function<void()> done_;
    platform::WindowHandle hidden_{};
    std::optional<platform::Region> hiddenRegion_;
};

// A skinned form's WM_SYSCOMMAND with the minimise animation when the skin's settings ask for
// it (active, with a time): SC_MINIMIZE of a shown form shrinks its picture, then `passOn`
// minimises it; SC_RESTORE of a minimised form grows the picture back, then `passOn` restores
// it; the form leaves the screen as its picture starts to shrink. True when the command was taken (a command arriving while the animation runs is dropped);
// false for every other command and when no animation is due, for the caller to pass on.
bool AnimateMinimizing(MinimizeAnimation& animation, platform::WindowHandle form,
                       const skin::TvlFormAnimation& settings, platform::WPARAM command,
                       std::function<void()> passOn);

}  // namespace skinctl
