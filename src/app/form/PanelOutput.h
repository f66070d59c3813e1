#pragma once

#include "app/stations/StationOutput.h"

namespace playback {
class TVlcPlayer;
}

namespace app {

// The station player's output on the screen: the window's video panel, while there is one.
class PanelOutput : public StationOutput {
public:
    // The panel goes before the window does (at close); from then on nothing plays.
    void SetPanel(playback::TVlcPlayer* panel) { panel_ = panel; }

    void Play(const std::string& address) override;
    void PlayWithHeaders(const std::string& address, const StreamHeaders& headers) override;
    void PauseOrStop() override;
    void SetVolume(int level) override;
    void SetMute(bool muted) override;
    void SetAspectRatio(const std::string& ratio) override;

private:
    playback::TVlcPlayer* panel_ = nullptr;
};

}  // namespace app
