#include "skin/SectionChains.h"

#include <optional>

namespace skin {

namespace {

// Resolves the circle at the end of the path, which starts at the section `at`: from any of its
// sections the walk goes once round it. Each takes the first section with a value in walking
// order, found by going round backwards from one that has a value. Returns where the circle
// starts in the path.
std::size_t ResolveCircle(const std::vector<std::size_t>& path, std::size_t at,
                          const std::function<int(std::size_t)>& own, std::vector<int>& provider) {
    std::size_t first = path.size();
    while (path[first - 1] != at) --first;
    --first;
    const std::size_t length = path.size() - first;
    std::size_t anchor = length;
    for (std::size_t k = 0; k < length && anchor == length; ++k)
        if (own(path[first + k]) >= 0) anchor = k;
    if (anchor == length) return first;
    for (std::size_t step = 0; step < length; ++step) {
        std::size_t k = (anchor + length - step) % length;
        std::size_t node = path[first + k];
        int mine = own(node);
        provider[node] = mine >= 0 ? mine : provider[path[first + (k + 1) % length]];
    }
    return first;
}

}  // namespace

std::vector<int> FirstAlongChains(const std::vector<int>& parents,
                                  const std::function<int(std::size_t)>& own) {
    const std::size_t count = parents.size();
    std::vector<int> provider(count, -1);
    enum : char { Unvisited, OnPath, Done };
    std::vector<char> state(count, Unvisited);
    std::vector<std::size_t> path;
    for (std::size_t start = 0; start < count; ++start) {
        // Follow the parents until the chain ends, reaches a resolved section, or comes back
        // to a section of this path (a circle).
        path.clear();
        int at = int(start);
        while (at >= 0 && state[std::size_t(at)] == Unvisited) {
            state[std::size_t(at)] = OnPath;
            path.push_back(std::size_t(at));
            at = parents[std::size_t(at)];
        }
        std::size_t tailEnd = path.size();
        if (at >= 0 && state[std::size_t(at)] == OnPath) {
            const std::size_t first = ResolveCircle(path, std::size_t(at), own, provider);
            for (std::size_t k = first; k < tailEnd; ++k) state[path[k]] = Done;
            tailEnd = first;
        }
        // The sections before the circle or the resolved section: each walk is the section
        // itself followed by its parent's walk.
        for (std::size_t k = tailEnd; k-- > 0;) {
            std::size_t node = path[k];
            int parent = parents[node];
            int mine = own(node);
            provider[node] = mine >= 0 ? mine : parent >= 0 ? provider[std::size_t(parent)] : -1;
            state[node] = Done;
        }
    }
    return provider;
}

SectionChains::SectionChains(const SkinDescription& description) : description_(description) {
    const auto& sections = description.Sections();
    parent_.assign(sections.size(), -1);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const std::string* parent = sections[i].Find("PARENTCLASS");
        if (!parent || *parent == sections[i].Name) continue;
        if (const SkinDescription::Section* p = description.FindSection(*parent))
            parent_[i] = int(p - sections.data());
    }
}

bool SectionChains::Has(std::size_t section, const std::string& key, bool integer) const {
    const std::string* value = description_.Sections()[section].Find(key);
    return integer ? UsableInteger(value).has_value() : value != nullptr;
}

std::vector<int> SectionChains::Resolve(const std::string& key, bool integer) const {
    return FirstAlongChains(parent_, [&](std::size_t section) {
        return Has(section, key, integer) ? int(section) : -1;
    });
}

const std::vector<int>& SectionChains::Providers(const std::string& key, bool integer) {
    auto id = std::make_pair(key, integer);
    auto found = providers_.find(id);
    if (found == providers_.end()) found = providers_.emplace(id, Resolve(key, integer)).first;
    return found->second;
}

SectionLookup SectionChains::Lookup(std::size_t index) {
    SectionLookup lookup;
    lookup.Int = [this, index](const std::string& key, bool alwaysConvert) -> std::optional<int> {
        int from = Providers(key, true)[index];
        if (from < 0) return std::nullopt;
        int value = *UsableInteger(description_.Sections()[std::size_t(from)].Find(key));
        // Values taken from a parent go through the system-colour conversion; a section's
        // own only for the keys that always convert.
        return std::size_t(from) != index || alwaysConvert ? Converted(value) : value;
    };
    lookup.Text = [this, index](const std::string& key) -> std::optional<std::string> {
        int from = Providers(key, false)[index];
        if (from < 0) return std::nullopt;
        return *description_.Sections()[std::size_t(from)].Find(key);
    };
    return lookup;
}

}  // namespace skin
