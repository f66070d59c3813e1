#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "guide/GuideTime.h"

namespace guide {

// One programme of a station. Its texts lie in the guide's text store.
struct Programme {
    UnixTime Start = 0;
    UnixTime Stop = 0;
    std::uint32_t TitleOffset = 0, TitleLength = 0;
    std::uint32_t DescriptionOffset = 0, DescriptionLength = 0;
};

// What a station shows at a moment: the programme that runs and the one after it.
struct ProgrammeView {
    UnixTime Start = 0;
    UnixTime Stop = 0;
    std::string_view Title;
    std::string_view Description;
};
struct NowAndNext {
    std::optional<ProgrammeView> Now;
    std::optional<ProgrammeView> Next;
};

// The bytes every title and description of a guide lies in: made once, then only read, and
// shared by the copies of a guide.
class GuideTexts {
public:
    GuideTexts() = default;
    explicit GuideTexts(std::string bytes);
    // Bytes read straight from a file, without the zero-filling a string would cost.
    GuideTexts(std::unique_ptr<char[]> bytes, std::size_t size);
    std::string_view View() const { return view_; }

private:
    std::shared_ptr<const void> owner_;
    std::string_view view_;
};

// The programmes of the user's stations, read once and then only looked up: every station's
// programmes lie sorted by start in one array, so what runs at a moment is a binary search over
// that station's run. Stations are numbered as the guide was built for them (0-based); one the
// guide knows nothing of has no programmes.
class ProgrammeGuide {
public:
    ProgrammeGuide() = default;

    std::size_t StationCount() const { return firsts_.empty() ? 0 : firsts_.size() - 1; }
    std::size_t ProgrammeCount() const { return programmes_.size(); }
    std::span<const Programme> ProgrammesOf(std::size_t station) const;
    ProgrammeView View(const Programme& programme) const;
    NowAndNext At(std::size_t station, UnixTime time) const;
    bool Empty() const { return programmes_.empty(); }

private:
    friend class GuideBuilder;
    friend struct GuideCacheAccess;

    // Station s's programmes are programmes_[firsts_[s] .. firsts_[s + 1]).
    std::vector<std::uint32_t> firsts_;
    std::vector<Programme> programmes_;
    GuideTexts texts_;
};

// Gathers programmes in any order and makes the guide of them.
class GuideBuilder {
public:
    // The longest title and description kept, in bytes (cut at a character's start).
    static constexpr std::size_t MaxTitle = 256;
    static constexpr std::size_t MaxDescription = 2048;

    explicit GuideBuilder(std::size_t stationCount) : stations_(stationCount) {}

    // A programme without a stop (0) ends where the station's next one starts. Programmes of a
    // station that start at the same moment count once (the first wins).
    void Add(std::size_t station, UnixTime start, UnixTime stop, std::string_view title,
             std::string_view description);
    std::size_t Added() const { return added_; }
    ProgrammeGuide Finish();

private:
    std::uint32_t Store(std::string_view text, std::size_t limit, std::uint32_t& length);

    std::vector<std::vector<Programme>> stations_;
    std::string texts_;
    std::size_t added_ = 0;
};

// The text cut to at most `limit` bytes without splitting a UTF-8 sequence.
std::string_view CutAtCharacter(std::string_view text, std::size_t limit);

}  // namespace guide
