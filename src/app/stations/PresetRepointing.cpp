/*
 * Gives each preset the station number its address has in the new table, leaving a preset
 * untouched when its number is out of range, its address is gone, or the number is unchanged.
 */
#include "app/stations/PresetRepointing.h"

#include <string>
#include <unordered_map>

namespace app {

RepointedPresets RepointPresets(const TStationTable& before,
                                const std::array<std::int32_t, 21>& presets,
                                const TStationTable& after) {
    // The first station of an address wins, as the list shows them in order.
    std::unordered_map<std::string, std::int32_t> numberOf;
    // Counting down to 1 lets a lower number overwrite a higher one: an address at 3 and 7 maps to
    // 3. Slot 0 is skipped.
    for (std::size_t n = after.size(); n-- > 1;) numberOf[after[n].Address] = std::int32_t(n);
    RepointedPresets result;
    result.Numbers = presets;
    for (std::size_t k = 1; k < presets.size(); ++k) {
        const std::int32_t old = presets[k];
        if (old < 1 || std::size_t(old) >= before.size()) continue;
        auto found = numberOf.find(before[std::size_t(old)].Address);
        if (found == numberOf.end() || found->second == old) continue;
        result.Numbers[k] = found->second;
        result.Changed[k] = true;
    }
    return result;
}

}  // namespace app
