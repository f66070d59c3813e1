#pragma once

#include <functional>
#include <optional>
#include <string>

#include "skin/SkinDescription.h"
#include "skin/SkinTables.h"

namespace skin {

// A description value as an integer, or nothing when it is missing, not a number or -1 (the
// value that stands for "not set").
std::optional<int> UsableInteger(const std::string* text);

// A colour value of the description with system colours resolved.
int Converted(int value);

// Where a section's values come from. Int answers nothing for a missing value (absent, not
// an integer, or -1), converting system colours as the key's rule says; Text answers
// nothing for an absent key.
struct SectionLookup {
    std::function<std::optional<int>(const std::string& key, bool alwaysConvert)> Int;
    std::function<std::optional<std::string>(const std::string& key)> Text;
};

// The section itself, then its PARENTCLASS chain in the same description. Values found in a
// parent go through the system-colour conversion; values of the section itself only for
// the keys that always convert (COLOR, GCOL, HGCOL).
SectionLookup ChainLookup(const SkinDescription& description, const std::string& section);

// Only the section's own keys (the common sections, which fall back to a record instead).
SectionLookup OwnLookup(const SkinDescription::Section& section);

// The section record: each value from the lookup, else from `base` (the defaults, or the
// record a common section updates). Mask and texture indexes are left for later.
TsGeneralData BuildSection(const std::string& name, const SectionLookup& lookup,
                           const TsGeneralData& base);

}  // namespace skin
