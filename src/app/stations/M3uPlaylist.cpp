#include "app/stations/M3uPlaylist.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>

#include "app/stations/LegacyText.h"
#include "platform/text/Utf8.h"

namespace app {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view EntryTag = "#EXTINF:";
constexpr std::string_view HeaderTag = "#EXTM3U";
constexpr std::string_view GroupTag = "#EXTGRP:";
constexpr std::string_view VlcOptionTag = "#EXTVLCOPT:";

std::string_view Trimmed(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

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
    return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string_view LastPathPart(std::string_view path) {
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Whether a code point would break a name's line in the station list or its row in the list
// box: C0 and C1 controls, DEL, and the Unicode line and paragraph separators.
bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// A name or logo with every control character turned into a blank, its ends trimmed. Malformed
// bytes (an address's folder may hold any) pass as they are.
std::string WithoutControls(std::string_view text) {
    // Nearly every name has none: only bytes below 0x20, DEL, and the first bytes of C1 (0xC2)
    // and of the separators (0xE2) can start one.
    const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7F || b == 0xC2 || b == 0xE2;
    });
    if (plain) return std::string(Trimmed(text));
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const platform::Utf8Sequence sequence = platform::ReadUtf8(text, pos);
        if (sequence.WellFormed && IsControl(sequence.CodePoint))
            out += ' ';
        else
            out += text.substr(pos, sequence.Length);
        pos += sequence.Length;
    }
    return std::string(Trimmed(out));
}

// The station list file is read with CR and LF as line ends: an address holding either would
// split its station's three lines.
bool HoldsLineBreak(std::string_view address) {
    return address.find_first_of("\r\n") != std::string_view::npos;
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
        if (entry[i] == '"') quoted = !quoted;
        if (entry[i] == ',' && !quoted) return i;
    }
    return std::string_view::npos;
}

// The key="value" (or key=value) pairs of an entry's head; keys in lower case. Every search
// starts where the last pair ended, so a head of any length is read in one pass.
std::map<std::string, std::string> ReadAttributes(std::string_view head) {
    std::map<std::string, std::string> attributes;
    std::size_t i = 0;
    while (i < head.size()) {
        const std::size_t equals = head.find('=', i);
        if (equals == std::string_view::npos) break;
        // The key starts after the last blank before the "=", but never before `i`: attributes
        // run together without blanks would otherwise send every search back to the start.
        const std::size_t blank = head.substr(i, equals - i).find_last_of(" \t");
        const std::size_t keyStart = blank == std::string_view::npos ? i : i + blank + 1;
        const std::string key = Lowercase(Trimmed(head.substr(keyStart, equals - keyStart)));
        std::size_t valueStart = equals + 1;
        std::size_t valueEnd;
        if (valueStart < head.size() && head[valueStart] == '"') {
            ++valueStart;
            valueEnd = std::min(head.find('"', valueStart), head.size());
            i = valueEnd + 1;
        } else {
            valueEnd = std::min(head.find_first_of(" \t", valueStart), head.size());
            i = valueEnd;
        }
        if (!key.empty()) attributes[key] = head.substr(valueStart, valueEnd - valueStart);
    }
    return attributes;
}

EntryInfo ReadEntryInfo(std::string_view line) {
    const std::string_view entry = line.substr(EntryTag.size());
    const std::size_t comma = TitleComma(entry);
    EntryInfo info;
    info.Attributes = ReadAttributes(entry.substr(0, comma));
    if (comma != std::string_view::npos) info.Title = WithoutControls(entry.substr(comma + 1));
    return info;
}

std::string Attribute(const EntryInfo& info, const std::string& key) {
    auto it = info.Attributes.find(key);
    return it == info.Attributes.end() ? std::string() : std::string(Trimmed(it->second));
}

std::string ResolvedAddress(std::string_view address, const std::string& listDirectory) {
    if (IsUrl(address) || address.front() == '/') return std::string(address);
    return (std::filesystem::path(listDirectory) / std::string(address))
        .lexically_normal()
        .string();
}

