#pragma once

#include <functional>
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
    // While set, every libvlc call a panel makes appends its exported name, in the order made
    // (event callbacks are not noted). The calls come from the window thread and from the
    // panels' player threads: read the log once the player is idle (WaitForCommands).
    std::vector<std::string>* CallLog = nullptr;
    // While set, called with the exported name before each libvlc call a panel makes, on the
    // thread that makes it: a test can see where a call runs, or make it slow.
    std::function<void(const std::string& name)> BeforeCall = nullptr;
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
