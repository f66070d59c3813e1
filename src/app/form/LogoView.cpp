// The station logos in the window: the service that fetches the playlist's logos, the presets
// and the browser rows that show them as they arrive.

#include <filesystem>
#include <system_error>

#include "app/environment/UserDataDir.h"
#include "app/form/Main.h"
#include "app/form/StationBrowser.h"
#include "app/form/StationLogos.h"
#include "platform/WindowSystem.h"
#include "skinctl/TsBitBtn.h"

namespace app {

void TFormTV::StartLogos() {
    if (logos_) return;
    const std::string cache = UserCacheDirectory();
    auto& ws = platform::WindowSystem::Current();
    logos_ = std::make_unique<StationLogos>(
        Model, ProgramDir,
        [&ws](platform::LifeWatch owner, std::function<void()> call) {
            ws.PostTo(std::move(owner), std::move(call));
        },
        cache.empty() ? std::string() : cache + "logos/", Services.DownloadTimeouts);
    logos_->OnLogo = [this](const std::string& address) { ShowArrivedLogo(address); };
    Model.AddListener([this](StationPlayer::Change change, int) {
        // What the user sees first: the presets ask as they show, the current station for the
        // desktop, then the list's first stations in turn.
        if (change == StationPlayer::Change::Stations) logos_->WantList();
        if (change == StationPlayer::Change::Station) logos_->WantCurrent();
    });
}

void TFormTV::StopLogos() {
    if (logos_) logos_->Stop();
}

std::string TFormTV::ArtFileOf(std::int32_t station) const {
    if (logos_) return logos_->ArtFileOf(station);
    std::error_code error;
    const std::string file = LogoFileOf(station);
    return !file.empty() && std::filesystem::is_regular_file(file, error) ? file : std::string();
}

void TFormTV::ShowArrivedLogo(const std::string& address) {
    for (int k = 1; k <= StationPlayer::PresetCount; ++k) {
        const std::int32_t station = Model.Preset(k);
        // A bitmap of the program's wins, and a preset whose face was never shown (the presets
        // file stopped early) stays as it is.
        if (!presetFaceShown_[std::size_t(k)] || logos_->AddressOf(station) != address ||
            logos_->HasBitmap(station))
            continue;
        ShowPresetStation(*btnPreset[k]);
    }
    auto* browser = dynamic_cast<TStationBrowser*>(FindComponent("StationBrowser"));
    if (browser != nullptr && browser->IsOpen()) browser->View().Invalidate();
}

}  // namespace app
