#pragma once

#include "app/stations/StationOutput.h"

namespace playback {
class TVlcPlayer;
}

namespace app {

// How many stations the panel keeps warm beside the one that plays, from the program's INI
// store ([Player] WarmStations=0..3: 2, the default, the next and the previous); a store
// that cannot be read, or a value out of range, leaves the default.
int StoredWarmStations();

// The station player's output on the screen: the window's video panel, while there is one.
class PanelOutput : public StationOutput {
public:
    // The panel goes before the window does (at close); from then on nothing plays.
    void SetPanel(playback::TVlcPlayer* panel) { panel_ = panel; }
    // How many stations the panel may keep warm (0..3).
    void SetWarmStations(int count);

    void Play(const std::string& address) override;
    void PlayWithHeaders(const std::string& address, const StreamHeaders& headers) override;
    void PauseOrStop() override;
    void SetVolume(int level) override;
    void SetMute(bool muted) override;
    void SetAspectRatio(const std::string& ratio) override;
    void KeepAhead(const std::vector<AheadStation>& stations) override;

private:
    playback::TVlcPlayer* panel_ = nullptr;
};

}  // namespace app
