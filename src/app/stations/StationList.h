#pragma once

#include <string>
#include <vector>

#include "framework/StringList.h"

namespace app {

// One station: what to play, what to call it, and the base name of its logo picture.
struct TPrg {
    std::string Address;
    std::string Name;
    std::string Logo;
};

// Slot 0 is never used: station s lives in slot s.
using TStationTable = std::vector<TPrg>;

// Rebuilds the station table from the station list file (three lines a station: address, name,
// logo) and lists the names in `listItems`. A file that cannot be opened leaves the table as
// it was (the list is already empty); a file whose line count is not a positive multiple of
// three fails at the first missing line with the stations before it loaded.
void LoadStationFile(const std::string& path, TStationTable& stations,
                     framework::TStrings& listItems);

}  // namespace app
