#pragma once

#include <cstdint>
#include <functional>

#include "platform/Bitmap32.h"
#include "platform/Geometry.h"
#include "platform/WindowTypes.h"

namespace skinctl {

// The fade of a caption item into its hot look: a click-through layered window laid over the
// item shows the new look while its opacity climbs on a window timer, and sinks again when the
// item goes back. Once faded in it stays and watches the pointer on the same timer: the pointer
// can leave the item through the form's edge, or over a window above it, without the form
// hearing of it. The watching also ends when the form leaves the screen.
class TitleItemFade {
public:
    static constexpr unsigned StepMs = 12;
    static constexpr int Steps = 10;
    static constexpr int AlphaStep = 255 / Steps;

    struct Watch {
        std::function<bool()> PointerOver;  // whether the pointer is still over the item
        std::function<void()> PointerLeft;  // it is not: the watching has ended
    };

    TitleItemFade() = default;
    ~TitleItemFade();
    TitleItemFade(const TitleItemFade&) = delete;
    TitleItemFade& operator=(const TitleItemFade&) = delete;

    // Lays `picture` over `screen` (the item on the screen) just above `form` and fades it in.
    // False when no window could be made: the caller then shows the new look itself.
    bool FadeIn(platform::WindowHandle form, const platform::Rect& screen,
                platform::Bitmap32 picture, bool topMost, Watch watch);
    // Lowers the opacity from where it stands and destroys the window at the end.
    void FadeOut();
    // Takes the window away at once.
    void Close();

    // The window is up (fading in, shown, or fading out).
    bool Showing() const { return !platform::IsNull(window_); }
    bool FadingOut() const { return Showing() && direction_ < 0; }
    // The window's opacity now (0..255).
    int Alpha() const { return alpha_; }
    platform::WindowHandle Window() const { return window_; }

private:
    void Tick();

    platform::WindowHandle window_{};
    platform::WindowHandle form_{};
    platform::Bitmap32 picture_;
    Watch watch_;
    int alpha_ = 0;
    int step_ = 0;
    // +1 fading in, 0 faded in and watching, -1 fading out.
    int direction_ = 0;
};

}  // namespace skinctl
