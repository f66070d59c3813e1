#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class StationPlayer;

// Text as the station search compares it: lower case, accents and hooks dropped ("Česká" and
// "CESKA" both become "ceska"), for the Latin, Greek and Cyrillic letters station names use;
// other characters stay as they are.
std::string FoldForSearch(std::string_view utf8);

// The listed stations prepared for searching as the user types: each name folded once, so a
// keystroke costs one substring search a station.
class StationSearch {
public:
    // Every station (by number) whose name or group holds the typed text, or whose number is
    // the typed text, in list order; all of them when the text is blank. `group` narrows the
    // result to one group of Groups(): -1 for all.
    struct Entry {
        std::int32_t Station = 0;
        std::string FoldedName;
        int Group = -1;
    };

    StationSearch() = default;
    explicit StationSearch(const StationPlayer& model);
    // The same from bare names and group names (one each a station, "" for none), stations
    // numbered from 1 in this order.
    StationSearch(const std::vector<std::string>& names, const std::vector<std::string>& groups);

    const std::vector<std::string>& Groups() const { return groups_; }
    std::size_t Size() const { return entries_.size(); }

    std::vector<std::int32_t> Filter(std::string_view typed, int group) const;

private:
    void Add(std::int32_t station, const std::string& name, const std::string& group);

    std::vector<Entry> entries_;
    std::vector<std::string> groups_;
    std::vector<std::string> foldedGroups_;
};

}  // namespace app
