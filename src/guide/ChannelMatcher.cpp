/*
 * Collects the guide's channels, with the MatchKey of each display name, until Settle. Settle then
 * assigns every station index to one channel id in stationsOf_ and drops the channels. The station
 * list is held by reference and read only in Settle, so it must stay alive and unchanged until
 * then.
 */
#include "guide/ChannelMatcher.h"

#include <unordered_set>

#include "guide/MatchKey.h"

namespace guide {

ChannelMatcher::ChannelMatcher(const std::vector<GuideStation>& stations) : stations_(stations) {}

void ChannelMatcher::AddChannel(const std::string& id,
                                const std::vector<std::string>& displayNames) {
    // Channels given after Settle, or without an id, are ignored and not counted.
    if (settled_ || id.empty()) return;
    Channel channel{id, {}};
    for (const std::string& name : displayNames) channel.Keys.push_back(MatchKey(name));
    channels_.push_back(std::move(channel));
    ++channelCount_;
}

void ChannelMatcher::Settle() {
    if (settled_) return;
    settled_ = true;
    std::unordered_set<std::string_view> ids;
    // The first channel of each display name's key: the one a name match takes.
    std::unordered_map<std::string_view, const Channel*> byName;
    for (const Channel& c : channels_) {
        ids.insert(c.Id);
        // emplace keeps the first channel for a key, so a later channel with the same display name
        // never wins the match.
        for (const std::string& key : c.Keys) byName.emplace(key, &c);
    }
    for (std::size_t s = 0; s < stations_.size(); ++s) {
        const GuideStation& station = stations_[s];
        // When no channels were given at all, every station with a tvg-id is filed under that id.
        if (!station.Id.empty() && (ids.contains(station.Id) || channels_.empty())) {
            stationsOf_[station.Id].push_back(s);
            continue;
        }
        const Channel* found = nullptr;
        for (const std::string* name : {&station.TvgName, &station.Name}) {
            if (name->empty()) continue;
            auto it = byName.find(MatchKey(*name));
            if (it != byName.end()) {
                found = it->second;
                break;
            }
        }
        // A station with no id and no name match is filed nowhere and gets no programmes.
        if (found != nullptr)
            stationsOf_[found->Id].push_back(s);
        else if (!station.Id.empty())
            stationsOf_[station.Id].push_back(s);
    }
    // The swap frees the channels' memory and not just their contents; nothing reads them after
    // Settle.
    std::vector<Channel>().swap(channels_);
}

const std::vector<std::size_t>& ChannelMatcher::StationsOf(std::string_view channelId) const {
    static const std::vector<std::size_t> none;
    auto it = stationsOf_.find(channelId);
    return it == stationsOf_.end() ? none : it->second;
}

}  // namespace guide
