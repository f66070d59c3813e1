#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "app/stations/PlaylistLogos.h"
#include "platform/Bitmap32.h"

namespace app {

class StationPlayer;
struct TPrg;

// The program's own bitmap for a station: "TvIcons/<logo name>.bmp" in the program directory.
std::string BitmapLogoFile(const std::string& programDir, const TPrg& station);

// Where a station's logo comes from: the bitmap of the program's TvIcons folder named by the
// station's logo name, which wins, else the picture the imported playlist named by tvg-logo,
// fetched into the user's cache (PlaylistLogos).
class StationLogos {
public:
    // The squares the logos are shown in: the presets' glyphs, as large as the shipped bitmaps,
    // and the station browser's rows.
    static constexpr int PresetSide = 21;
    static constexpr int RowSide = 16;

    // `cacheFolder` empty: no playlist logos, the TvIcons bitmaps only.
    StationLogos(const StationPlayer& model, std::string programDir,
                 platform::PostToWindowThread post, const std::string& cacheFolder,
                 const os::HttpTimeouts& timeouts);

    // Window thread. A playlist logo arrived for this address.
    std::function<void(const std::string& address)> OnLogo;

    // The station's TvIcons bitmap file (whether it exists or not); "" for no station.
    std::string BitmapFileOf(std::int32_t station) const;
    bool HasBitmap(std::int32_t station) const;
    // The station's tvg-logo address; "" when the playlist named none.
    std::string AddressOf(std::int32_t station) const;

    // The station's playlist logo at `side`, asked for when it is not at hand yet; null until
    // it is. Good until the next call.
    const platform::Bitmap32* PlaylistPicture(std::int32_t station, int side);
    // A browser row's logo: the bitmap's, made to fit the row, else the playlist's.
    const platform::Bitmap32* RowPicture(std::int32_t station);
    // A picture file of the station for the desktop: the bitmap, else the cached playlist logo;
    // "" when there is no such file.
    std::string ArtFileOf(std::int32_t station) const;

    // The station is the one playing: its logo is asked for (the desktop shows it).
    void WantCurrent();
    // A new list: its first stations' logos are fetched in turn.
    void WantList();
    void Stop();
    PlaylistLogos* Playlist() const { return playlist_.get(); }

private:
    int InPixels(int side) const;

    const StationPlayer& model_;
    std::string programDir_;
    double pictureScale_ = 1.0;
    std::unique_ptr<PlaylistLogos> playlist_;
    // Row pictures made of TvIcons bitmaps, by logo name; nothing when it has none.
    std::unordered_map<std::string, std::optional<platform::Bitmap32>> rowBitmaps_;
};

}  // namespace app
