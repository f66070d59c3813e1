#include "app/stations/StationPlayer.h"

#include <algorithm>
#include <utility>

#include "app/stations/StationOutput.h"
#include "framework/StringList.h"

namespace app {

const TPrg* StationPlayer::StationOf(std::int32_t station) const {
    // A preset may hold any number; only numbers of the current table name a station.
    if (station < 1 || std::size_t(station) >= stations_.size()) return nullptr;
    return &stations_[std::size_t(station)];
}

int StationPlayer::AddListener(Listener listener) {
    const int id = nextListenerId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void StationPlayer::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void StationPlayer::Tell(Change change, int preset) {
    // A listener may add or remove listeners while it is told.
    const auto listeners = listeners_;
    for (const auto& [id, listener] : listeners) listener(change, preset);
}

// --- stations ------------------------------------------------------------------------------------

void StationPlayer::LoadStations(const std::string& path) {
    framework::TStrings names;
    try {
        LoadStationFile(path, stations_, names);
    } catch (...) {
        listedNames_ = names.List();
        Tell(Change::Stations);
        throw;
    }
    listedNames_ = names.List();
    Tell(Change::Stations);
}

void StationPlayer::ReplaceStations(TStationTable stations) {
    stations_ = std::move(stations);
    listedNames_.clear();
    for (std::size_t s = 1; s < stations_.size(); ++s) listedNames_.push_back(stations_[s].Name);
    Tell(Change::Stations);
}

void StationPlayer::SelectFirst() { SetCurrent(1); }

void StationPlayer::SetCurrent(std::int32_t station) {
    current_ = station;
    Tell(Change::Station);
}

// --- playing ---------------------------------------------------------------------------------------

void StationPlayer::PlayCurrent() {
    stallCounter_ = timeTicks_ - StallGrace;
    // Without a station in that slot (no list could be read) there is nothing to open; the
    // watchdog still runs and finds nothing to restart either.
    const TPrg* station = StationOf(current_);
    if (station != nullptr && output_ != nullptr) output_->Play(station->Address);
}

void StationPlayer::TogglePlay() {
    if (playing_)
        Stop();
    else
        Play();
}

void StationPlayer::Play() {
    if (playing_) return;
    playing_ = true;
    PlayCurrent();
    Tell(Change::Playing);
}

void StationPlayer::Stop() {
    if (!playing_) return;
    playing_ = false;
    if (output_ != nullptr) output_->PauseOrStop();
    Tell(Change::Playing);
}

void StationPlayer::Select(std::int32_t station) {
    current_ = station;
    if (playing_) PlayCurrent();
    Tell(Change::Station);
}

void StationPlayer::Previous() {
    if (current_ <= 1) return;
    Select(current_ - 1);
}

void StationPlayer::Next() {
    if (ListedCount() <= current_) return;
    Select(current_ + 1);
}

bool StationPlayer::TunePreset(int k) {
    const std::int32_t station = Preset(k);
    // A number that names no station of the table (0, negative, past the end, or left over
    // from a replaced list) tunes to nothing: the current station stays as it is.
    if (StationOf(station) == nullptr) return false;
    Select(station);
    return true;
}

// --- presets -----------------------------------------------------------------------------------------

void StationPlayer::StorePreset(int k) { SetPreset(k, current_); }

void StationPlayer::SetPreset(int k, std::int32_t station) {
    presets_.at(std::size_t(k)) = station;
    Tell(Change::Preset, k);
}

void StationPlayer::SetPresets(const std::array<std::int32_t, PresetCount + 1>& presets) {
    presets_ = presets;
    presets_[0] = 0;
    Tell(Change::Preset, 0);
}

// --- sound and picture -------------------------------------------------------------------------------

void StationPlayer::SetVolume(std::int32_t level) {
    volume_ = std::clamp<std::int32_t>(level, 0, 100);
    if (output_ != nullptr) output_->SetVolume(2 * volume_);
    Tell(Change::Volume);
}

void StationPlayer::ToggleMute() {
    muted_ = !muted_;
    if (output_ != nullptr) output_->SetMute(muted_);
    Tell(Change::Mute);
}

void StationPlayer::ToggleAspectRatio() {
    SetAspectRatio(ratioToggle_ ? "16:9" : "4:3");
    ratioToggle_ = !ratioToggle_;
}

void StationPlayer::SetAspectRatio(const std::string& ratio) {
    if (output_ != nullptr) output_->SetAspectRatio(ratio);
}

// The panel keeps the level and hands it to the new stream's audio output once there is one.
void StationPlayer::StreamOpening() {
    if (output_ != nullptr) output_->SetVolume(2 * volume_);
}

// --- the watchdog ------------------------------------------------------------------------------------

void StationPlayer::TimeReported() {
    stallCounter_ = timeTicks_;
    ++timeTicks_;
}

void StationPlayer::WatchdogTick() {
    if (stallCounter_ > timeTicks_) {
        const TPrg* station = StationOf(current_);
        if (station != nullptr && output_ != nullptr) output_->Play(station->Address);
        stallCounter_ = timeTicks_ - StallGrace;
    }
    ++stallCounter_;
}

}  // namespace app
