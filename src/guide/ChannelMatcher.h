#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "guide/GuideStation.h"

namespace guide {

// Finds the guide's channel for each station of the user's list. A station whose tvg-id is the
// id of one of the guide's channels takes that channel; any other takes the first channel one of
// whose display names is its tvg-name, or else its name (MatchKey: without case and accents).
// The channels are told first; Settle then decides, once, and from then on a programme's
// channel id tells the stations it is for. A station with a tvg-id the guide's channel list
// does not have still takes programmes that name that id (guides that list no channels).
class ChannelMatcher {
public:
    explicit ChannelMatcher(const std::vector<GuideStation>& stations);

    void AddChannel(const std::string& id, const std::vector<std::string>& displayNames);
    void Settle();
    bool Settled() const { return settled_; }
    // The stations (indexes of the list given) a channel's programmes are for; empty for a
    // channel no station takes.
    const std::vector<std::size_t>& StationsOf(std::string_view channelId) const;
    std::size_t ChannelsSeen() const { return channelCount_; }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    using Index = std::unordered_map<std::string, std::vector<std::size_t>, Hash, std::equal_to<>>;
    struct Channel {
        std::string Id;
        std::vector<std::string> Keys;  // MatchKey of each display name
    };

    const std::vector<GuideStation>& stations_;
    std::vector<Channel> channels_;
    Index stationsOf_;
    std::size_t channelCount_ = 0;
    bool settled_ = false;
};

}  // namespace guide
