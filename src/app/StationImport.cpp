/*
 * Imports an M3U playlist as the station list. It reads the playlist whole and parses it, and it
 * refuses with a reason when reading, parsing or finding stations fails. Otherwise it copies the
 * current list to a backup and writes the new list atomically. Each result is an imported flag
 * with a message. The command-line wrapper turns that into output and an exit code, and a helper
 * recognises playlist file names by their extension.
 */
#include "app/StationImport.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "app/M3uPlaylist.h"
#include "platform/AtomicFile.h"
#include "platform/ErrorText.h"

namespace app {

namespace {

constexpr const char* StationListName = "tvstations.txt";
constexpr const char* BackupName = "tvstations.txt.bak";

struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The whole content of a file; none (and errno set) when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    // The deleter closes the file on every return path.
    std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, n);
    if (std::ferror(file.get())) {
        const int error = errno;  // closing must not change the reason
        file.reset();
        errno = error;
        return std::nullopt;
    }
    return bytes;
}

std::string Plural(std::size_t count, const std::string& one, const std::string& many) {
    // The count is written with its noun: Plural(1, ...) gives "1 station", and 0 gives "0
    // stations".
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Why a playlist gave no station.
std::string WhyNoStation(const M3uPlaylist& playlist) {
    // The checks go from the broadest reason to the narrowest: an empty file, then entries that
    // lack addresses, then content that is only comments.
    if (playlist.Blank) return "the file is empty";
    if (playlist.EntriesWithoutAddress > 0)
        return "no address follows its " + Plural(std::size_t(playlist.EntriesWithoutAddress),
                                                  "#EXTINF entry", "#EXTINF entries");
    return "it holds only comments and directives";
}

ImportOutcome Refused(const std::string& playlistPath, const std::string& why) {
    return {false, "Nothing imported from \"" + playlistPath + "\": " + why +
                       ". The station list is unchanged."};
}

// Keeps the current list beside itself; false when there is none to keep. Throws
// std::system_error when the list is there but cannot be read or kept.
bool KeepOldList(const std::string& dataDir) {
    const std::string listPath = dataDir + StationListName;
    std::optional<std::string> old = ReadWholeFile(listPath);
    if (!old) {
        // A missing list is not an error, since there is nothing to back up. Any other read
        // failure throws, which refuses the import before the list is touched.
        if (errno == ENOENT) return false;
        throw std::system_error(errno, std::system_category(), "Cannot read \"" + listPath + "\"");
    }
    // The backup is written before the new list, so a failure here leaves the current list
    // unchanged.
    platform::WriteFileAtomically(dataDir + BackupName, *old);
    return true;
}

}  // namespace

std::string StationListText(const std::vector<TPrg>& stations) {
    std::string text;
    // Each station takes three CR LF-ended lines: address, name and logo. An empty logo still
    // writes its empty line.
    for (const TPrg& s : stations) text += s.Address + "\r\n" + s.Name + "\r\n" + s.Logo + "\r\n";
    return text;
}

ImportOutcome ImportStationList(const std::string& playlistPath, const std::string& dataDir) {
    std::optional<std::string> bytes = ReadWholeFile(playlistPath);
    if (!bytes) return Refused(playlistPath, "cannot read it: " + platform::ErrorText(errno));
    M3uPlaylist playlist;
    try {
        // Making the path absolute lets relative entries resolve against the playlist's own
        // folder: "lists/tv.m3u" run in "/home/u" resolves against "/home/u/lists".
        const std::filesystem::path path = std::filesystem::absolute(playlistPath);
        playlist = ReadM3uPlaylist(*bytes, path.parent_path().string());
    } catch (const EPlaylistError& e) {
        return Refused(playlistPath, e.what());
    }
    // A playlist with no stations is refused before any file in dataDir is written.
    if (playlist.Stations.empty()) return Refused(playlistPath, WhyNoStation(playlist));
    bool kept = false;
    try {
        kept = KeepOldList(dataDir);
        platform::WriteFileAtomically(dataDir + StationListName,
                                      StationListText(playlist.Stations));
    } catch (const std::system_error& e) {
        return Refused(playlistPath, e.what());
    }
    std::string message =
        "Imported " + Plural(playlist.Stations.size(), "station", "stations") + " from \"" +
        playlistPath + "\" into \"" + dataDir + StationListName + "\"" +
        (kept ? std::string("; the previous list is kept as ") + BackupName : "") + ".";
    if (playlist.EntriesWithoutAddress > 0)
        message += "\n" +
                   Plural(std::size_t(playlist.EntriesWithoutAddress), "#EXTINF entry",
                          "#EXTINF entries") +
                   " without an address left out.";
    if (playlist.Converted)
        message += "\nThe playlist is not UTF-8: its text was read as Windows-1250.";
    return {true, message};
}

bool IsPlaylistName(const std::string& argument) {
    // Only the text after the last dot counts: "TV.M3U8" matches, but "a.m3u.bak" does not.
    const std::size_t dot = argument.rfind('.');
    if (dot == std::string::npos) return false;
    std::string extension = argument.substr(dot + 1);
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == "m3u" || extension == "m3u8";
}

int RunImportCommand(const std::vector<std::string>& arguments, const std::string& dataDir) {
    // Exactly one non-empty argument is accepted. The exit code is 2 for wrong usage, 1 for a
    // refused import and 0 for a successful one.
    if (arguments.size() != 1 || arguments[0].empty()) {
        std::fputs("usage: telvaro --import FILE.m3u\n", stderr);
        return 2;
    }
    const ImportOutcome outcome = ImportStationList(arguments[0], dataDir);
    std::fprintf(outcome.Imported ? stdout : stderr, "%s\n", outcome.Message.c_str());
    return outcome.Imported ? 0 : 1;
}

}  // namespace app
