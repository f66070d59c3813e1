/*
 * Keeps a map from a requested face (name, bold, italic) to the font file it was found in,
 * together with that file's size and nanosecond modification time, and stores the map as a
 * tab-separated text file. The constructor reads the file once when a path is given. Find compares
 * the stored stamp with the file on disk at every lookup. Remember records the file's current
 * stamp, and Save rewrites the whole map through os::WriteCacheFile. Lines rejected while reading
 * are dropped and are absent from the next Save.
 */
#include "platform/text/FaceLocationCache.h"

#include <sys/stat.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>

#include "os/AtomicFile.h"

namespace platform {

namespace {

// The first line; a file that starts otherwise (another layout, or not ours) is not read.
constexpr std::string_view kHeader = "face locations 1";
// Each line holds these fields in the order Save writes them: face, bold, italic, file, index,
// family, file bold, file italic, size, modification time.
constexpr std::size_t kFields = 10;
// A cache for a handful of faces: anything much larger is not this file.
constexpr std::uintmax_t kLargestFile = std::uintmax_t{256} * 1024;

struct FileStamp {
    std::int64_t Size = 0;
    std::int64_t ModifiedNs = 0;
};

// Gives nullopt when stat fails or the path is not a regular file, so Find treats a vanished file
// as a miss and Remember refuses it. Seconds and nanoseconds fold into one count, e.g. 5 s and 20
// ns give 5000000020.
std::optional<FileStamp> StampOf(const std::string& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return FileStamp{
        static_cast<std::int64_t>(info.st_size),
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

// Always yields one field more than there are tabs: "a\t\tb" gives "a", "", "b", and an empty line
// gives one empty field. The views point into `line`'s characters, so they must not outlive them.
std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    while (true) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return fields;
        line.remove_prefix(tab + 1);
    }
}

// The whole text must be consumed, so "12x" and "" fail, as does a value out of Number's range.
template <typename Number>
bool ReadNumber(std::string_view text, Number& value) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

// Accepts exactly the "0" and "1" that streaming a bool without boolalpha writes in Save.
bool ReadFlag(std::string_view text, bool& value) {
    if (text != "0" && text != "1") return false;
    value = text == "1";
    return true;
}

// A name that would break the line apart is not written down.
bool Writable(const std::string& text) { return text.find_first_of("\t\n\r") == std::string::npos; }

}  // namespace

FaceLocationCache::FaceLocationCache(std::string path) : path_(std::move(path)) {
    if (!path_.empty()) Read();
}

void FaceLocationCache::Read() {
    std::error_code error;
    // A missing file sets `error`, and the cache simply stays empty.
    const std::uintmax_t size = std::filesystem::file_size(path_, error);
    if (error || size > kLargestFile) return;
    std::ifstream in(path_, std::ios::binary);
    std::string line;
    // A file with the wrong header is ignored as a whole.
    if (!std::getline(in, line) || line != kHeader) return;
    while (std::getline(in, line)) {
        const std::vector<std::string_view> fields = SplitTabs(line);
        if (fields.size() != kFields) continue;
        Key key{std::string(fields[0])};
        Entry entry;
        FaceLocation& location = entry.Location;
        location.File = std::string(fields[3]);
        location.Family = std::string(fields[5]);
        // Any failed check drops only this line. The file path must be absolute and the index must
        // not be negative.
        const bool read =
            !key.Face.empty() && ReadFlag(fields[1], key.Bold) && ReadFlag(fields[2], key.Italic) &&
            location.File.starts_with('/') && ReadNumber(fields[4], location.Index) &&
            location.Index >= 0 && ReadFlag(fields[6], location.Bold) &&
            ReadFlag(fields[7], location.Italic) && ReadNumber(fields[8], entry.Size) &&
            ReadNumber(fields[9], entry.ModifiedNs);
        // A later line with the same key replaces an earlier one.
        if (read) entries_[std::move(key)] = std::move(entry);
    }
}

std::optional<FaceLocation> FaceLocationCache::Find(const Key& key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    // Costs one stat per lookup, which is how a replaced or removed file stops matching.
    const std::optional<FileStamp> stamp = StampOf(it->second.Location.File);
    if (!stamp || stamp->Size != it->second.Size || stamp->ModifiedNs != it->second.ModifiedNs)
        return std::nullopt;
    return it->second.Location;
}

bool FaceLocationCache::Remember(const Key& key, const FaceLocation& location) {
    // A tab or line break inside a name would split the record when it is read back.
    if (!Writable(key.Face) || !Writable(location.File) || !Writable(location.Family)) return false;
    const std::optional<FileStamp> stamp = StampOf(location.File);
    if (!stamp) return false;
    Entry entry{location, stamp->Size, stamp->ModifiedNs};
    // Reports false for an unchanged entry, so a caller can skip Save when nothing changed.
    auto it = entries_.find(key);
    if (it != entries_.end() && it->second.Location == location && it->second.Size == entry.Size &&
        it->second.ModifiedNs == entry.ModifiedNs)
        return false;
    entries_[key] = std::move(entry);
    return true;
}

std::vector<FaceLocationCache::Key> FaceLocationCache::Keys() const {
    std::vector<Key> keys;
    for (const auto& [key, entry] : entries_) keys.push_back(key);
    return keys;
}

bool FaceLocationCache::Save() const {
    if (path_.empty()) return false;
    std::ostringstream out;
    out << kHeader << '\n';
    for (const auto& [key, entry] : entries_) {
        const FaceLocation& location = entry.Location;
        out << key.Face << '\t' << key.Bold << '\t' << key.Italic << '\t' << location.File << '\t'
            << location.Index << '\t' << location.Family << '\t' << location.Bold << '\t'
            << location.Italic << '\t' << entry.Size << '\t' << entry.ModifiedNs << '\n';
    }
    // The whole text is built in memory first and handed over in one write.
    return os::WriteCacheFile(path_, out.str());
}

}  // namespace platform
