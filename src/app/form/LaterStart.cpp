// What the window does for a later start of the program: it comes to the front, and takes the
// playlist that start was opened with.

#include "app/form/Main.h"
#include "app/stations/PresetRepointing.h"
#include "app/stations/StationImport.h"
#include "platform/WindowSystem.h"

namespace app {

void TFormTV::AnswerLaterStart(const std::string& playlist) {
    ShowToUser();
    if (!playlist.empty()) OpenPlaylist(playlist);
}

void TFormTV::ShowToUser() {
    if (!HandleAllocated()) return;
    platform::WindowSystem& ws = platform::WindowSystem::Current();
    if (ws.IsMinimized(Handle())) ws.Restore(Handle());
    ws.BringToTop(Handle());
    ws.SetActiveWindow(Handle());
}

void TFormTV::OpenPlaylist(const std::string& path) {
    const TStationTable before = Model.Stations();
    std::array<std::int32_t, 21> presets{};
    for (int k = 1; k <= StationPlayer::PresetCount; ++k) presets[std::size_t(k)] = Model.Preset(k);
    const ImportOutcome outcome = ImportStationList(path, DataDir);
    if (outcome.Imported) {
        // A stream that plays goes on playing, as after a list update; the presets go with
        // their stations, wherever those now stand in the list.
        LoadStations();
        Model.SelectFirst();
        const RepointedPresets repointed = RepointPresets(before, presets, Model.Stations());
        for (int k = 1; k <= StationPlayer::PresetCount; ++k) {
            if (!repointed.Changed[std::size_t(k)]) continue;
            Model.SetPreset(k, repointed.Numbers[std::size_t(k)]);
            presetKnown_[std::size_t(k)] = true;
        }
    }
    Services.MessageBox(outcome.Message, Left() + Width() / 2 - 160, Top() + Height() / 2 - 60);
}

}  // namespace app
