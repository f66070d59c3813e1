#include "app/form/DesktopControls.h"

#include <cmath>

#include "app/form/Main.h"
#include "platform/WindowSystem.h"
#include "skinctl/TsBitBtn.h"

namespace app {

using services::MediaPlayerState;

DesktopControls::DesktopControls(TFormTV& form) : form_(form) {
    platform::WindowSystem& ws = platform::WindowSystem::Current();
    service_ = std::make_unique<services::MprisService>(
        "Telvaro", "telvaro", "telvaro", Commands(),
        [&ws](platform::LifeWatch owner, std::function<void()> call) {
            ws.PostTo(std::move(owner), std::move(call));
        });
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
    const StationPlayer& model = form.Model;
    state.PlaybackStatus =
        model.Playing() ? MediaPlayerState::Status::Playing : MediaPlayerState::Status::Stopped;
    state.Volume = model.Volume() / 100.0;
    state.Station = model.Current();
    if (const TPrg* station = model.StationOf(model.Current())) state.Title = station->Name;
    state.ArtFile = form.LogoFileOf(model.Current());
    return state;
}

services::MediaPlayerCommands DesktopControls::Commands() {
    // Each runs on the window thread, as the window's own buttons do.
    TFormTV& f = form_;
    services::MediaPlayerCommands c;
    StationPlayer& model = f.Model;
    c.PlayPause = [&model] { model.TogglePlay(); };
    c.Play = [&model] { model.Play(); };
    c.Pause = c.Stop = [&model] { model.Stop(); };
    c.Next = [&model] { model.Next(); };
    c.Previous = [&model] { model.Previous(); };
    c.SetVolume = [&model](double volume) {
        model.SetVolume(static_cast<std::int32_t>(std::lround(volume * 100)));
    };
    c.Raise = [&f] {
        platform::WindowSystem& ws = platform::WindowSystem::Current();
        if (!f.HandleAllocated()) return;
        if (ws.IsMinimized(f.Handle())) ws.Restore(f.Handle());
        ws.BringToTop(f.Handle());
        ws.SetActiveWindow(f.Handle());
    };
    c.Quit = [&f] { f.Close(); };
    return c;
}

}  // namespace app
