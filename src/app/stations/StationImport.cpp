#include "app/stations/StationImport.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "app/stations/M3uPlaylist.h"
#include "app/stations/PlaylistFile.h"
#include "app/stations/StationDetails.h"
#include "app/stations/StationListBackups.h"
#include "os/AtomicFile.h"
#include "os/ErrorText.h"

namespace app {

namespace {

constexpr const char* StationListName = "tvstations.txt";

std::string Plural(std::size_t count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Why a playlist gave no station.
std::string WhyNoStation(const M3uPlaylist& playlist) {
    if (playlist.Blank) return "the file is empty";
    if (playlist.EntriesWithoutAddress > 0)
        return "no address follows its " + Plural(std::size_t(playlist.EntriesWithoutAddress),
                                                  "#EXTINF entry", "#EXTINF entries");
    return "it holds only comments and directives";
}

// Keeps what the playlist said beside the list; a failure costs the groups and guide details
// only, so it is told, not taken for a failed import. "" when kept.
std::string KeepDetails(const M3uPlaylist& playlist, const std::string& dataDir) {
    try {
        os::WriteFileAtomically(
            dataDir + StationDetailsName,
            StationDetailsText(playlist.Stations, playlist.Details, playlist.GuideAddress));
        return {};
    } catch (const std::system_error& e) {
        return std::string("\nThe playlist's groups and guide details were not kept: ") + e.what() +
               ".";
    }
}

ImportOutcome Refused(const std::string& playlistPath, const std::string& why) {
    return {false, "Nothing imported from \"" + playlistPath + "\": " + why +
                       ". The station list is unchanged."};
}

}  // namespace

std::string StationListText(const std::vector<TPrg>& stations) {
    std::string text;
    for (const TPrg& s : stations) text += s.Address + "\r\n" + s.Name + "\r\n" + s.Logo + "\r\n";
    return text;
}

ImportOutcome ImportStationList(const std::string& playlistPath, const std::string& dataDir) {
    M3uPlaylist playlist;
    try {
        const std::string bytes = ReadPlaylistFile(playlistPath);
        const std::filesystem::path path = std::filesystem::absolute(playlistPath);
        playlist = ReadM3uPlaylist(bytes, path.parent_path().string());
    } catch (const EPlaylistError& e) {
        return Refused(playlistPath, e.what());
    }
    if (playlist.Stations.empty()) return Refused(playlistPath, WhyNoStation(playlist));
    const std::string text = StationListText(playlist.Stations);
    std::string backup;
    try {
        if (StationListHolds(dataDir, text))
            // The details are written again all the same: a list imported before they were kept
            // gains them, and the same list brings the same details.
            return {true, "\"" + playlistPath + "\" holds the same " +
                              Plural(playlist.Stations.size(), "station", "stations") +
                              " as the station list: nothing changed." +
                              KeepDetails(playlist, dataDir)};
        // The list the user had goes first into a backup: nothing replaces it otherwise.
        backup = BackUpStationList(dataDir, std::chrono::system_clock::now());
        os::WriteFileAtomically(dataDir + StationListName, text);
        MarkStationListImported(dataDir, playlistPath);
    } catch (const std::system_error& e) {
        return Refused(playlistPath, e.what());
    }
    std::string message =
        "Imported " + Plural(playlist.Stations.size(), "station", "stations") + " from \"" +
        playlistPath + "\" into \"" + dataDir + StationListName + "\"" +
        (backup.empty() ? std::string() : "; the previous list is kept as " + backup) + ".";
    if (playlist.EntriesWithoutAddress > 0)
        message += "\n" +
                   Plural(std::size_t(playlist.EntriesWithoutAddress), "#EXTINF entry",
                          "#EXTINF entries") +
                   " without an address left out.";
    if (playlist.EntriesWithLineBreak > 0)
        message += "\n" + Plural(std::size_t(playlist.EntriesWithLineBreak), "entry", "entries") +
                   " with a relative address left out: the name of the playlist's folder holds "
                   "a line break, which an address in the station list cannot hold.";
    if (playlist.LinesConverted > 0)
        message += "\n" + Plural(std::size_t(playlist.LinesConverted), "line", "lines") +
                   " not in UTF-8 read as Windows-1250.";
    message += KeepDetails(playlist, dataDir);
    return {true, message};
}

bool IsPlaylistName(const std::string& argument) {
    const std::size_t dot = argument.rfind('.');
    if (dot == std::string::npos) return false;
    std::string extension = argument.substr(dot + 1);
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == "m3u" || extension == "m3u8";
}

int RunImportCommand(const std::vector<std::string>& arguments, const std::string& dataDir) {
    if (arguments.size() != 1 || arguments[0].empty()) {
        std::fputs("usage: telvaro --import FILE.m3u\n", stderr);
        return 2;
    }
    const ImportOutcome outcome = ImportStationList(arguments[0], dataDir);
    std::fprintf(outcome.Imported ? stdout : stderr, "%s\n", outcome.Message.c_str());
    return outcome.Imported ? 0 : 1;
}

}  // namespace app
