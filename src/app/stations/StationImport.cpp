/*
 * Imports an M3U playlist into the station list in the data folder and builds the message the user
 * is shown. ImportStationList reads the file within its size limit, parses it against the
 * playlist's own folder, and refuses it, leaving the list unchanged, when no station came out or
 * reading failed. A list identical to the current one is not written again; otherwise the current
 * list is backed up, the new one is written and marked as imported, and notes on skipped or
 * converted entries follow. The details side file is written last, and its failure only adds a
 * sentence to a successful import. RunImportCommand wraps this for the command line.
 */
#include "app/stations/StationImport.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/stations/M3uPlaylist.h"
#include "app/stations/PlaylistFile.h"
#include "app/stations/StationDetails.h"
#include "app/stations/StationListBackups.h"
#include "os/AtomicFile.h"
#include "os/ErrorText.h"
#include "os/Translation.h"

namespace app {

namespace {

constexpr const char* StationListName = "tvstations.txt";

// A counted sentence of the language in use (os::TrPlural's choice for `count`), the count in
// place of %1 and `values` after it.
std::string Counted(const char* sentence, std::size_t count,
                    std::initializer_list<std::string_view> values = {}) {
    // The count comes first, so it fills %1 and `values` fill %2, %3 and so on.
    const std::string number = std::to_string(count);
    std::vector<std::string_view> all{number};
    all.insert(all.end(), values.begin(), values.end());
    return os::Fill(sentence, all);
}

// Why a playlist gave no station.
std::string WhyNoStation(const M3uPlaylist& playlist) {
    // An empty file is named first; missing addresses are more telling than "only comments", which
    // is what remains.
    if (playlist.Blank) return os::Tr("the file is empty");
    if (playlist.EntriesWithoutAddress > 0)
        return Counted(os::TrPlural("no address follows its %1 #EXTINF entry",
                                    "no address follows its %1 #EXTINF entries",
                                    std::size_t(playlist.EntriesWithoutAddress)),
                       std::size_t(playlist.EntriesWithoutAddress));
    return os::Tr("it holds only comments and directives");
}

// Keeps what the playlist said beside the list; a failure costs the groups and guide details
// only, so it is told, not taken for a failed import. "" when kept.
std::string KeepDetails(const M3uPlaylist& playlist, const std::string& dataDir) {
    try {
        os::WriteFileAtomically(
            dataDir + StationDetailsName,
            StationDetailsText(playlist.Stations, playlist.Details, playlist.GuideAddress));
        // "" appends nothing to the message; the failure text below begins with a line break so it
        // joins as a line of its own.
        return {};
    } catch (const std::system_error& e) {
        return "\n" + os::Fill(os::Tr("The playlist's groups and guide details were not kept: %1."),
                               {e.what()});
    }
}

ImportOutcome Refused(const std::string& playlistPath, const std::string& why) {
    // Imported is false, so the caller and the command line treat this as a refusal.
    return {false,
            os::Fill(os::Tr("Nothing imported from \"%1\": %2. The station list is unchanged."),
                     {playlistPath, why})};
}

}  // namespace

std::string StationListText(const std::vector<TPrg>& stations) {
    std::string text;
    // Three lines a station, each ending in CR LF: one station gives address, name and logo lines;
    // no station gives "".
    for (const TPrg& s : stations) text += s.Address + "\r\n" + s.Name + "\r\n" + s.Logo + "\r\n";
    return text;
}

ImportOutcome ImportStationList(const std::string& playlistPath, const std::string& dataDir) {
    M3uPlaylist playlist;
    try {
        const std::string bytes = ReadPlaylistFile(playlistPath);
        // Made absolute so relative entries resolve against the playlist's folder even when the
        // path given was relative: "lists/a.m3u" gives the folder ".../lists".
        const std::filesystem::path path = std::filesystem::absolute(playlistPath);
        playlist = ReadM3uPlaylist(bytes, path.parent_path().string());
    } catch (const EPlaylistError& e) {
        return Refused(playlistPath, e.what());
    }
    // Checked before anything in the data folder is touched, so an empty playlist changes nothing.
    if (playlist.Stations.empty()) return Refused(playlistPath, WhyNoStation(playlist));
    const std::string text = StationListText(playlist.Stations);
    std::string backup;
    try {
        // The same text means no backup and no write; the message still counts the stations.
        if (StationListHolds(dataDir, text))
            // The details are written again all the same: a list imported before they were kept
            // gains them, and the same list brings the same details.
            return {true,
                    Counted(os::TrPlural(
                                "\"%2\" holds the same %1 station as the station list: nothing "
                                "changed.",
                                "\"%2\" holds the same %1 stations as the station list: "
                                "nothing changed.",
                                playlist.Stations.size()),
                            playlist.Stations.size(), {playlistPath}) +
                        KeepDetails(playlist, dataDir)};
        // The list the user had goes first into a backup: nothing replaces it otherwise.
        backup = BackUpStationList(dataDir, std::chrono::system_clock::now());
        // Written only after the backup succeeded: if the backup throws, this line is never
        // reached.
        os::WriteFileAtomically(dataDir + StationListName, text);
        // A failure here, after the list was written, still gives a Refused message.
        MarkStationListImported(dataDir, playlistPath);
    } catch (const std::system_error& e) {
        return Refused(playlistPath, e.what());
    }
    const std::string list = dataDir + StationListName;
    // When BackUpStationList gave no name, the message names no backup.
    std::string message =
        backup.empty()
            ? Counted(os::TrPlural("Imported %1 station from \"%2\" into \"%3\".",
                                   "Imported %1 stations from \"%2\" into \"%3\".",
                                   playlist.Stations.size()),
                      playlist.Stations.size(), {playlistPath, list})
            : Counted(os::TrPlural(
                          "Imported %1 station from \"%2\" into \"%3\"; the previous list is kept "
                          "as %4.",
                          "Imported %1 stations from \"%2\" into \"%3\"; the previous list is kept "
                          "as %4.",
                          playlist.Stations.size()),
                      playlist.Stations.size(), {playlistPath, list, backup});
    // Each of these notes goes on a line of its own and only when its count is above zero.
    if (playlist.EntriesWithoutAddress > 0)
        message += "\n" + Counted(os::TrPlural("%1 #EXTINF entry without an address left out.",
                                               "%1 #EXTINF entries without an address left out.",
                                               std::size_t(playlist.EntriesWithoutAddress)),
                                  std::size_t(playlist.EntriesWithoutAddress));
    if (playlist.EntriesWithLineBreak > 0)
        message +=
            "\n" +
            Counted(os::TrPlural("%1 entry with a relative address left out: the name of the "
                                 "playlist's folder holds a line break, which an address in "
                                 "the station list cannot hold.",
                                 "%1 entries with a relative address left out: the name of the "
                                 "playlist's folder holds a line break, which an address in "
                                 "the station list cannot hold.",
                                 std::size_t(playlist.EntriesWithLineBreak)),
                    std::size_t(playlist.EntriesWithLineBreak));
    if (playlist.LinesConverted > 0)
        message += "\n" + Counted(os::TrPlural("%1 line not in UTF-8 read as Windows-1250.",
                                               "%1 lines not in UTF-8 read as Windows-1250.",
                                               std::size_t(playlist.LinesConverted)),
                                  std::size_t(playlist.LinesConverted));
    // The details go last, after the list, and their failure leaves Imported true.
    message += KeepDetails(playlist, dataDir);
    return {true, message};
}

bool IsPlaylistName(const std::string& argument) {
    // Only the text after the last dot counts: "List.M3U8" matches, "list.m3u.bak" and "playlist"
    // do not.
    const std::size_t dot = argument.rfind('.');
    if (dot == std::string::npos) return false;
    std::string extension = argument.substr(dot + 1);
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == "m3u" || extension == "m3u8";
}

int RunImportCommand(const std::vector<std::string>& arguments, const std::string& dataDir) {
    // Exactly one non-empty argument is taken; anything else prints the usage and exits with 2.
    if (arguments.size() != 1 || arguments[0].empty()) {
        std::fputs("usage: telvaro --import FILE.m3u\n", stderr);
        return 2;
    }
    const ImportOutcome outcome = ImportStationList(arguments[0], dataDir);
    // Success goes to stdout with exit code 0, a refusal to stderr with 1.
    std::fprintf(outcome.Imported ? stdout : stderr, "%s\n", outcome.Message.c_str());
    return outcome.Imported ? 0 : 1;
}

}  // namespace app
