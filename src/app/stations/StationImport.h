#pragma once

#include <string>
#include <vector>

#include "app/stations/StationList.h"

namespace app {

// How an import went, in words for the user.
struct ImportOutcome {
    bool Imported = false;
    std::string Message;
};

// The station list file's text for these stations: address, name and logo lines, each ended
// by CR LF.
std::string StationListText(const std::vector<TPrg>& stations);

// Makes the stations of an M3U/M3U8 playlist the station list kept in `dataDir`, the folder
// of the user's files (with its trailing "/"), and notes the list as the user's own. The list
// it replaces goes into a dated backup first (StationListBackups.h); the list is replaced in
// one step, so an interrupted import leaves a whole file behind. A playlist without a usable
// entry, one that cannot be read, or one that holds just what the list holds changes nothing.
ImportOutcome ImportStationList(const std::string& playlistPath, const std::string& dataDir);

// Whether a command-line argument names a playlist by its extension (.m3u, .m3u8, any case).
bool IsPlaylistName(const std::string& argument);

// `telvaro --import FILE`: the arguments after "--import". Reports on stdout (done) or stderr
// (nothing changed) and returns the exit code. Uses no display.
int RunImportCommand(const std::vector<std::string>& arguments, const std::string& dataDir);

}  // namespace app
