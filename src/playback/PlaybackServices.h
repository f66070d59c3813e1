#pragma once

#include <functional>
#include <string>
#include <vector>

namespace playback {

// What the players' libvlc runtime takes from outside: where libvlc is loaded from, the user's
// settings the program keeps elsewhere, and a listener for the libvlc calls the players make.
// Whoever makes the runtime (the program at its start, a test) fills it in; the defaults are
// the program's own behaviour with no settings.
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
    // The video output the user stored ("gl", "x11", "auto" or empty; see VideoOutput.h), read
    // by the owner from the program's settings.
    std::string StoredVideoOutput = {};
    // Where the libvlc modules a run needed are written down for the next start, which loads
    // them ahead (see LibvlcModuleList.h); empty keeps no list.
    std::string ModuleListPath = {};
};

}  // namespace playback
