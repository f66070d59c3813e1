#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/stations/StationList.h"

namespace app {

class StationOutput;

// The player's state and what can be done with it: the station table, the current station,
// the twenty presets, volume, mute, the picture format, whether it plays, and the watchdog that
// restarts a stream that stopped advancing. The window, the media keys, the keyboard shortcuts
// and whatever else drives the player call the operations here; each change is announced to
// the listeners after the state has changed, so nothing ever reads state back from a widget.
//
// Stations and presets are numbered from 1; a preset or the current station may hold a number
// that names no station of the table (none could be read, or the table was replaced), and such
// a number plays nothing.
class StationPlayer {
public:
    static constexpr int PresetCount = 20;
    static constexpr std::int32_t StartVolume = 30;
    // How far behind the report count a stream's stall counter starts: the grace before the
    // watchdog may restart it. Counted from the report count at that moment, so the grace is the
    // same ~12 s after an hour of viewing as after start-up.
    static constexpr std::int32_t StallGrace = 10;

    enum class Change { Stations, Station, Playing, Volume, Mute, Preset };
    // preset: the preset that changed (1..20), 0 for all of them; 0 for the other changes.
    using Listener = std::function<void(Change change, int preset)>;

    // --- reading ----------------------------------------------------------------------------
    const TStationTable& Stations() const { return stations_; }
    // The names the station list shows: those of the table, or fewer when the last file could
    // not be read to its end (none when it could not be opened at all).
    const std::vector<std::string>& ListedNames() const { return listedNames_; }
    int ListedCount() const { return int(listedNames_.size()); }
    // The station of a number of the table; null for a number that names none.
    const TPrg* StationOf(std::int32_t station) const;
    std::int32_t Current() const { return current_; }
    bool Playing() const { return playing_; }
    std::int32_t Volume() const { return volume_; }
    bool Muted() const { return muted_; }
    // The format the picture-format button switches to next is 16:9 while this is set.
    bool RatioToggle() const { return ratioToggle_; }
    // The station number stored in preset k (1..20).
    std::int32_t Preset(int k) const { return presets_.at(std::size_t(k)); }
    std::int32_t TimeTicks() const { return timeTicks_; }
    std::int32_t StallCounter() const { return stallCounter_; }

    // --- wiring -------------------------------------------------------------------------------
    // Where it plays; null: nowhere (nothing can play, the state still follows the operations).
    void SetOutput(StationOutput* output) { output_ = output; }
    // Returns a number for RemoveListener.
    int AddListener(Listener listener);
    void RemoveListener(int id);

    // --- stations -----------------------------------------------------------------------------
    // Reads the station list file (three lines a station: address, name, logo). The listed
    // names go first; a file that cannot be opened leaves the table as it was with no names
    // listed, one cut short keeps the stations before the missing line. Throws what the reading
    // throws, after telling the listeners.
    void LoadStations(const std::string& path);
    // Puts another table in place, every station listed.
    void ReplaceStations(TStationTable stations);
    // Back to the first station of the list (after the list was replaced). Nothing is restarted.
    void SelectFirst();

    // --- playing --------------------------------------------------------------------------------
    // Play when stopped, stop when playing.
    void TogglePlay();
    void Play();
    void Stop();
    // The station the user picked in the list (any number); playing goes on with it.
    void Select(std::int32_t station);
    // One station back or on, within the listed ones; nothing at either end.
    void Previous();
    void Next();
    // Tunes to the station stored in preset k; a preset holding no station of the table does
    // nothing. False then.
    bool TunePreset(int k);

    // --- presets ------------------------------------------------------------------------------
    // Stores the current station in preset k.
    void StorePreset(int k);
    // Stores a station number in preset k.
    void SetPreset(int k, std::int32_t station);
    // Puts all twenty at once (read from the presets file); slot 0 is not used.
    void SetPresets(const std::array<std::int32_t, PresetCount + 1>& presets);

    // --- sound and picture ----------------------------------------------------------------------
    // 0..100, clamped.
    void SetVolume(std::int32_t level);
    void ToggleMute();
    // The picture-format button: 4:3 and 16:9 in turn.
    void ToggleAspectRatio();
    void SetAspectRatio(const std::string& ratio);
    // A new stream is opening: it gets the volume, as it has no audio output of its own yet.
    void StreamOpening();

    // --- the watchdog ---------------------------------------------------------------------------
    // The stream's playing time advanced (a batch of reports counts as one).
    void TimeReported();
    // The watchdog's one-second tick while playing: a stream that reported nothing for the
    // whole grace is opened again.
    void WatchdogTick();

private:
    void PlayCurrent();
    void SetCurrent(std::int32_t station);
    void Tell(Change change, int preset = 0);

    TStationTable stations_;
    std::vector<std::string> listedNames_;
    std::array<std::int32_t, PresetCount + 1> presets_{};
    std::int32_t current_ = 1;
    bool playing_ = false;
    std::int32_t volume_ = StartVolume;
    bool muted_ = false;
    bool ratioToggle_ = true;
    std::int32_t timeTicks_ = 0;
    std::int32_t stallCounter_ = 0;
    StationOutput* output_ = nullptr;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextListenerId_ = 1;
};

}  // namespace app
