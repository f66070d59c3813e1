#pragma once

#include <string>

namespace app {

// The files the program writes and the user owns: the station list, the presets, the news and
// the update marker.
inline constexpr const char* UserDataFiles[] = {"tvstations.txt", "mems.txt", "info.txt",
                                                "update.txt"};

// The file an install leaves in the program directory; with it the user's files live apart.
inline constexpr const char* InstalledMarker = "installed";

// Where the user's files live, with a trailing "/". A program directory we may write and that
// was not installed (the build tree, a copy in the home folder) keeps them beside the program,
// as it always has. An installed or read-only one keeps them in $XDG_DATA_HOME/telvaro
// (~/.local/share/telvaro without it), made on first use and seeded there with the shipped
// copies of the files it does not have yet. Throws std::runtime_error when that folder cannot be
// made or seeded.
std::string UserDataDirectory(const std::string& programDir);

// Where the program keeps what it can always make again (a cache), with a trailing "/":
// $XDG_CACHE_HOME/telvaro, or ~/.cache/telvaro; empty when neither names a place. Not made here.
std::string UserCacheDirectory();

}  // namespace app
