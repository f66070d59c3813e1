#include "app/stations/StationSearch.h"

#include <algorithm>
#include <charconv>

#include "app/stations/StationPlayer.h"
#include "platform/text/Utf8.h"

namespace app {

namespace {

// The base letters of U+00C0..U+017F (Latin-1 Supplement and Latin Extended-A), already in lower
// case; a blank keeps the character as it is (the signs × and ÷).
constexpr std::string_view LatinBase =
    "aaaaaaaceeeeiiii"   // U+00C0
    "dnooooo ouuuuyts"   // U+00D0
    "aaaaaaaceeeeiiii"   // U+00E0
    "dnooooo ouuuuyty"   // U+00F0
    "aaaaaaccccccccdd"   // U+0100
    "ddeeeeeeeeeegggg"   // U+0110
    "gggghhhhiiiiiiii"   // U+0120
    "iijjjjkkklllllll"   // U+0130
    "lllnnnnnnnnnoooo"   // U+0140
    "oooorrrrrrssssss"   // U+0150
    "ssttttttuuuuuuuu";  // U+0160
static_assert(LatinBase.size() == 0x0170 - 0x00C0);

// The lower-case letter of a code point outside ASCII that station names use, or itself.
char32_t LowerLetter(char32_t c) {
    if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) return c + 0x20;  // Greek capitals
    if (c >= 0x0410 && c <= 0x042F) return c + 0x20;                 // Cyrillic capitals
    if (c >= 0x0400 && c <= 0x040F) return c + 0x50;                 // Ѐ..Џ
    return c;
}

char LatinBaseOf(char32_t c) {
    // U+0170..U+017F: Ű ű Ų ų Ŵ ŵ Ŷ ŷ Ÿ Ź ź Ż ż Ž ž ſ.
    static constexpr std::string_view Tail = "uuuuwwyyyzzzzzzs";
    if (c >= 0x0170 && c <= 0x017F) return Tail[c - 0x0170];
    if (c >= 0x00C0 && c < 0x0170) return LatinBase[c - 0x00C0];
    return ' ';
}

bool AllDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string FoldForSearch(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[pos]);
        if (byte < 0x80) {
            out += char(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
            ++pos;
            continue;
        }
        const platform::Utf8Sequence sequence = platform::ReadUtf8(utf8, pos);
        if (!sequence.WellFormed) {
            // A broken byte matches only itself.
            out.append(utf8.substr(pos, sequence.Length));
        } else if (sequence.CodePoint == 0x00DF) {
            out += "ss";  // ß: "strasse" finds "Straße"
        } else if (const char base = LatinBaseOf(sequence.CodePoint); base != ' ') {
            out += base;
        } else {
            platform::AppendUtf8(out, LowerLetter(sequence.CodePoint));
        }
        pos += sequence.Length;
    }
    return out;
}

StationSearch::StationSearch(const StationPlayer& model) {
    groups_ = model.Groups();
    foldedGroups_.reserve(groups_.size());
    for (const std::string& g : groups_) foldedGroups_.push_back(FoldForSearch(g));
    const std::vector<std::string>& names = model.ListedNames();
    entries_.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::int32_t station = std::int32_t(i) + 1;
        const StationDetails* details = model.DetailsOf(station);
        Add(station, names[i], details == nullptr ? std::string() : details->Group);
    }
}

StationSearch::StationSearch(const std::vector<std::string>& names,
                             const std::vector<std::string>& groups) {
    for (const std::string& g : groups)
        if (!g.empty() && std::find(groups_.begin(), groups_.end(), g) == groups_.end()) {
            groups_.push_back(g);
            foldedGroups_.push_back(FoldForSearch(g));
        }
    entries_.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        Add(std::int32_t(i) + 1, names[i], i < groups.size() ? groups[i] : std::string());
}

void StationSearch::Add(std::int32_t station, const std::string& name, const std::string& group) {
    Entry entry;
    entry.Station = station;
    entry.FoldedName = FoldForSearch(name);
    if (!group.empty()) {
        const auto it = std::find(groups_.begin(), groups_.end(), group);
        if (it != groups_.end()) entry.Group = int(it - groups_.begin());
    }
    entries_.push_back(std::move(entry));
}

std::vector<std::int32_t> StationSearch::Filter(std::string_view typed, int group) const {
    // Blanks around the typed text are no part of what is looked for.
    while (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
    while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
    const std::string folded = FoldForSearch(typed);
    std::int32_t number = -1;
    if (AllDigits(folded) && folded.size() <= 9)
        std::from_chars(folded.data(), folded.data() + folded.size(), number);
    // Which groups the typed text names, looked up once rather than at every station.
    std::vector<char> groupMatches(foldedGroups_.size(), 0);
    if (!folded.empty())
        for (std::size_t g = 0; g < foldedGroups_.size(); ++g)
            groupMatches[g] = foldedGroups_[g].find(folded) != std::string::npos ? 1 : 0;
    std::vector<std::int32_t> found;
    for (const Entry& entry : entries_) {
        if (group >= 0 && entry.Group != group) continue;
        if (!folded.empty() && entry.FoldedName.find(folded) == std::string::npos &&
            !(entry.Group >= 0 && groupMatches[std::size_t(entry.Group)] != 0) &&
            entry.Station != number)
            continue;
        found.push_back(entry.Station);
    }
    return found;
}

}  // namespace app
