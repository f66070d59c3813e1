#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "skin/SectionReader.h"
#include "skin/SkinDescription.h"

namespace skin {

// Walks every chain of parents at once. parents[i] is the parent of node i (-1: none);
// own(i) is node i's own answer (-1: none). The result for node i is the first answer along
// its walk: i, its parent, that one's parent, ..., ending where a parent is missing or the
// walk comes back to a node it has seen (from a node on a circle, the walk goes once round).
// Every node is visited once, however long or circular the chains are.
std::vector<int> FirstAlongChains(const std::vector<int>& parents,
                                  const std::function<int(std::size_t)>& own);

// The PARENTCLASS chains of a description, resolved once for all sections. A value missing
// in a section is looked up in its parent, then in that one's parent, and so on; a parent
// naming itself, a parent that does not exist, or a section met a second time (a circle of
// parents) ends the walk. Walking each chain for every key costs the square of the section
// count; here every key is resolved for all sections in one pass, so loading grows
// linearly with the description.
class SectionChains {
public:
    explicit SectionChains(const SkinDescription& description);

    // The values of section `index` as ChainLookup gives them: its own, then its chain's.
    // The lookup refers to this object, which must outlive it.
    SectionLookup Lookup(std::size_t index);

    // For every section, the index of the section whose value it takes for `key`: itself,
    // the first section along its chain that has a usable value, or -1. Integers skip values
    // that do not parse or are -1; texts take any value.
    const std::vector<int>& Providers(const std::string& key, bool integer);

private:
    std::vector<int> Resolve(const std::string& key, bool integer) const;
    bool Has(std::size_t section, const std::string& key, bool integer) const;

    const SkinDescription& description_;
    std::vector<int> parent_;  // -1: the chain ends here
    std::map<std::pair<std::string, bool>, std::vector<int>> providers_;
};

}  // namespace skin