// A line as UTF-8: as it stands when it is UTF-8, else read as Windows-1250 into `decoded`.
// Each line is judged on its own, so one stray byte in a UTF-8 list changes its own line only.
std::string_view DecodedLine(std::string_view raw, std::string& decoded, int& linesConverted) {
    if (IsUtf8(raw)) return raw;
    decoded = Windows1250ToUtf8(raw);
    ++linesConverted;
    return decoded;
}

// The HTTP headers an entry's stream wants, from its #EXTVLCOPT lines and its address.
struct RequestHeaders {
    std::string UserAgent;
    std::string Referrer;
};

// A header value is taken only when it can go out as one; otherwise the one before stays.
void SetHeader(std::string& header, std::string_view value) {
    if (IsValidHeaderValue(value)) header = value;
}

// "#EXTVLCOPT:name=value" hands libvlc an option of its own. Only the two that name the
// stream's HTTP headers are taken; every other one is dropped here and never reaches libvlc,
// where an option such as sout would have the player write files wherever the playlist says.
void ReadVlcOption(std::string_view option, RequestHeaders& headers) {
    const std::size_t equals = option.find('=');
    if (equals == std::string_view::npos) return;
    const std::string name = Lowercase(Trimmed(option.substr(0, equals)));
    const std::string_view value = Trimmed(option.substr(equals + 1));
    if (name == "http-user-agent")
        SetHeader(headers.UserAgent, value);
    else if (name == "http-referrer")
        SetHeader(headers.Referrer, value);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%XX" turned into its byte; a "%" without two hex digits stays as it is.
std::string PercentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool escape = text[i] == '%' && i + 2 < text.size();
        const int high = escape ? HexValue(text[i + 1]) : -1;
        const int low = escape ? HexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0) {
            out += text[i];
            continue;
        }
        out += char(high * 16 + low);
        i += 2;
    }
    return out;
}

// A URL may carry its stream's headers after a bar, percent-encoded:
// "http://host/live.m3u8|User-Agent=Mozilla%2F5.0&Referer=http%3A%2F%2Fsite%2F". They are no
// part of the address, which ends at the bar; headers other than these two are dropped.
std::string_view TakeHeaderSuffix(std::string_view line, RequestHeaders& headers) {
    const std::size_t bar = line.find('|');
    if (bar == std::string_view::npos || !IsUrl(line.substr(0, bar))) return line;
    std::string_view rest = line.substr(bar + 1);
    while (!rest.empty()) {
        const std::size_t ampersand = rest.find('&');
        const std::string_view pair = rest.substr(0, ampersand);
        rest.remove_prefix(ampersand == std::string_view::npos ? rest.size() : ampersand + 1);
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string name = Lowercase(Trimmed(pair.substr(0, equals)));
        const std::string value = PercentDecoded(Trimmed(pair.substr(equals + 1)));
        if (name == "user-agent")
            SetHeader(headers.UserAgent, value);
        else if (name == "referer" || name == "referrer")
            SetHeader(headers.Referrer, value);
    }
    return Trimmed(line.substr(0, bar));
}

// What an entry says beyond name and logo; the group of an #EXTGRP line stands in for a missing
// group-title.
StationDetails DetailsFrom(const std::optional<EntryInfo>& entry, const std::string& group,
                           RequestHeaders headers) {
    StationDetails details;
    details.UserAgent = std::move(headers.UserAgent);
    details.Referrer = std::move(headers.Referrer);
    if (entry) {
        details.Group = WithoutControls(Attribute(*entry, "group-title"));
        details.GuideId = WithoutControls(Attribute(*entry, "tvg-id"));
        details.GuideName = WithoutControls(Attribute(*entry, "tvg-name"));
        details.GuideShift = WithoutControls(Attribute(*entry, "tvg-shift"));
        details.Number = WithoutControls(Attribute(*entry, "tvg-chno"));
        details.LogoAddress = WithoutControls(Attribute(*entry, "tvg-logo"));
    }
    if (details.Group.empty()) details.Group = group;
    return details;
}

