#pragma once

#include <chrono>
#include <string>

namespace app {

// The user's station list as it was before each replacement, kept in the data folder's
// backups/ as tvstations-<date>-<time>-<n>.txt: the last KeptBackups distinct lists, the newest
// last in name order. A list already kept is not kept twice: its backup only takes the new date.
constexpr int KeptBackups = 5;

// Keeps the current list (dataDir ends with "/"); returns the backup's path relative to the data
// folder, or "" when there is no list to keep. Throws std::system_error when the list is there
// but cannot be read or kept: nothing may replace it then.
std::string BackUpStationList(const std::string& dataDir,
                              std::chrono::system_clock::time_point now);

// Whether the station list holds exactly `text`. Throws std::system_error when the list is
// there but cannot be read.
bool StationListHolds(const std::string& dataDir, const std::string& text);

// Whether the station list came from a playlist the user imported: such a list is the user's,
// and the server's list never replaces it.
bool IsImportedStationList(const std::string& dataDir);
// Notes that the station list now is the user's import of `playlistPath`. Throws
// std::system_error when the note cannot be written.
void MarkStationListImported(const std::string& dataDir, const std::string& playlistPath);

}  // namespace app
