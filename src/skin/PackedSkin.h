#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/Exceptions.h"
#include "skin/LoadBudget.h"

namespace skin {

// A packed skin that cannot be read: wrong magic, truncated entries, corrupt compressed data,
// or sizes no honest file would claim.
class EPackedSkinError : public framework::Exception {
public:
    using framework::Exception::Exception;
};

// One image file of a packed skin, already inflated.
struct TvlImageItem {
    std::string Name;
    bool IsBitmap = false;  // the name ends in ".BMP", any case
    std::vector<std::uint8_t> Data;
};
using TvlImageItems = std::vector<TvlImageItem>;

// What a packed skin holds: the description text and the images.
struct PackedSkin {
    std::optional<std::string> Description;  // the "Options.dat" entry
    TvlImageItems Items;
};

// The largest entry we inflate. Skins are a few megabytes; anything bigger is a broken or
// hostile file and must not make us reserve gigabytes.
constexpr std::int64_t MaxPackedEntrySize = std::int64_t{64} * 1024 * 1024;
// Deflate cannot expand better than about 1032:1, so an entry claiming more than this per
// remaining compressed byte lies about its size.
constexpr std::int64_t MaxInflateRatio = 1032;

// Unpacks a "Tsrf" file held in memory. Fails with "Loaded data is not a packed Tessera file"
// for a wrong magic, with an EPackedSkinError naming the entry for anything else, and with an
// ESkinBudgetError naming the entry when the inflated data passes the budget. An entry keeps
// the first S bytes its stream inflates to, S being its declared size.
PackedSkin UnpackSkin(std::span<const std::uint8_t> data, LoadBudget& budget);
// The same within a budget of its own, with the default limits.
PackedSkin UnpackSkin(std::span<const std::uint8_t> data);

// The first item whose upper-cased name equals upperName (which is compared as given).
const TvlImageItem* FindImageItem(const TvlImageItems& items, std::string_view upperName);

std::string UpperCase(std::string_view text);

}  // namespace skin
