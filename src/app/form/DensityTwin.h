#pragma once

#include <string>
#include <string_view>

namespace app {

// A picture of the program's own drawn for twice the density has the picture's name with "@2x"
// before the extension: "TvIcons/mux.bmp" has "TvIcons/mux@2x.bmp". A high-density window takes
// the twin where there is one.
std::string DensityTwinName(std::string_view name);

// Whether the windows are drawn dense enough for a twin to be worth taking.
bool WantsDensityTwins();

}  // namespace app
