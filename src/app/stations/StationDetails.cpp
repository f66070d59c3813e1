#include "app/stations/StationDetails.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <initializer_list>

#include "os/UniqueFd.h"
#include "platform/text/Utf8.h"

namespace app {

namespace {

constexpr std::string_view Header = "#TELVARO-STATION-DETAILS 1";
constexpr std::string_view GuideTag = "guide";
constexpr std::string_view StationTag = "station";
// A station line: the tag, address, name, then the six details in StationDetails' order.
constexpr std::size_t StationFields = 9;
// The headers a station's stream wants live on a line of their own, after its station line: a
// reader of the first version skips a tag it does not know and keeps the station line.
constexpr std::string_view HeadersTag = "http";
// A headers line: the tag, address, name, user agent, referrer.
constexpr std::size_t HeadersFields = 5;

// Values may hold anything a playlist held; tabs and line ends would break the line apart.
void AppendEscaped(std::string& out, std::string_view value) {
    for (char c : value) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
}

// False for a stray backslash or an unknown escape: the line was not written by us.
bool Unescape(std::string_view field, std::string& out) {
    out.clear();
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out += field[i];
            continue;
        }
        if (++i == field.size()) return false;
        switch (field[i]) {
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            default: return false;
        }
    }
    return true;
}

// The tab-separated fields of a line, at most `limit` + 1 of them (one more tells of too many).
std::vector<std::string_view> Fields(std::string_view line, std::size_t limit) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (fields.size() <= limit) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return fields;
}

// The unescaped fields of a line of `count` fields, the tag left empty; false for a line of
// another count or with a field we did not write.
template <std::size_t Count>
bool ReadFields(std::string_view line, std::array<std::string, Count>& values) {
    const std::vector<std::string_view> fields = Fields(line, Count);
    if (fields.size() != Count) return false;
    for (std::size_t i = 1; i < Count; ++i)
        if (!Unescape(fields[i], values[i])) return false;
    return true;
}

// The entry of a station; null when it is new and the file already named as many stations as
// it may. The station and headers lines fill in their own fields only, in either order.
StationDetails* EntryOf(PlaylistDetails& details, std::string_view address, std::string_view name) {
    std::string key = StationDetailsKey(address, name);
    const auto it = details.Stations.find(key);
    if (it != details.Stations.end()) return &it->second;
    if (details.Stations.size() >= MaxDetailsStations) return nullptr;
    return &details.Stations[std::move(key)];
}

bool ReadStationLine(std::string_view line, PlaylistDetails& details) {
    std::array<std::string, StationFields> values;
    if (!ReadFields(line, values)) return false;
    StationDetails* station = EntryOf(details, values[1], values[2]);
    if (station == nullptr) return false;
    station->Group = std::move(values[3]);
    station->GuideId = std::move(values[4]);
    station->GuideName = std::move(values[5]);
    station->GuideShift = std::move(values[6]);
    station->Number = std::move(values[7]);
    station->LogoAddress = std::move(values[8]);
    return true;
}

// The headers go out to the stream's server as they are read here: a value that is no valid
// header value is dropped, the other one kept.
bool ReadHeadersLine(std::string_view line, PlaylistDetails& details) {
    std::array<std::string, HeadersFields> values;
    if (!ReadFields(line, values)) return false;
    const bool userAgent = IsValidHeaderValue(values[3]);
    const bool referrer = IsValidHeaderValue(values[4]);
    if (!userAgent && !referrer) return false;
    StationDetails* station = EntryOf(details, values[1], values[2]);
    if (station == nullptr) return false;
    station->UserAgent = userAgent ? std::move(values[3]) : std::string();
    station->Referrer = referrer ? std::move(values[4]) : std::string();
    return true;
}

void AppendLine(std::string& text, std::string_view tag,
                std::initializer_list<std::string_view> values) {
    text += tag;
    for (std::string_view value : values) {
        text += '\t';
        AppendEscaped(text, value);
    }
    text += '\n';
}

}  // namespace

bool IsValidHeaderValue(std::string_view value) {
    if (value.empty() || value.size() > MaxHeaderValueBytes) return false;
    for (std::size_t pos = 0; pos < value.size();) {
        const platform::Utf8Sequence sequence = platform::ReadUtf8(value, pos);
        const char32_t c = sequence.CodePoint;
        if (!sequence.WellFormed || c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 ||
            c == 0x2029)
            return false;
        pos += sequence.Length;
    }
    return true;
}

std::string StationDetailsKey(std::string_view address, std::string_view name) {
    // A line break can be in neither (the station list is read by lines), so it parts them.
    std::string key;
    key.reserve(address.size() + name.size() + 1);
    key.append(address).append("\n").append(name);
    return key;
}

const StationDetails* PlaylistDetails::Find(const TPrg& station) const {
    if (Stations.empty()) return nullptr;
    const auto it = Stations.find(StationDetailsKey(station.Address, station.Name));
    return it == Stations.end() ? nullptr : &it->second;
}

std::string StationDetailsText(const std::vector<TPrg>& stations,
                               const std::vector<StationDetails>& details,
                               const std::string& guideAddress) {
    std::string text(Header);
    text += '\n';
    if (!guideAddress.empty()) {
        text += GuideTag;
        text += '\t';
        AppendEscaped(text, guideAddress);
        text += '\n';
    }
    for (std::size_t i = 0; i < stations.size() && i < details.size(); ++i) {
        const StationDetails& d = details[i];
        const std::string_view address = stations[i].Address, name = stations[i].Name;
        if (d.HasAttributes())
            AppendLine(text, StationTag,
                       {address, name, d.Group, d.GuideId, d.GuideName, d.GuideShift, d.Number,
                        d.LogoAddress});
        if (d.HasHeaders()) AppendLine(text, HeadersTag, {address, name, d.UserAgent, d.Referrer});
    }
    return text;
}

PlaylistDetails ReadStationDetails(std::string_view text) {
    PlaylistDetails details;
    if (text.size() > MaxDetailsBytes) return details;
    bool first = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Another file under our name is not ours to read.
        if (first && line != Header) return details;
        first = false;
        if (line.size() > MaxDetailsLineBytes) continue;
        const std::size_t tab = line.find('\t');
        const std::string_view tag = line.substr(0, tab);
        if (tag == StationTag) {
            ReadStationLine(line, details);
        } else if (tag == HeadersTag) {
            ReadHeadersLine(line, details);
        } else if (tag == GuideTag && tab != std::string_view::npos) {
            std::string address;
            if (Unescape(line.substr(tab + 1), address)) details.GuideAddress = std::move(address);
        }
    }
    return details;
}

PlaylistDetails LoadStationDetails(const std::string& path) {
    // Opened without waiting, and looked at before a byte is read: a FIFO or a device put in its
    // place must not hang or flood the start-up.
    const os::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.Valid()) return {};
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        std::uint64_t(status.st_size) > MaxDetailsBytes)
        return {};
    std::string bytes;
    bytes.reserve(std::size_t(status.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return {};
        }
        if (bytes.size() + std::size_t(n) > MaxDetailsBytes) return {};
        bytes.append(buffer, std::size_t(n));
    }
    return ReadStationDetails(bytes);
}

}  // namespace app
