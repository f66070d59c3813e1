#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/stations/StationDetails.h"
#include "app/stations/StationList.h"
#include "app/stations/StreamState.h"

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

    // How long a picture may stand still while the input goes on before the stream counts as
    // frozen and is restarted.
    static constexpr std::int64_t FrozenPictureMs = 5000;
    // How many restarts of a stream that played, each broken off before it played again (its
    // server down), are tried again at the watchdog's second tick rather than in its rhythm.
    static constexpr int QuickRetries = 30;

    // Stream: the stream's state (StreamStatus()) changed.
    enum class Change { Stations, Station, Playing, Volume, Mute, Preset, Stream };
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
    // What the stream is doing and why; the one place every view reads it from.
    const StreamStatus& Stream() const { return stream_; }

    // --- wiring -------------------------------------------------------------------------------
    // Where it plays; null: nowhere (nothing can play, the state still follows the operations).
    void SetOutput(StationOutput* output) { output_ = output; }
    // Returns a number for RemoveListener.
    int AddListener(Listener listener);
    void RemoveListener(int id);
    // How long a station that never played is retried; from the owner's settings.
    void SetRetrySettings(const StreamRetrySettings& settings) { retry_ = settings; }
    const StreamRetrySettings& RetrySettings() const { return retry_; }
    // The clock the retries are timed by, in milliseconds; a steady clock unless a test hands
    // its own.
    void SetClock(std::function<std::int64_t()> nowMs) { nowMs_ = std::move(nowMs); }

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

    // --- what the stream reports ------------------------------------------------------------------
    // libvlc fills its buffer before the first picture: percent 0..100.
    void StreamBuffering(float percent);
    // A message of libvlc's log (errors and warnings) while the stream opens: where the reason
    // of a failure comes from.
    void StreamLog(const std::string& message);
    // libvlc gave up on the stream (it could not be opened, or it broke off).
    void StreamFailed();
    // The stream came to its end.
    void StreamEnded();
    // libvlc's counters, once a second while playing: a picture that stands still while the
    // input goes on is a frozen stream, restarted like a stalled one.
    void PictureSampled(const PictureCounts& counts);

    // --- the watchdog ---------------------------------------------------------------------------
    // The stream's playing time advanced (a batch of reports counts as one): it plays.
    void TimeReported();
    // The watchdog's one-second tick while playing. A stream that played and reported nothing
    // for the whole grace is opened again, at the watchdog's rhythm, for as long as it takes
    // (a restart that libvlc ends before it plays is tried again at the second tick, up to
    // QuickRetries times in a row). A stream that never played since the press of play or the
    // station change is retried after growing waits (2, 4, 8, 16, 30 s) and given up after the
    // settings' tries or time: then it stops, the state is Failed and the play button shows
    // ">" again.
    void WatchdogTick();
    // The wait before retry n (1, 2, ...) of a stream that never played.
    static std::int64_t RetryWaitMs(int retry);

    // --- the stations opened ahead (StationOutput::KeepAhead) -----------------------------------
    // How many: 0 none, 1 the next, 2 the next and the previous, 3 also the station watched
    // before the current one. Told to the output at every change while playing.
    void SetAheadCount(int count) { aheadCount_ = std::clamp(count, 0, 3); }
    int AheadCount() const { return aheadCount_; }
    // The stations a change is likely to go to next, most likely first: the next and the
    // previous of the list, then the one watched before; none twice, never the current one,
    // only listed ones. At most `count`.
    std::vector<std::int32_t> Neighbours(int count) const;
    // The station watched before the current one; 0 when none was.
    std::int32_t LastWatched() const { return lastWatched_; }

    // --- what the playlist said of the stations (StationDetails.h) ---------------------------
    // Puts an imported playlist's details in place; the stations find theirs by address and
    // name, so a list replaced or edited since keeps only those of the stations still in it.
    // Tells nothing: set them before the stations are loaded.
    void SetPlaylistDetails(PlaylistDetails details) { details_ = std::move(details); }
    // The details of a station of the table; null for a number that names none and for a
    // station the playlist said nothing of.
    const StationDetails* DetailsOf(std::int32_t station) const;
    // Where the playlist's programme guide lives; "" when it named none.
    const std::string& GuideAddress() const { return details_.GuideAddress; }
    // The groups of the listed stations, each once, in the order the list first names them.
    std::vector<std::string> Groups() const;

private:
    PlaylistDetails details_;

    void PlayCurrent();
    void SetCurrent(std::int32_t station);
    // Tells the output which stations to open ahead: the neighbours while playing, else none.
    void TellAhead();
    void Tell(Change change, int preset = 0);
    // Opens the current station's address again (a restart or a retry), with a new grace.
    void Reopen();
    void SetStream(StreamStatus status);
    // An attempt of a stream that never played failed: a retry is planned, or the player gives up.
    void AttemptFailed(const std::string& reason);
    void GiveUp(const std::string& reason);
    void Restart(const std::string& reason);
    std::string KnownReasonOr(const std::string& fallback) const;
    std::int64_t Now() const;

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

    StreamStatus stream_;
    StreamRetrySettings retry_;
    std::function<std::int64_t()> nowMs_;
    // Since the press of play or the station change: when it began, whether it ever played,
    // how many retries and restarts it took.
    std::int64_t startedMs_ = 0;
    bool played_ = false;
    int tries_ = 0;
    // The attempt now running failed already (libvlc reports both an error and the end).
    bool attemptFailed_ = false;
    // The attempt now running played; the restarts in a row that broke off before they did.
    bool attemptPlayed_ = false;
    int quickRetries_ = 0;
    // The reason the log of the attempt now running gave; the first one counts.
    std::string logReason_;
    // Why a stream that played broke off (libvlc's error or end), for the watchdog's restart.
    std::string brokeOff_;
    std::optional<std::int64_t> retryAtMs_;
    std::int64_t attemptStartedMs_ = 0;
    std::int64_t lastProgressMs_ = 0;
    // The frozen-picture check: the counts last sampled, and since when the picture stands.
    std::optional<PictureCounts> lastCounts_;
    bool hadPictures_ = false;
    std::int64_t pictureMovedMs_ = 0;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextListenerId_ = 1;
    int aheadCount_ = 0;
    std::int32_t lastWatched_ = 0;
};

}  // namespace app
