#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Color.h"

namespace skin {

// One segment of a gradient string: from Color1 to Color2 over Percent of the area.
struct TsGradPie {
    platform::ColorRef Color1 = 0;
    platform::ColorRef Color2 = 0;
    std::uint8_t Percent = 0;  // 0..100
    int Mode = 0;              // 0 vertical, 1 horizontal, 2 four-corner triangles
    int Reserved = 0;          // the fifth word, written by the skin editors but never read

    friend bool operator==(const TsGradPie&, const TsGradPie&) = default;
};
using TsGradArray = std::vector<TsGradPie>;

// "c1;c2;percent;mode;x;..." — every five words make one segment, a rest is ignored. Text
// shorter than two characters is no gradient. A word that is read and is not an integer
// fails with EConvertError.
TsGradArray ParseGradient(std::string_view text);

// A gradient string that means "no gradient" (the state's gradient percent becomes 0).
inline bool IsNoGradient(std::string_view text) { return text.size() < 2; }

}  // namespace skin
