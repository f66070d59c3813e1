/*
 * Turns the bytes of an M3U playlist into stations. It refuses binary data and single-stream HLS
 * playlists, drops a UTF-8 byte order mark, and reads text that is not UTF-8 as Windows-1250.
 * Lines are then walked in order, and each #EXTINF line is held until the next address line, which
 * takes its title (or tvg-name) as name and its tvg-logo file name as logo. Addresses with no
 * usable name are named from the address itself. #EXTINF lines that no address follows are counted
 * for the caller's message.
 */
#include "app/M3uPlaylist.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>

#include "app/LegacyText.h"

namespace app {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view EntryTag = "#EXTINF:";

// Only spaces and tabs are trimmed; Lines has already split off CR and LF.
std::string_view Trimmed(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// The comparison ignores case byte by byte, and a line shorter than the prefix never matches.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) ==
                      std::toupper(static_cast<unsigned char>(b));
           });
}

std::string Lowercase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Tags only a stream's own HLS playlist has (every segment list, every list of variants): its
// lines are segments or qualities of one stream, never stations.
bool IsStreamTag(std::string_view line) {
    return StartsWithNoCase(line, "#EXT-X-TARGETDURATION") ||
           StartsWithNoCase(line, "#EXT-X-STREAM-INF");
}

// Lines ended by CR LF, LF or CR.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        // CR LF counts as one break, so "a\r\nb" yields "a" and "b" with no empty line between
        // them; a final break adds no empty last line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// "scheme://..." (http, rtsp, udp, file...): kept as it stands.
