#pragma once

#include <stop_token>
#include <string>
#include <vector>

namespace playback {

// The plugin modules libvlc loaded in a run, kept in a small file so that the next start can
// load them ahead, once its window shows and before the user clicks play. libvlc
// loads its modules only when a stream is opened (access, demuxer, decoder, video output, each
// with the libraries it links: libavcodec alone takes some 15 ms), all on the way from the play
// command to the first picture; loaded ahead, libvlc finds them in place and that way is about
// half as long.
//
// The file is only a cache, and an outside input: one that is missing, damaged or from another
// layout is an empty list, and every line is checked before anything is loaded from it (an
// absolute path to a regular file named lib*_plugin.so, one folder deep inside the plugin folder
// of the libvlc that runs, also once symbolic links are resolved). A list older than
// `ModuleListLifetimeDays` is not used, so that the modules of streams no longer watched drop
// out: the run then writes down afresh what it needed.
inline constexpr int ModuleListLifetimeDays = 30;

// The plugin folder of the libvlc loaded in this process (the folder the loaded
// ".../plugins/<kind>/lib*_plugin.so" files lie in), or empty when none is loaded yet. libvlc
// loads a few modules as its instance is made, so after libvlc_new there is one.
std::string LoadedPluginFolder();

// The modules of `pluginFolder` loaded in this process, in the order they were loaded.
std::vector<std::string> LoadedModules(const std::string& pluginFolder);

// The modules listed in `path` that may be loaded from `pluginFolder`, in the listed order.
// Empty when the file is missing, unreadable, not a module list, too large, or older than
// the lifetime; a line that fails a check is left out alone.
std::vector<std::string> ReadModuleList(const std::string& path, const std::string& pluginFolder);

// Writes `modules` to `path` through a temporary file and a rename, making its folder. False
// when it cannot; the old list, if any, is then untouched.
bool WriteModuleList(const std::string& path, const std::vector<std::string>& modules);

// Loads each module (as libvlc does: bound at once, local to itself) and keeps it loaded for the
// life of the process, so that libvlc's own loading of it later costs nothing. A module that
// does not load is skipped; a stop asked ends it between two modules. Returns how many loaded.
int PreloadModules(const std::vector<std::string>& modules, const std::stop_token& stop = {});

}  // namespace playback
