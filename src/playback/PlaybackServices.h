#pragma once

#include <string>
#include <vector>

namespace playback {

// What the player panels take from outside: the directory libvlc is loaded from, and a listener
// for the libvlc calls they make. libvlc is loaded once for the whole process, so these belong
// to the process as well: the program runs on the defaults; whoever needs others (a test)
// installs them with ScopedPlaybackServices.
struct PlaybackServices {
    // The Program directory libvlc is loaded from; empty: the directory of the running program
    // file.
    std::string ProgramDirectory;
    // While set, every libvlc call a panel makes appends its exported name (window thread only;
    // event callbacks are not noted).
    std::vector<std::string>* CallLog = nullptr;
};

// The services in force.
const PlaybackServices& CurrentPlaybackServices();

// Puts `services` in force for its lifetime, then the ones before. libvlc is loaded afresh
// under them, and again after them: the loaded module is forgotten on both ends (never
// unloaded). Changes through Services() count from the next libvlc call or load.
class ScopedPlaybackServices {
public:
    explicit ScopedPlaybackServices(PlaybackServices services);
    ~ScopedPlaybackServices();
    ScopedPlaybackServices(const ScopedPlaybackServices&) = delete;
    ScopedPlaybackServices& operator=(const ScopedPlaybackServices&) = delete;

    PlaybackServices& Services() { return services_; }

private:
    PlaybackServices services_;
    const PlaybackServices* previous_;
};

}  // namespace playback