// The guide's address from the header's attributes; x-tvg-url wins over url-tvg.
std::string GuideAddressOf(std::string_view header) {
    const std::map<std::string, std::string> attributes =
        ReadAttributes(header.substr(HeaderTag.size()));
    for (const char* key : {"x-tvg-url", "url-tvg"}) {
        const auto it = attributes.find(key);
        if (it != attributes.end() && !Trimmed(it->second).empty())
            return WithoutControls(it->second);
    }
    return {};
}

// The station an address line makes, named by the #EXTINF entry before it when there is one.
TPrg StationFrom(std::string address, const std::optional<EntryInfo>& entry) {
    TPrg station;
    station.Address = std::move(address);
    if (entry) {
        station.Name =
            entry->Title.empty() ? WithoutControls(Attribute(*entry, "tvg-name")) : entry->Title;
        station.Logo = WithoutControls(LogoFromPicture(Attribute(*entry, "tvg-logo")));
    }
    if (station.Name.empty()) station.Name = WithoutControls(NameFromAddress(station.Address));
    return station;
}

// What the lines before an address said of its station.
struct PendingStation {
    std::optional<EntryInfo> Entry;
    std::string Group;
    RequestHeaders Headers;
};

// A "#" line: an entry, its group or options, the header, or a comment (or a directive that says
// nothing of a station). Throws for the tags of a stream's own HLS playlist.
void ReadDirective(std::string_view line, PendingStation& pending, M3uPlaylist& playlist) {
    if (StartsWithNoCase(line, EntryTag)) {
        if (pending.Entry) ++playlist.EntriesWithoutAddress;
        pending.Entry = ReadEntryInfo(line);
    } else if (IsStreamTag(line)) {
        throw EPlaylistError("it is the playlist of one stream (HLS), not a list of stations");
    } else if (StartsWithNoCase(line, GroupTag)) {
        pending.Group = WithoutControls(line.substr(GroupTag.size()));
    } else if (StartsWithNoCase(line, VlcOptionTag)) {
        ReadVlcOption(line.substr(VlcOptionTag.size()), pending.Headers);
    } else if (StartsWithNoCase(line, HeaderTag) && playlist.GuideAddress.empty()) {
        playlist.GuideAddress = GuideAddressOf(line);
    }
}

// An address line: the station it makes, with what the lines before it said, which then counts
// for no other.
void AddStation(std::string_view line, PendingStation& pending, const std::string& listDirectory,
                M3uPlaylist& playlist) {
    std::string address = ResolvedAddress(TakeHeaderSuffix(line, pending.Headers), listDirectory);
    if (HoldsLineBreak(address)) {
        ++playlist.EntriesWithLineBreak;
    } else {
        playlist.Stations.push_back(StationFrom(std::move(address), pending.Entry));
        playlist.Details.push_back(
            DetailsFrom(pending.Entry, pending.Group, std::move(pending.Headers)));
    }
    pending = PendingStation();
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
    PendingStation pending;
    std::string decoded;
    for (std::string_view raw : Lines(bytes)) {
        const std::string_view line = Trimmed(DecodedLine(raw, decoded, playlist.LinesConverted));
        if (line.empty()) continue;
        playlist.Blank = false;
        if (line.front() == '#')
            ReadDirective(line, pending, playlist);
        else
            AddStation(line, pending, listDirectory, playlist);
    }
    if (pending.Entry) ++playlist.EntriesWithoutAddress;
    if (playlist.Stations.empty() && playlist.EntriesWithLineBreak > 0)
        throw EPlaylistError(
            "the name of its folder holds a line break, which an address in "
            "the station list cannot hold");
    return playlist;
}

}  // namespace app
