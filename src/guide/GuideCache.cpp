/*
 * Saves a ProgrammeGuide to a flat cache file and reads it back without rebuilding its text store:
 * the loaded file's own bytes become the guide's texts, and the programme offsets are shifted to
 * point into them. Writing walks the guide through GuideCacheAccess. Reading checks the magic,
 * every length and every programme before building anything, and maps each station of the current
 * list to a cached run by GuideStationKey, so a station whose settings changed gets no programmes.
 * A failed check makes the cache unusable, with the reason given through the optional error text.
 */
#include "guide/GuideCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "os/AtomicFile.h"
#include "os/ErrorText.h"
#include "os/UniqueFd.h"

namespace guide {

// The guide's insides, for writing and reading them.
struct GuideCacheAccess {
    static const std::vector<std::uint32_t>& Firsts(const ProgrammeGuide& g) { return g.firsts_; }
    static const std::vector<Programme>& Programmes(const ProgrammeGuide& g) {
        return g.programmes_;
    }
    static std::string_view Texts(const ProgrammeGuide& g) { return g.texts_.View(); }
    static ProgrammeGuide Make(std::vector<std::uint32_t> firsts, std::vector<Programme> programmes,
                               GuideTexts texts) {
        ProgrammeGuide g;
        g.firsts_ = std::move(firsts);
        g.programmes_ = std::move(programmes);
        g.texts_ = std::move(texts);
        return g;
    }
};

namespace {

constexpr std::string_view Magic = "Telvaro guide 1\n";
// A cache beyond this is not ours.
constexpr std::uint64_t MaxCacheSize = std::uint64_t(2) << 30;
// Each programme takes 32 bytes: two 8-byte times and four 4-byte offsets and lengths, as
// GuideCacheBytes writes them.
constexpr std::size_t ProgrammeBytes = 32;

template <typename T>
void Put(std::string& out, T value) {
    // Copies the value's raw bytes, so the cache holds numbers in the machine's own order and
    // width.
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// Reads what was written, within the bytes there are.
class CacheReader {
public:
    explicit CacheReader(std::string_view bytes) : bytes_(bytes) {}
    template <typename T>
    bool Get(T& value) {
        // pos_ never passes the size, so the subtraction cannot wrap; a read that does not fit
        // leaves both the value and the position unchanged.
        if (bytes_.size() - pos_ < sizeof(T)) return false;
        std::memcpy(&value, bytes_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return true;
    }
    bool Get(std::string_view& text, std::size_t length) {
        if (bytes_.size() - pos_ < length) return false;
        text = bytes_.substr(pos_, length);
        pos_ += length;
        return true;
    }
    std::size_t Left() const { return bytes_.size() - pos_; }
    std::size_t Position() const { return pos_; }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

// A station's entry in the header: its key, as a view into the cache bytes, and how many
// programmes follow for it.
struct CachedRun {
    std::string_view Key;
    std::uint32_t Count = 0;
};

std::optional<CachedGuide> Unusable(std::string* error, const std::string& why) {
    if (error != nullptr) *error = why;
    return std::nullopt;
}

}  // namespace

// Joins the station's fields and shift with 0x1F bytes. Any change to them gives a different key,
// so a run cached under a station's old settings is not reused for it.
std::string GuideStationKey(const GuideStation& station) {
    return station.Id + '\x1f' + station.TvgName + '\x1f' + station.Name + '\x1f' +
           std::to_string(station.ShiftMinutes);
}

// Layout: the magic line; the reading time; the station count; per station its key (length and
// bytes) and programme count; the text store (length and bytes); then every programme (start,
// stop, and the offsets and lengths of title and description in the text store), station by
// station. Numbers are in the machine's byte order: the cache never leaves the machine.
std::string GuideCacheBytes(const ProgrammeGuide& guide, const std::vector<GuideStation>& builtFor,
                            UnixTime readAt) {
    const auto& firsts = GuideCacheAccess::Firsts(guide);
    const auto& programmes = GuideCacheAccess::Programmes(guide);
    const std::string_view texts = GuideCacheAccess::Texts(guide);
    std::string out;
    // The reservation is only an estimate; append grows the string beyond it if needed.
    out.reserve(Magic.size() + 64 + builtFor.size() * 48 + texts.size() +
                programmes.size() * ProgrammeBytes);
    out.append(Magic);
    Put<std::int64_t>(out, readAt);
    Put<std::uint32_t>(out, std::uint32_t(builtFor.size()));
    for (std::size_t s = 0; s < builtFor.size(); ++s) {
        const std::string key = GuideStationKey(builtFor[s]);
        Put<std::uint32_t>(out, std::uint32_t(key.size()));
        out.append(key);
        Put<std::uint32_t>(out, std::uint32_t(guide.ProgrammesOf(s).size()));
    }
    Put<std::uint64_t>(out, texts.size());
    out.append(texts);
    // Programmes are written station by station, in the same order as the counts in the header
    // above.
    for (std::size_t s = 0; s + 1 < firsts.size() && s < builtFor.size(); ++s)
        for (const Programme& p : guide.ProgrammesOf(s)) {
            Put<std::int64_t>(out, p.Start);
            Put<std::int64_t>(out, p.Stop);
            Put<std::uint32_t>(out, p.TitleOffset);
            Put<std::uint32_t>(out, p.TitleLength);
            Put<std::uint32_t>(out, p.DescriptionOffset);
            Put<std::uint32_t>(out, p.DescriptionLength);
        }
    return out;
}

bool SaveGuideCache(const std::string& path, const ProgrammeGuide& guide,
                    const std::vector<GuideStation>& builtFor, UnixTime readAt) {
    return os::WriteCacheFile(path, GuideCacheBytes(guide, builtFor, readAt));
}

namespace {

// One station's programmes, checked: in order, each ending after it starts, its texts inside the
// text store (which stays where it lies in the file's bytes, from `textBase` on).
bool ReadRun(CacheReader& in, std::size_t textBase, std::uint64_t textLength,
             std::vector<Programme>& run) {
    // INT64_MIN lets the first programme's start pass the strictly increasing check.
    UnixTime lastStart = INT64_MIN;
    for (Programme& p : run) {
        // These reads are unchecked because GuideFromCache has already made sure that the bytes
        // left are exactly 32 for each promised programme.
        in.Get(p.Start);
        in.Get(p.Stop);
        in.Get(p.TitleOffset);
        in.Get(p.TitleLength);
        in.Get(p.DescriptionOffset);
        in.Get(p.DescriptionLength);
        // Offsets and lengths are added in 64 bits, so a stored offset near UINT32_MAX cannot wrap
        // around and slip past the check.
        if (p.Start <= lastStart || p.Stop <= p.Start ||
            std::uint64_t(p.TitleOffset) + p.TitleLength > textLength ||
            std::uint64_t(p.DescriptionOffset) + p.DescriptionLength > textLength)
            return false;
        lastStart = p.Start;
        // Rebases text-store offsets to file offsets: with the text store at byte 120, a title
        // stored at offset 5 becomes 125. The caller has ensured that textBase + textLength fits
        // in 32 bits.
        p.TitleOffset += std::uint32_t(textBase);
        p.DescriptionOffset += std::uint32_t(textBase);
    }
    return true;
}

// The guide in a cache's bytes, which it keeps as its text store.
std::optional<CachedGuide> GuideFromCache(std::unique_ptr<char[]> data, std::size_t size,
                                          const std::vector<GuideStation>& stations,
                                          std::string* error) {
    CacheReader in(std::string_view(data.get(), size));
    std::string_view magic;
    if (!in.Get(magic, Magic.size()) || magic != Magic)
        return Unusable(error, "the guide cache is not one this program wrote");
    CachedGuide cached;
    std::uint32_t stationCount = 0;
    // Each station entry takes at least 8 bytes, a key length and a count, so a station count
    // above a eighth of the bytes left is refused before runs is allocated.
    if (!in.Get(cached.ReadAt) || !in.Get(stationCount) || stationCount > in.Left() / 8)
        return Unusable(error, "the guide cache is cut short");
    std::vector<CachedRun> runs(stationCount);
    std::uint64_t total = 0;
    for (CachedRun& run : runs) {
        std::uint32_t keyLength = 0;
        if (!in.Get(keyLength) || !in.Get(run.Key, keyLength) || !in.Get(run.Count))
            return Unusable(error, "the guide cache is cut short");
        // The counts are summed in 64 bits, so many large counts cannot wrap the total.
        total += run.Count;
    }
    std::uint64_t textLength = 0;
    if (!in.Get(textLength) || textLength > in.Left())
        return Unusable(error, "the guide cache is cut short");
    const std::size_t textBase = in.Position();
    std::string_view texts;
    // This read cannot fail, because textLength was already checked against the bytes left.
    in.Get(texts, std::size_t(textLength));
    // The rest of the file must be exactly the programmes that the counts promise, no more and no
    // fewer.
    if (in.Left() != total * ProgrammeBytes) return Unusable(error, "the guide cache is cut short");
    // Stored offsets are rebased by textBase into 32-bit fields, so the whole text store must end
    // within UINT32_MAX.
    if (textBase + textLength > UINT32_MAX) return Unusable(error, "the guide cache is too big");

    // Which run of the cache each station of the list takes, by its key; a key the list holds
    // twice serves both.
    std::unordered_map<std::string_view, std::size_t> runOfKey;
    // emplace keeps the first run for a key that appears twice in the cache.
    for (std::size_t r = 0; r < runs.size(); ++r) runOfKey.emplace(runs[r].Key, r);
    std::vector<std::size_t> runOfStation(stations.size(), SIZE_MAX);
    std::vector<std::uint32_t> firsts;
    firsts.reserve(stations.size() + 1);
    std::uint64_t kept = 0;
    for (std::size_t s = 0; s < stations.size(); ++s) {
        // firsts[s] is where station s's programmes start in all, and a station with no run gets
        // an empty span: counts 3, none and 2 give firsts 0, 3, 3, 5.
        firsts.push_back(std::uint32_t(kept));
        auto found = runOfKey.find(GuideStationKey(stations[s]));
        if (found == runOfKey.end()) continue;
        runOfStation[s] = found->second;
        kept += runs[found->second].Count;
    }
    if (kept > UINT32_MAX) return Unusable(error, "the guide cache is too big");
    firsts.push_back(std::uint32_t(kept));

    // Every run is read and checked in its order in the file, and copied to the stations that
    // take it.
    std::vector<std::vector<std::size_t>> stationsOfRun(runs.size());
    for (std::size_t s = 0; s < stations.size(); ++s)
        if (runOfStation[s] != SIZE_MAX) stationsOfRun[runOfStation[s]].push_back(s);
    // A run taken by no station is still read and checked, then dropped.
    std::vector<Programme> all(kept);
    std::vector<Programme> run;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        run.resize(runs[r].Count);
        if (!ReadRun(in, textBase, textLength, run))
            return Unusable(error, "the guide cache is damaged");
        for (std::size_t s : stationsOfRun[r])
            std::copy(run.begin(), run.end(), all.begin() + firsts[s]);
    }
    // The guide takes ownership of the file buffer, cut where the text store ends, so the rebased
    // offsets point into it.
    cached.Guide = GuideCacheAccess::Make(std::move(firsts), std::move(all),
                                          GuideTexts(std::move(data), textBase + textLength));
    return cached;
}

}  // namespace

std::optional<CachedGuide> GuideFromCacheBytes(const std::string& bytes,
                                               const std::vector<GuideStation>& stations,
                                               std::string* error) {
    // GuideFromCache takes ownership of its buffer, so the string's bytes are copied into a new
    // one.
    auto copy = std::make_unique_for_overwrite<char[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), copy.get());
    return GuideFromCache(std::move(copy), bytes.size(), stations, error);
}

std::optional<CachedGuide> LoadGuideCache(const std::string& path,
                                          const std::vector<GuideStation>& stations,
                                          std::string* error) {
    // O_NONBLOCK keeps the open of a FIFO from hanging; the fstat check below then refuses it as
    // not a regular file.
    os::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.Valid()) {
        // A missing file only means there is no cache yet: the result is nullopt with no error
        // text.
        if (errno != ENOENT)
            return Unusable(error, "cannot open the guide cache: " + os::ErrorText(errno));
        return std::nullopt;
    }
    struct stat st {};
    // Only regular files up to MaxCacheSize, 2 GiB, are accepted.
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        std::uint64_t(st.st_size) > MaxCacheSize)
        return Unusable(error, "the guide cache is not a file this program wrote");
    const auto size = std::size_t(st.st_size);
    auto bytes = std::make_unique_for_overwrite<char[]>(size);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd.Get(), bytes.get() + got, size - got);
        // Interrupted reads are retried. A read of 0 before size bytes arrive means the file
        // shrank, and it counts as a failure.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Unusable(error, "cannot read the guide cache");
        got += std::size_t(n);
    }
    return GuideFromCache(std::move(bytes), size, stations, error);
}

}  // namespace guide
