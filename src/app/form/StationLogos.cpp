#include "app/form/StationLogos.h"

#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <vector>

#include "app/form/DensityTwin.h"
#include "app/stations/LogoScaler.h"
#include "app/stations/StationPlayer.h"
#include "framework/Graphics.h"
#include "platform/DeviceScale.h"
#include "platform/WindowSystem.h"

namespace app {

namespace {

bool IsFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Bitmap row pictures kept before they are made again from their files.
constexpr std::size_t MaxRowBitmaps = 500;
// A logo has no business taking longer than this, whatever the download timeouts.
constexpr long MaxLogoTransferMs = 15000;
// How far into the list the logos are fetched in turn; PlaylistLogoSettings::MaxInTurn caps
// how many of them.
constexpr int MaxStationsInTurn = 200;

}  // namespace

StationLogos::StationLogos(const StationPlayer& model, std::string programDir,
                           platform::PostToWindowThread post, const std::string& cacheFolder,
                           const os::HttpTimeouts& timeouts)
    : model_(model),
      programDir_(std::move(programDir)),
      pictureScale_(platform::WindowSystem::HasCurrent()
                        ? platform::WindowSystem::Current().PixelScale()
                        : 1.0) {
    if (cacheFolder.empty()) return;
    PlaylistLogoSettings settings;
    settings.CacheFolder = cacheFolder;
    settings.Sides = {InPixels(PresetSide), InPixels(RowSide)};
    settings.PictureScale = pictureScale_;
    settings.Fetch.Timeouts = {timeouts.ConnectMs, std::min(timeouts.TotalMs, MaxLogoTransferMs)};
    playlist_ = std::make_unique<PlaylistLogos>(std::move(post), std::move(settings));
    playlist_->OnLogo = [this](const std::string& address) {
        if (OnLogo) OnLogo(address);
    };
}

std::string BitmapLogoFile(const std::string& programDir, const TPrg& station) {
    return programDir + "TvIcons/" + station.Logo + ".bmp";
}

std::string StationLogos::BitmapFileOf(std::int32_t station) const {
    const TPrg* s = model_.StationOf(station);
    return s ? BitmapLogoFile(programDir_, *s) : std::string();
}

bool StationLogos::HasBitmap(std::int32_t station) const { return IsFile(BitmapFileOf(station)); }

std::string StationLogos::AddressOf(std::int32_t station) const {
    const StationDetails* details = model_.DetailsOf(station);
    return details ? details->LogoAddress : std::string();
}

// Logos are made at the window's density: a 2x window gets 42-pixel pictures for its 21-pixel
// squares.
int StationLogos::InPixels(int side) const { return platform::ToDevice(side, pictureScale_); }

const platform::Bitmap32* StationLogos::PlaylistPicture(std::int32_t station, int side) {
    const std::string address = AddressOf(station);
    if (!playlist_ || address.empty()) return nullptr;
    if (const platform::Bitmap32* picture = playlist_->Picture(address, InPixels(side)))
        return picture;
    playlist_->Want(address);
    return nullptr;
}

const platform::Bitmap32* StationLogos::RowPicture(std::int32_t station) {
    const TPrg* s = model_.StationOf(station);
    if (s == nullptr) return nullptr;
    auto found = rowBitmaps_.find(s->Logo);
    if (found == rowBitmaps_.end()) {
        if (rowBitmaps_.size() >= MaxRowBitmaps) rowBitmaps_.clear();
        std::optional<platform::Bitmap32> row;
        const std::string file = BitmapFileOf(station);
        if (IsFile(file)) {
            try {
                framework::TBitmap bitmap;
                // A dense window scales the twin drawn for twice the density down, not the
                // 1x bitmap up.
                const std::string twin = DensityTwinName(file);
                bitmap.LoadFromFile(pictureScale_ > 1.0 && IsFile(twin) ? twin : file);
                // Bitmap logos are colour-keyed as the buttons draw them.
                row = FitLogo(bitmap.HasAlpha() ? bitmap.Pixels() : KeyedToAlpha(bitmap.Pixels()),
                              InPixels(RowSide));
                row->SetScale(pictureScale_);
            } catch (const std::exception&) {
                // A bitmap that cannot be read shows no logo in the row; the presets say why.
            }
        }
        found = rowBitmaps_.emplace(s->Logo, std::move(row)).first;
    }
    if (found->second) return &*found->second;
    return PlaylistPicture(station, RowSide);
}

std::string StationLogos::ArtFileOf(std::int32_t station) const {
    if (const std::string file = BitmapFileOf(station); IsFile(file)) return file;
    const std::string address = AddressOf(station);
    if (!playlist_ || address.empty()) return {};
    return playlist_->PictureFile(address, InPixels(PresetSide));
}

void StationLogos::WantCurrent() {
    if (!playlist_ || HasBitmap(model_.Current())) return;
    const std::string address = AddressOf(model_.Current());
    if (!address.empty() && playlist_->Picture(address, InPixels(PresetSide)) == nullptr)
        playlist_->Want(address);
}

void StationLogos::WantList() {
    if (!playlist_) return;
    // The list's head only: a long list's other logos come as its rows are shown.
    std::vector<std::string> addresses;
    const int count = std::min(model_.ListedCount(), MaxStationsInTurn);
    for (int n = 1; n <= count; ++n)
        if (std::string address = AddressOf(n); !address.empty() && !HasBitmap(n))
            addresses.push_back(std::move(address));
    playlist_->WantInTurn(addresses);
}

void StationLogos::Stop() {
    if (playlist_) playlist_->Stop();
}

}  // namespace app
