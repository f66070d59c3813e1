#pragma once

#include <array>
#include <cstdint>

#include "app/stations/StationList.h"

namespace app {

class StationPlayer;

// The preset numbers after the station table was replaced: a preset whose station (by address)
// is in the new table points at it there; one whose station is gone, or that held none, keeps
// its number. Slot 0 is not used. `Changed[k]` tells which presets were given a new number.
struct RepointedPresets {
    std::array<std::int32_t, 21> Numbers{};
    std::array<bool, 21> Changed{};
};
RepointedPresets RepointPresets(const TStationTable& before,
                                const std::array<std::int32_t, 21>& presets,
                                const TStationTable& after);

}  // namespace app
