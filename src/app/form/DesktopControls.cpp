#include "app/form/DesktopControls.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "app/form/Main.h"
#include "app/stations/LegacyText.h"
#include "app/stations/StreamTexts.h"
#include "os/FileAddress.h"
#include "platform/WindowSystem.h"
#include "skinctl/TsBitBtn.h"

namespace app {

using services::MediaPlayerState;

namespace {

// A station's name or address as UTF-8: an 8-bit station list is in Windows-1250, which the
// import reads the same way.
std::string AsUtf8(const std::string& text) {
    return IsUtf8(text) ? text : Windows1250ToUtf8(text);
}

bool IsRegularFile(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// The address as a URL: a web address as it stands, a file (a plain name is one in the program
// directory, where the program runs) as its file:// address.
std::string UrlOf(const std::string& address, const std::string& programDir) {
    if (address.find("://") != std::string::npos) return AsUtf8(address);
    const std::string path = !address.empty() && address[0] == '/' ? address : programDir + address;
    return IsRegularFile(path) ? os::FileAddress(path) : AsUtf8(address);
}

}  // namespace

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

// Playing only once pictures or sound come, and for as long as they keep coming or the
// watchdog has not yet stepped in; a station still opening, buffering or being reconnected is
// paused as far as the desktop can tell; one given up on is stopped.
MediaPlayerState::Status DesktopControls::StatusOf(const StationPlayer& model) {
    if (!model.Playing()) return MediaPlayerState::Status::Stopped;
    switch (model.Stream().State) {
        case StreamState::Playing:
        case StreamState::Stalled: return MediaPlayerState::Status::Playing;
        case StreamState::Stopped:
        case StreamState::Failed: return MediaPlayerState::Status::Stopped;
        default: return MediaPlayerState::Status::Paused;
    }
}

MediaPlayerState DesktopControls::StateOf(const TFormTV& form) {
    MediaPlayerState state;
    const StationPlayer& model = form.Model;
    state.PlaybackStatus = StatusOf(model);
    // While the stream does not play, the desktop says what it does instead.
    if (state.PlaybackStatus != MediaPlayerState::Status::Playing)
        state.Comment = StreamTexts::OverlayText(model.Stream());
    state.Volume = model.Volume() / 100.0;
    state.Station = model.Current();
    if (const TPrg* station = model.StationOf(model.Current())) {
        state.Title = AsUtf8(station->Name);
        state.Url = UrlOf(station->Address, form.ProgramDir);
        // With a guide the widget shows what is on, by the station; the programme's
        // description is the comment while the stream plays.
        if (const guide::NowAndNext on = form.NowAndNextOf(model.Current()); on.Now) {
            state.Artist = state.Title;
            state.Title = std::string(on.Now->Title);
            if (state.PlaybackStatus == MediaPlayerState::Status::Playing)
                state.Comment = std::string(on.Now->Description);
        }
    }
    // Only a logo that is there: a station without one would name "TvIcons/.bmp". Without a
    // bitmap of the program's, the playlist's logo once it is in the cache.
    if (std::string logo = form.ArtFileOf(model.Current()); IsRegularFile(logo))
        state.ArtFile = logo;
    return state;
}

void DesktopControls::Skip(StationPlayer& model, int stations) {
    const std::int32_t current = model.Current();
    const std::int32_t last = model.ListedCount();
    std::int32_t target = current;
    if (stations > 0 && current < last)
        target = current + std::min(stations, last - current);
    else if (stations < 0 && current > 1)
        target = current - std::min(-stations, current - 1);
    if (target != current) model.Select(target);
}

services::MediaPlayerCommands DesktopControls::Commands() {
    // Each runs on the window thread, as the window's own buttons do.
    TFormTV& f = form_;
    services::MediaPlayerCommands c;
    StationPlayer& model = f.Model;
    c.PlayPause = [&model] { model.TogglePlay(); };
    c.Play = [&model] { model.Play(); };
    c.Pause = c.Stop = [&model] { model.Stop(); };
    c.Skip = [&model](int stations) { Skip(model, stations); };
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
