#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "skin/LoadBudget.h"
#include "skin/SkinDescription.h"
#include "skin/SkinImageCache.h"
#include "skin/SkinTables.h"

namespace skin {

// What the skin manager hands to every load besides the skin itself.
struct SkinLoadOptions {
    std::vector<std::string> CommonSections;  // extra description lines merged in
    int HueOffset = 0;
    int Saturation = 0;
    // The windows are drawn at twice the density: pictures take their "@2x" twins along.
    bool DenserPictures = false;
    LoadLimits Limits;  // what one load may spend
};

// The lines of CommonSections as the manager stores them: lines that are not comments lose
// all their blanks.
std::vector<std::string> NormalizeCommonSections(const std::vector<std::string>& lines);

// A packed skin's bytes (a .tsr file, or a stored skin's Data stream). Fails with the
// container's errors, or when the skin has no description; imageFolder becomes
// SkinData.ImageFolder.
SkinTables LoadPackedSkin(std::span<const std::uint8_t> bytes, const std::string& imageFolder,
                          const SkinLoadOptions& options);

// A skin folder (with a trailing "/") holding "Options.dat" and the images. A folder without
// the description fails with EFOpenError.
SkinTables LoadFolderSkin(const std::string& folder, const SkinLoadOptions& options);

// The common tail of both: masks, patterns, sections, recolouring and resolved indexes,
// within a budget of its own or within the one the unpacking already used.
SkinTables LoadSkinTables(const SkinDescription& description, const SkinImageSource& images,
                          const SkinLoadOptions& options);
SkinTables LoadSkinTables(const SkinDescription& description, const SkinImageSource& images,
                          const SkinLoadOptions& options, LoadBudget& budget);

// The description text, refused when it is larger than any skin needs.
SkinDescription ParseDescription(std::string_view text);

}  // namespace skin
