#include "app/stations/StationList.h"

namespace app {

void LoadStationFile(const std::string& path, TStationTable& stations,
                     framework::TStrings& listItems) {
    listItems.Clear();
    framework::TStrings lines;
    lines.LoadFromFile(path);
    const int lineCount = lines.Count();
    // An empty or short file still makes room for one record: the missing line is the error.
    const int count = (lineCount - 1) / 3 + 1;
    stations.assign(std::size_t(count) + 1, TPrg{});
    for (int i = 0; i < count; ++i) {
        TPrg& station = stations[std::size_t(i) + 1];
        station.Address = lines[3 * i];
        station.Name = lines[3 * i + 1];
        station.Logo = lines[3 * i + 2];
        listItems.Add(station.Name);
    }
}

}  // namespace app
