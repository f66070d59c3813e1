/*
 * Passes the station player's output calls on to the window's video panel, and does nothing while
 * no panel is set. It also reads from the program's INI store how many stations the panel keeps
 * warm. Stream headers and the stations ahead are turned into the panel's own header and
 * warm-station types before they are handed over.
 */
#include "app/form/PanelOutput.h"

#include <exception>
#include <utility>

#include "playback/VlcPlayerPanel.h"
#include "services/IniFile.h"
#include "services/ProgramFile.h"

namespace app {

int StoredWarmStations() {
    // The next and the previous station: a station kept warm costs about a third of what the
    // playing one costs (it decodes, but draws next to nothing while hidden).
    constexpr int fallback = 2;
    const std::string storeName = services::ProgramStoreName();
    // With no store name there is no file to read, so the default stands.
    if (storeName.empty()) return fallback;
    try {
        const services::IniFile store(storeName);
        const int count = store.ReadInteger("Player", "WarmStations", fallback);
        // A stored 5 or -1 lies outside 0..3 and gives 2; a stored 0 is kept.
        return count >= 0 && count <= 3 ? count : fallback;
    } catch (const std::exception&) {
        // A store that fails to open or read gives the default rather than stopping the caller.
        return fallback;
    }
}

void PanelOutput::Play(const std::string& address) {
    if (panel_ != nullptr) panel_->Play(address);
}

void PanelOutput::PlayWithHeaders(const std::string& address, const StreamHeaders& headers) {
    if (panel_ != nullptr)
        panel_->Play(address, playback::HttpHeaders{headers.UserAgent, headers.Referrer});
}

void PanelOutput::PauseOrStop() {
    if (panel_ != nullptr) panel_->PauseOrStop();
}

void PanelOutput::SetVolume(int level) {
    if (panel_ != nullptr) panel_->SetVolume(level);
}

void PanelOutput::SetMute(bool muted) {
    if (panel_ != nullptr) panel_->SetMute(muted);
}

void PanelOutput::SetAspectRatio(const std::string& ratio) {
    if (panel_ != nullptr) panel_->SetAspectRatio(ratio);
}

}  // namespace app

namespace app {

void PanelOutput::SetWarmStations(int count) {
    if (panel_ != nullptr) panel_->SetWarmStations(count);
}

void PanelOutput::KeepAhead(const std::vector<AheadStation>& stations) {
    // Without a panel the list is dropped before anything is converted.
    if (panel_ == nullptr) return;
    // The stations keep their order; only UserAgent and Referrer are carried into the panel's
    // headers.
    std::vector<playback::WarmStation> warm;
    warm.reserve(stations.size());
    for (const AheadStation& station : stations)
        warm.push_back({station.Address, playback::HttpHeaders{station.Headers.UserAgent,
                                                               station.Headers.Referrer}});
    panel_->KeepWarm(std::move(warm));
}

}  // namespace app
