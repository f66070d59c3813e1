#pragma once

#include <string>

namespace guide {

// What the guide knows of a station of the user's list: the playlist's tvg-id and tvg-name,
// the station's own name, and tvg-shift (the hours its guide times are moved by).
struct GuideStation {
    std::string Id;
    std::string TvgName;
    std::string Name;
    int ShiftMinutes = 0;
};

}  // namespace guide
