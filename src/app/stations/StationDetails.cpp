#include "app/stations/StationDetails.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "os/UniqueFd.h"

namespace app {

namespace {

constexpr std::string_view Header = "#TELVARO-STATION-DETAILS 1";
constexpr std::string_view GuideTag = "guide";
constexpr std::string_view StationTag = "station";
// A station line: the tag, address, name, then the six details in StationDetails' order.
constexpr std::size_t StationFields = 9;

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

bool ReadStationLine(std::string_view line, PlaylistDetails& details) {
    const std::vector<std::string_view> fields = Fields(line, StationFields);
    if (fields.size() != StationFields) return false;
    std::array<std::string, StationFields> values;
    for (std::size_t i = 1; i < StationFields; ++i)
        if (!Unescape(fields[i], values[i])) return false;
    StationDetails station{values[3], values[4], values[5], values[6], values[7], values[8]};
    details.Stations[StationDetailsKey(values[1], values[2])] = std::move(station);
    return true;
}

}  // namespace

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
        if (d.Empty()) continue;
        text += StationTag;
        for (std::string_view value :
             {std::string_view(stations[i].Address), std::string_view(stations[i].Name),
              std::string_view(d.Group), std::string_view(d.GuideId), std::string_view(d.GuideName),
              std::string_view(d.GuideShift), std::string_view(d.Number),
              std::string_view(d.LogoAddress)}) {
            text += '\t';
            AppendEscaped(text, value);
        }
        text += '\n';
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
            if (details.Stations.size() < MaxDetailsStations) ReadStationLine(line, details);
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
