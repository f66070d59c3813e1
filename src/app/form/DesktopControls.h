#pragma once

#include <memory>

#include "platform/WindowTypes.h"
#include "services/MprisService.h"

namespace app {

class TFormTV;
class StationPlayer;

// The main window on the desktop's media controls (media keys, the sound menu): their commands
// run the window's own handlers, and what the window plays is announced after every round of
// work of the window thread — nothing runs while the program is idle. Without a session bus the
// window simply has no remote control.
class DesktopControls {
public:
    explicit DesktopControls(TFormTV& form);
    ~DesktopControls();
    DesktopControls(const DesktopControls&) = delete;
    DesktopControls& operator=(const DesktopControls&) = delete;

    bool Connected() const { return service_ && service_->Connected(); }
    // The window's state as the desktop sees it.
    static services::MediaPlayerState StateOf(const TFormTV& form);
    // What the desktop is told of playing: whether pictures or sound come, not whether play
    // was pressed.
    static services::MediaPlayerState::Status StatusOf(const StationPlayer& model);
    // `stations` on (back when negative) within the listed ones, in one station change; nothing
    // at the end it goes towards, as the window's own buttons.
    static void Skip(StationPlayer& model, int stations);

private:
    services::MediaPlayerCommands Commands();

    TFormTV& form_;
    std::unique_ptr<services::MprisService> service_;
    platform::HookId afterWork_ = 0;
};

}  // namespace app
