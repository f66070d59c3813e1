/*
 * Connects the main window to a media-player service. The constructor builds the service with
 * commands that press the window's own buttons, and with a dispatcher that posts each call onto
 * the window system's queue. Once connected, it publishes the window's state right away and again
 * after each batch of window work. The destructor removes that handler only while a window system
 * still exists, then drops the service.
 */
#include "app/DesktopControls.h"

#include <cmath>

#include "app/Main.h"
#include "platform/WindowSystem.h"
#include "skinctl/TsBitBtn.h"

namespace app {

using services::MediaPlayerState;

DesktopControls::DesktopControls(TFormTV& form) : form_(form) {
    platform::WindowSystem& ws = platform::WindowSystem::Current();
    service_ = std::make_unique<services::MprisService>(
        "Telvaro", "telvaro", "telvaro", Commands(),
        [&ws](std::function<void()> call) { ws.PostCall(std::move(call)); });
    // Without a connection no after-work handler is added, and the destructor skips removal while
    // afterWork_ is 0.
    if (!service_->Connected()) return;
    service_->Update(StateOf(form_));
    afterWork_ = ws.AddAfterWorkHandler([this] { service_->Update(StateOf(form_)); });
}

DesktopControls::~DesktopControls() {
    if (afterWork_ != 0 && platform::WindowSystem::HasCurrent())
        platform::WindowSystem::Current().RemoveAfterWorkHandler(afterWork_);
    service_.reset();
}

MediaPlayerState DesktopControls::StateOf(const TFormTV& form) {
    MediaPlayerState state;
    state.PlaybackStatus =
        form.PlaysNow() ? MediaPlayerState::Status::Playing : MediaPlayerState::Status::Stopped;
    // The window keeps volume as 0–100 and the state carries 0.0–1.0, so 75 becomes 0.75.
    state.Volume = form.Volume / 100.0;
    state.Station = form.CurrentStation;
    if (const TPrg* station = form.StationOf(form.CurrentStation)) state.Title = station->Name;
    state.ArtFile = form.LogoFileOf(form.CurrentStation);
    return state;
}

services::MediaPlayerCommands DesktopControls::Commands() {
    // Each runs on the window thread, as the window's own buttons do.
    TFormTV& f = form_;
    services::MediaPlayerCommands c;
    c.PlayPause = [&f] { f.btnPlayClick(f.btnPlay); };
    c.Play = [&f] {
        if (!f.PlaysNow()) f.btnPlayClick(f.btnPlay);
    };
    // Pause and Stop share one command that only toggles while playing, so neither can ever start
    // playback.
    c.Pause = c.Stop = [&f] {
        if (f.PlaysNow()) f.btnPlayClick(f.btnPlay);
    };
    c.Next = [&f] { f.btnNextClick(f.btnNext); };
    c.Previous = [&f] { f.btnPrevClick(f.btnPrev); };
    c.SetVolume = [&f](double volume) {
        // This reverses the mapping above: 0.754 rounds to 75, and 1.5 gives 150, which
        // SetVolumeLevel clamps to 100.
        f.SetVolumeLevel(static_cast<std::int32_t>(std::lround(volume * 100)));
    };
    c.Raise = [&f] {
        platform::WindowSystem& ws = platform::WindowSystem::Current();
        // Without an allocated handle there is no window to restore or raise.
        if (!f.HandleAllocated()) return;
        if (ws.IsMinimized(f.Handle())) ws.Restore(f.Handle());
        ws.BringToTop(f.Handle());
        ws.SetActiveWindow(f.Handle());
    };
    c.Quit = [&f] { f.Close(); };
    return c;
}

}  // namespace app
