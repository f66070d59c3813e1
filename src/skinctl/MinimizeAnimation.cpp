/*
 * Runs the minimise and restore effect. AnimateMinimizing filters system commands and starts a
 * MinimizeAnimation with the form's surface picture. Start opens a topmost popup that stretches
 * the picture, may take the form off the screen with an empty region, and sets a step timer. Each
 * Tick moves the popup to FrameRect for the elapsed time. When the time is over, Tick destroys the
 * popup, runs done, then gives the form its saved region back. Stop, also called by the
 * destructor, ends both without done.
 */
#include "skinctl/MinimizeAnimation.h"

#include <algorithm>
#include <utility>

#include "platform/WindowSystem.h"
#include "skin/SkinSettings.h"
#include "skinctl/PictureWindow.h"

namespace skinctl {

using platform::Rect;
using platform::WindowHandle;
using platform::WindowSystem;

namespace {
constexpr std::uintptr_t StepTimerId = 1;

// Computed in 64 bits so distance times elapsed cannot overflow; from 100 to 0 at 50 of 200 ms
// gives 100 + (-100 * 50 / 200) = 75.
int Between(int from, int to, std::uint64_t elapsed, unsigned time) {
    return from + int((std::int64_t(to) - from) * std::int64_t(elapsed) / std::int64_t(time));
}
}  // namespace

MinimizeAnimation::~MinimizeAnimation() { Stop(); }

Rect MinimizeAnimation::FrameRect(const Rect& form, platform::Size screen, Direction direction,
                                  std::uint64_t elapsedMs, unsigned timeMs) {
    // A tenth of the form, at least 1 pixel: a 400x300 form from 100 to 500 ends as 40x30 at left
    // 280, standing on the screen's bottom.
    const int width = std::max(1, form.Width() / 10);
    const int height = std::max(1, form.Height() / 10);
    const Rect bottom = Rect::FromSize((form.Left + form.Right) / 2 - width / 2,
                                       screen.Height - height, width, height);
    // Late ticks are capped at the end position instead of overshooting it.
    const std::uint64_t elapsed = std::min<std::uint64_t>(elapsedMs, timeMs);
    const Rect& from = direction == Direction::Shrink ? form : bottom;
    const Rect& to = direction == Direction::Shrink ? bottom : form;
    if (timeMs == 0) return to;
    return Rect{Between(from.Left, to.Left, elapsed, timeMs),
                Between(from.Top, to.Top, elapsed, timeMs),
                Between(from.Right, to.Right, elapsed, timeMs),
                Between(from.Bottom, to.Bottom, elapsed, timeMs)};
}

bool MinimizeAnimation::Start(platform::Bitmap32 picture, const Rect& form, Direction direction,
                              unsigned timeMs, std::function<void()> done, WindowHandle hidden) {
    // Any running animation ends first, without its done.
    Stop();
    if (timeMs == 0 || picture.Empty() || !WindowSystem::HasCurrent()) return false;
    WindowSystem& ws = WindowSystem::Current();
    // The state is set before the popup exists, because the paint callback reads picture_.
    picture_ = std::move(picture);
    form_ = form;
    direction_ = direction;
    timeMs_ = timeMs;
    done_ = std::move(done);
    startMs_ = ws.GetClock().NowMs();

    platform::CreateParams p;
    p.ClassName = "TsMinimizeAnimation";
    p.Style = platform::WS_POPUP;
    p.ExStyle = platform::WS_EX_TOPMOST | platform::WS_EX_TOOLWINDOW;
    p.Bounds = FrameRect(form_, ws.GetBackend().ScreenSize(), direction_, 0, timeMs_);
    // The callbacks capture this; the destructor's Stop destroys the popup.
    popup_ = CreatePictureWindow(p, [this](platform::Canvas& canvas, const Rect& client) {
        canvas.StretchBlt(client, picture_, picture_.Bounds());
    });
    // A failed popup returns false before the hidden window is touched.
    if (platform::IsNull(popup_)) return false;
    ws.ShowWindow(popup_, true);
    ws.UpdateWindow(popup_);
    if (!platform::IsNull(hidden) && ws.IsWindow(hidden)) {
        hidden_ = hidden;
        // The form's current region is saved, and ShowHidden gives it back.
        hiddenRegion_ = ws.GetWindowRegion(hidden);
        ws.SetWindowRegion(hidden, platform::Region());
    }
    ws.SetTimer(popup_, StepTimerId, StepMs, [this](WindowHandle, std::uintptr_t) { Tick(); });
    return true;
}

void MinimizeAnimation::Stop() {
    EndPopup();
    ShowHidden();
}

void MinimizeAnimation::EndPopup() {
    // std::exchange clears popup_ first, so Running is false even when the window is already gone.
    const WindowHandle popup = std::exchange(popup_, WindowHandle{});
    if (!platform::IsNull(popup) && WindowSystem::HasCurrent() &&
        WindowSystem::Current().IsWindow(popup))
        WindowSystem::Current().DestroyWindow(popup);
}

void MinimizeAnimation::ShowHidden() {
    const WindowHandle hidden = std::exchange(hidden_, WindowHandle{});
    if (!platform::IsNull(hidden) && WindowSystem::HasCurrent() &&
        WindowSystem::Current().IsWindow(hidden))
        WindowSystem::Current().SetWindowRegion(hidden, std::exchange(hiddenRegion_, std::nullopt));
}

void MinimizeAnimation::Tick() {
    if (!Running()) return;
    WindowSystem& ws = WindowSystem::Current();
    const std::uint64_t elapsed = ws.GetClock().NowMs() - startMs_;
    // The order matters: the popup goes, done runs, and only then does the form reappear.
    if (elapsed >= timeMs_) {
        EndPopup();
        // A copy: `done` may start the next animation, which replaces it. The hidden window
        // stays away until `done` has minimised it, so it does not flash on the way.
        auto done = done_;
        if (done) done();
        ShowHidden();
        return;
    }
    ws.MoveWindow(popup_,
                  FrameRect(form_, ws.GetBackend().ScreenSize(), direction_, elapsed, timeMs_));
    ws.UpdateWindow(popup_);
}

bool AnimateMinimizing(MinimizeAnimation& animation, WindowHandle form,
                       const skin::TvlFormAnimation& settings, platform::WPARAM command,
                       std::function<void()> passOn) {
    // The low four bits of a WM_SYSCOMMAND value are masked off before comparing, as the window
    // system uses them internally.
    const platform::WPARAM kind = command & 0xFFF0;
    if (kind != platform::SC_MINIMIZE && kind != platform::SC_RESTORE) return false;
    // A command arriving mid-animation is taken and dropped.
    if (animation.Running()) return true;
    if (!settings.Active || settings.Time == 0 || !WindowSystem::HasCurrent()) return false;
    WindowSystem& ws = WindowSystem::Current();
    const bool minimized = ws.IsMinimized(form);
    // Minimise animates only a shown, not yet minimised form; restore animates only a minimised
    // one.
    if (kind == platform::SC_MINIMIZE ? (minimized || !ws.IsWindowVisible(form)) : !minimized)
        return false;
    const platform::Bitmap32* picture = ws.SurfacePixels(form);
    if (!picture) return false;
    const auto direction = kind == platform::SC_MINIMIZE ? MinimizeAnimation::Direction::Shrink
                                                         : MinimizeAnimation::Direction::Grow;
    // Only minimising takes the form off the screen; restoring leaves that to passOn.
    const WindowHandle hidden = kind == platform::SC_MINIMIZE ? form : WindowHandle{};
    // A false result from Start lets the caller pass the command on.
    return animation.Start(*picture, ws.GetWindowRect(form), direction, settings.Time,
                           std::move(passOn), hidden);
}

}  // namespace skinctl