bool IsUrl(std::string_view address) {
    const std::size_t colon = address.find("://");
    if (colon == std::string_view::npos || colon < 2) return false;
    if (!std::isalpha(static_cast<unsigned char>(address[0]))) return false;
    return std::all_of(address.begin(), address.begin() + std::ptrdiff_t(colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

std::string_view WithoutQuery(std::string_view address) {
    return address.substr(0, address.find_first_of("?#"));
}

std::string_view WithoutExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // A leading dot is not an extension: ".hidden" stays whole.
    return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string_view LastPathPart(std::string_view path) {
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// What an #EXTINF line says: its key="value" attributes and the title after the first comma
// outside quotes (group titles may hold commas).
struct EntryInfo {
    std::map<std::string, std::string> Attributes;
    std::string Title;
};

// Where the title begins: after the first comma outside quotes; npos when there is none.
std::size_t TitleComma(std::string_view entry) {
    bool quoted = false;
    for (std::size_t i = 0; i < entry.size(); ++i) {
        // A quote toggles quoting with no escapes, so in group-title="News, Local",Title the comma
        // inside the quotes is skipped.
        if (entry[i] == '"') quoted = !quoted;
        if (entry[i] == ',' && !quoted) return i;
    }
    return std::string_view::npos;
}

// The key="value" (or key=value) pairs of an entry's head; keys in lower case.
std::map<std::string, std::string> ReadAttributes(std::string_view head) {
    std::map<std::string, std::string> attributes;
    std::size_t i = 0;
    while (i < head.size()) {
        const std::size_t equals = head.find('=', i);
        if (equals == std::string_view::npos) break;
        const std::size_t blank = head.find_last_of(" \t", equals);
        // The key starts after the last blank before '=', but never before i. For the head -1
        // tvg-id="x", this gives the key tvg-id.
        const std::size_t keyStart = blank == std::string_view::npos || blank < i ? i : blank + 1;
        const std::string key = Lowercase(Trimmed(head.substr(keyStart, equals - keyStart)));
        std::size_t valueStart = equals + 1;
        std::size_t valueEnd;
        if (valueStart < head.size() && head[valueStart] == '"') {
            ++valueStart;
            // An unclosed quote runs the value to the end of the head, and i then passes the end,
            // which stops the loop.
            valueEnd = std::min(head.find('"', valueStart), head.size());
            i = valueEnd + 1;
        } else {
            valueEnd = std::min(head.find_first_of(" \t", valueStart), head.size());
            i = valueEnd;
        }
        // An empty key, as in "=x", is dropped; for a repeated key, the last value wins.
        if (!key.empty()) attributes[key] = head.substr(valueStart, valueEnd - valueStart);
    }
    return attributes;
}

EntryInfo ReadEntryInfo(std::string_view line) {
    // Callers pass only lines that start with the tag, in any case, so cutting its length is in
    // range.
    const std::string_view entry = line.substr(EntryTag.size());
    const std::size_t comma = TitleComma(entry);
    EntryInfo info;
    info.Attributes = ReadAttributes(entry.substr(0, comma));
    // With no comma outside quotes there is no title, and the whole rest is read as attributes.
    if (comma != std::string_view::npos) info.Title = Trimmed(entry.substr(comma + 1));
    return info;
}

std::string Attribute(const EntryInfo& info, const std::string& key) {
    auto it = info.Attributes.find(key);
    return it == info.Attributes.end() ? std::string() : std::string(Trimmed(it->second));
}

std::string ResolvedAddress(std::string_view address, const std::string& listDirectory) {
    // Callers pass only non-empty lines, so front() is valid. Relative paths join the list's
    // directory and are normalised: "../a.ts" under "/home/u/lists" becomes "/home/u/a.ts".
    if (IsUrl(address) || address.front() == '/') return std::string(address);
    return (std::filesystem::path(listDirectory) / std::string(address))
        .lexically_normal()
        .string();
}

}  // namespace

std::string NameFromAddress(const std::string& address) {
    std::string_view rest = WithoutQuery(address);
    std::string_view host;
    if (IsUrl(rest)) {
        rest.remove_prefix(rest.find("://") + 3);
        const std::size_t slash = rest.find('/');
        host = rest.substr(0, slash);
        host = host.substr(host.find('@') == std::string_view::npos ? 0 : host.find('@') + 1);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    std::string_view name = WithoutExtension(LastPathPart(rest));
    if (name.empty()) name = host;
    return name.empty() ? address : std::string(name);
}

std::string LogoFromPicture(const std::string& picture) {
    return std::string(WithoutExtension(LastPathPart(WithoutQuery(picture))));
}

M3uPlaylist ReadM3uPlaylist(std::string_view bytes, const std::string& listDirectory) {
    if (bytes.find('\0') != std::string_view::npos)
        throw EPlaylistError("it holds binary data, not a playlist");
    if (bytes.substr(0, ByteOrderMark.size()) == ByteOrderMark)
        bytes.remove_prefix(ByteOrderMark.size());
    M3uPlaylist playlist;
    std::string converted;
    // The converted string holds the text that bytes views from here on, so it must live through
    // the loop.
    if (!IsUtf8(bytes)) {
        converted = Windows1250ToUtf8(bytes);
        bytes = converted;
        playlist.Converted = true;
    }
    std::optional<EntryInfo> pending;
    for (std::string_view raw : Lines(bytes)) {
        const std::string_view line = Trimmed(raw);
        if (line.empty()) continue;
        // Any non-empty line, even a comment, means the file is not blank.
        playlist.Blank = false;
        if (StartsWithNoCase(line, EntryTag)) {
            // A second #EXTINF before any address replaces the first, which is counted as having
            // no address.
            if (pending) ++playlist.EntriesWithoutAddress;
            pending = ReadEntryInfo(line);
            continue;
        }
        // This check must come before the '#' skip below, because both HLS tags start with '#'.
        if (IsStreamTag(line))
            throw EPlaylistError("it is the playlist of one stream (HLS), not a list of stations");
        if (line.front() == '#') continue;  // the header, comments and other directives
        TPrg station;
        station.Address = ResolvedAddress(line, listDirectory);
        if (pending) {
            station.Name =
                pending->Title.empty() ? Attribute(*pending, "tvg-name") : pending->Title;
            station.Logo = LogoFromPicture(Attribute(*pending, "tvg-logo"));
        }
        if (station.Name.empty()) station.Name = NameFromAddress(station.Address);
        playlist.Stations.push_back(std::move(station));
        // Clearing this makes a later bare address line take its name from the address rather than
        // from this entry.
        pending.reset();
    }
    // An #EXTINF at the end of the file has no address after it.
    if (pending) ++playlist.EntriesWithoutAddress;
    return playlist;
}

}  // namespace app
