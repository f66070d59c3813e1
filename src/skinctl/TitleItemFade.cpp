/*
 * Drives one click-through layered popup per object. FadeIn closes any earlier window, creates a
 * new one that paints the held picture, and starts a single timer that calls Tick every StepMs.
 * Tick raises the opacity step by step to 255 and then keeps polling the watch on that same timer.
 * FadeOut reuses the timer id to lower the opacity until it falls below one step, and then closes
 * the window. The destructor also closes it, so the paint and timer callbacks that capture this
 * cannot outlive the object.
 */
#include "skinctl/TitleItemFade.h"

#include <algorithm>
#include <utility>

#include "platform/WindowSystem.h"
#include "skinctl/OnScreen.h"
#include "skinctl/PictureWindow.h"

namespace skinctl {

using platform::WindowHandle;
using platform::WindowSystem;

namespace {
constexpr std::uintptr_t FadeTimerId = 1;
}  // namespace

TitleItemFade::~TitleItemFade() { Close(); }

bool TitleItemFade::FadeIn(WindowHandle form, const platform::Rect& screen,
                           platform::Bitmap32 picture, bool topMost, Watch watch) {
    // Clearing first means a second FadeIn always starts again from opacity 0 with a fresh window.
    Close();
    if (!WindowSystem::HasCurrent() || picture.Empty() || screen.IsEmpty()) return false;
    WindowSystem& ws = WindowSystem::Current();
    picture_ = std::move(picture);
    watch_ = std::move(watch);
    form_ = form;

    platform::CreateParams p;
    p.ClassName = "TvlTitleItemFade";
    p.Style = platform::WS_POPUP;
    // Click-through: the form under it keeps getting the pointer, so the item stays hot.
    p.ExStyle = platform::WS_EX_TOOLWINDOW | platform::WS_EX_TRANSPARENT | platform::WS_EX_LAYERED |
                (topMost ? platform::WS_EX_TOPMOST : 0u);
    p.Bounds = screen;
    p.Owner = form;
    // The paint callback reads picture_ through this, so the picture must stay alive as long as
    // the window does.
    window_ = CreatePictureWindow(p, [this](platform::Canvas& canvas, const platform::Rect&) {
        canvas.BitBlt(picture_.Bounds(), picture_, platform::Point{0, 0});
    });
    if (platform::IsNull(window_)) return false;
    alpha_ = 0;
    step_ = 0;
    direction_ = 1;
    // Opacity is set to 0 before the window is shown, so the window never appears at full strength
    // for a frame.
    ws.SetLayeredAlpha(window_, 0);
    ws.ShowWindow(window_, true);
    ws.UpdateWindow(window_);
    ws.SetTimer(window_, FadeTimerId, StepMs, [this](WindowHandle, std::uintptr_t) { Tick(); });
    return true;
}

void TitleItemFade::FadeOut() {
    if (!Showing() || direction_ < 0) return;
    direction_ = -1;
    WindowSystem::Current().SetTimer(window_, FadeTimerId, StepMs,
                                     [this](WindowHandle, std::uintptr_t) { Tick(); });
}

void TitleItemFade::Close() {
    const WindowHandle window = std::exchange(window_, WindowHandle{});
    direction_ = 0;
    alpha_ = 0;
    if (!platform::IsNull(window) && WindowSystem::HasCurrent() &&
        WindowSystem::Current().IsWindow(window))
        WindowSystem::Current().DestroyWindow(window);
}

void TitleItemFade::Tick() {
    WindowSystem& ws = WindowSystem::Current();
    if (direction_ > 0) {
        ++step_;
        // The opacity runs 25, 50, …, 225 over nine ticks. The tenth tick sets 255, not 10 × 25 =
        // 250, and the watching phase begins.
        alpha_ = step_ >= Steps ? 255 : step_ * AlphaStep;
        if (step_ >= Steps) direction_ = 0;
        ws.SetLayeredAlpha(window_, std::uint8_t(alpha_));
        return;
    }
    if (direction_ < 0) {
        alpha_ -= AlphaStep;
        // From 255 the opacity drops to 230, 205, …, 30, and then to 5, which is below 25, so the
        // tenth tick closes the window. From 100 the steps are 75, 50, 25, then 0, which closes
        // it.
        if (alpha_ < AlphaStep) {
            Close();
            return;
        }
        ws.SetLayeredAlpha(window_, std::uint8_t(alpha_));
        return;
    }
    // The pointer may rest where the item was when the form is minimised: the watching ends
    // with the form leaving the screen too.
    if (watch_.PointerOver && watch_.PointerOver() && IsOnScreen(form_)) return;
    // The timer is killed before PointerLeft runs, so a FadeOut made inside the callback can set
    // its own timer with the same id.
    ws.KillTimer(window_, FadeTimerId);
    // A copy: the callback may fade this window out or close it.
    auto left = watch_.PointerLeft;
    if (left) left();
}

}  // namespace skinctl
