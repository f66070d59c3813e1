// The station details side file, read as outside input: whatever it holds, reading never fails
// and what was read is written back the same way it reads again.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/stations/M3uPlaylist.h"
#include "app/stations/StationDetails.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const app::PlaylistDetails read = app::ReadStationDetails(text);
    (void)read;
    // A playlist's details survive the side file: read the bytes as a playlist, write its
    // details and read them back.
    try {
        const app::M3uPlaylist playlist = app::ReadM3uPlaylist(text, "/srv");
        const app::PlaylistDetails again = app::ReadStationDetails(
            app::StationDetailsText(playlist.Stations, playlist.Details, playlist.GuideAddress));
        if (again.GuideAddress != playlist.GuideAddress) __builtin_trap();
        for (std::size_t i = 0; i < playlist.Stations.size(); ++i) {
            const app::StationDetails& d = playlist.Details[i];
            // Escaping at most doubles a value; a line past the limit is skipped by design.
            const std::size_t line =
                playlist.Stations[i].Address.size() + playlist.Stations[i].Name.size() +
                d.Group.size() + d.GuideId.size() + d.GuideName.size() + d.GuideShift.size() +
                d.Number.size() + d.LogoAddress.size() + d.UserAgent.size() + d.Referrer.size();
            if (d.Empty() || 2 * line + 64 > app::MaxDetailsLineBytes) continue;
            const app::StationDetails* found = again.Find(playlist.Stations[i]);
            if (found == nullptr) __builtin_trap();
        }
    } catch (const app::EPlaylistError&) {}
    return 0;
}
