#include "app/stations/StationPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "app/stations/StationOutput.h"
#include "app/stations/StreamTexts.h"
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

// A press of play or a station change: whatever the stream went through before, it starts
// afresh, with all its retries.
void StationPlayer::PlayCurrent() {
    startedMs_ = Now();
    played_ = false;
    tries_ = 0;
    quickRetries_ = 0;
    retryAtMs_.reset();
    Reopen();
    TellAhead();
    SetStream(StreamStatus{StreamState::Opening, 0, 0, {}});
}

void StationPlayer::Reopen() {
    stallCounter_ = timeTicks_ - StallGrace;
    attemptStartedMs_ = Now();
    attemptFailed_ = false;
    attemptPlayed_ = false;
    logReason_.clear();
    brokeOff_.clear();
    lastCounts_.reset();
    hadPictures_ = false;
    // Without a station in that slot (no list could be read) there is nothing to open; the
    // watchdog still runs and finds nothing to restart either.
    const TPrg* station = StationOf(current_);
    if (station == nullptr || output_ == nullptr) return;
    // A server that refuses requests without its own user agent or referrer gets them.
    const StationDetails* details = details_.Find(*station);
    if (details != nullptr && details->HasHeaders())
        output_->PlayWithHeaders(station->Address,
                                 StreamHeaders{details->UserAgent, details->Referrer});
    else
        output_->Play(station->Address);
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
    retryAtMs_.reset();
    if (output_ != nullptr) output_->PauseOrStop();
    TellAhead();
    SetStream(StreamStatus{StreamState::Stopped, 0, 0, {}});
    Tell(Change::Playing);
}

void StationPlayer::Select(std::int32_t station) {
    if (station != current_ && StationOf(current_) != nullptr) lastWatched_ = current_;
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
    // What the log said before this opening was about the stream before it.
    logReason_.clear();
}

// --- the stream's state ------------------------------------------------------------------------------

std::int64_t StationPlayer::Now() const {
    if (nowMs_) return nowMs_();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void StationPlayer::SetStream(StreamStatus status) {
    if (status == stream_) return;
    stream_ = std::move(status);
    Tell(Change::Stream);
}

std::string StationPlayer::KnownReasonOr(const std::string& fallback) const {
    return logReason_.empty() ? fallback : logReason_;
}

void StationPlayer::StreamBuffering(float percent) {
    if (!playing_) return;
    if (stream_.State != StreamState::Opening && stream_.State != StreamState::Buffering) return;
    const int buffered = std::clamp(int(std::lround(percent)), 0, 100);
    SetStream(StreamStatus{StreamState::Buffering, buffered, 0, {}});
}

void StationPlayer::StreamLog(const std::string& message) {
    if (!playing_ || !logReason_.empty()) return;
    const TPrg* station = StationOf(current_);
    if (auto reason = StreamTexts::ReasonFromLog(message, station ? station->Address : ""))
        logReason_ = std::move(*reason);
}

void StationPlayer::StreamFailed() {
    if (!playing_) return;
    const std::string reason = KnownReasonOr(StreamTexts::StreamEnded());
    // One that played is the watchdog's: it restarts it in its own rhythm.
    if (played_) {
        brokeOff_ = reason;
        SetStream(StreamStatus{StreamState::Stalled, 0, 0, reason});
        // A restart that broke off before it played finds the server down, for now: it is
        // tried again at the second tick, so the station is back within seconds of its server
        // (the watchdog's rhythm alone took up to twelve); after a minute of that the rhythm
        // takes over again.
        if (!attemptPlayed_ && !attemptFailed_ && quickRetries_ < QuickRetries) {
            attemptFailed_ = true;
            ++quickRetries_;
            stallCounter_ = std::max(stallCounter_, timeTicks_);
        }
    } else {
        AttemptFailed(reason);
    }
}

void StationPlayer::StreamEnded() { StreamFailed(); }

std::int64_t StationPlayer::RetryWaitMs(int retry) {
    static constexpr std::int64_t waits[] = {2000, 4000, 8000, 16000, 30000};
    return waits[std::clamp(retry, 1, int(std::size(waits))) - 1];
}

void StationPlayer::AttemptFailed(const std::string& reason) {
    if (attemptFailed_) return;
    attemptFailed_ = true;
    const std::int64_t now = Now();
    if (tries_ >= retry_.MaxTries ||
        now - startedMs_ >= std::int64_t(retry_.GiveUpAfterSeconds) * 1000) {
        GiveUp(reason);
        return;
    }
    retryAtMs_ = now + RetryWaitMs(tries_ + 1);
    SetStream(StreamStatus{StreamState::Reconnecting, 0, tries_ + 1, reason});
}

// The station is not to be had now: nothing more is asked of it until the user asks again.
void StationPlayer::GiveUp(const std::string& reason) {
    retryAtMs_.reset();
    playing_ = false;
    if (output_ != nullptr) output_->PauseOrStop();
    TellAhead();
    SetStream(StreamStatus{StreamState::Failed, 0, 0, reason});
    Tell(Change::Playing);
}

// A watchdog restart of a stream that played.
void StationPlayer::Restart(const std::string& reason) {
    ++tries_;
    Reopen();
    SetStream(StreamStatus{StreamState::Reconnecting, 0, tries_, reason});
}

void StationPlayer::PictureSampled(const PictureCounts& counts) {
    if (!playing_ || !played_) return;
    const std::int64_t now = Now();
    // Counts that went back belong to a stream opened afresh.
    if (lastCounts_ && counts.Displayed < lastCounts_->Displayed) lastCounts_.reset();
    const bool pictureMoved = !lastCounts_ || counts.Displayed > lastCounts_->Displayed;
    const bool inputMoved = lastCounts_ && (counts.DemuxBytes > lastCounts_->DemuxBytes ||
                                            counts.PlayedAudio > lastCounts_->PlayedAudio);
    lastCounts_ = counts;
    if (counts.Displayed > 0 && !hadPictures_) {
        hadPictures_ = true;
        pictureMovedMs_ = now;
    }
    if (pictureMoved) {
        pictureMovedMs_ = now;
        return;
    }
    // A picture that stands while nothing arrives is a stall, the watchdog's; a stream without
    // pictures (a radio) never froze.
    if (!hadPictures_ || !inputMoved) return;
    if (now - pictureMovedMs_ >= FrozenPictureMs) Restart(StreamTexts::PictureFroze());
}

// --- the watchdog ------------------------------------------------------------------------------------

void StationPlayer::TimeReported() {
    stallCounter_ = timeTicks_;
    ++timeTicks_;
    if (!playing_) return;
    played_ = true;
    attemptPlayed_ = true;
    quickRetries_ = 0;
    lastProgressMs_ = Now();
    retryAtMs_.reset();
    brokeOff_.clear();
    if (stream_.State != StreamState::Playing) {
        tries_ = 0;
        // What the log said while the stream opened (a first address of the host refused, say)
        // is no reason for anything it does from here on: an end that follows is the end.
        logReason_.clear();
        SetStream(StreamStatus{StreamState::Playing, 0, 0, {}});
    }
}

void StationPlayer::WatchdogTick() {
    const std::int64_t now = Now();
    auto secondsSince = [now](std::int64_t then) { return int((now - then + 500) / 1000); };
    // The window runs the watchdog only while playing; a tick that comes after a stop (or after
    // giving up) in the same turn has nothing to restart.
    if (!playing_) {
        ++stallCounter_;
        return;
    }
    if (!played_) {
        // A stream that never played: retried after the waits, given up in the end.
        if (retryAtMs_) {
            if (now >= *retryAtMs_) {
                retryAtMs_.reset();
                ++tries_;
                Reopen();
            }
        } else if (now - startedMs_ >= std::int64_t(retry_.GiveUpAfterSeconds) * 1000) {
            GiveUp(KnownReasonOr(StreamTexts::NoDataFor(secondsSince(attemptStartedMs_))));
            return;
        } else if (stallCounter_ > timeTicks_) {
            AttemptFailed(KnownReasonOr(StreamTexts::NoDataFor(secondsSince(attemptStartedMs_))));
            stallCounter_ = timeTicks_ - StallGrace;
        }
        ++stallCounter_;
        return;
    }
    if (stallCounter_ > timeTicks_) {
        // The reason a failure or the frozen picture gave stays; otherwise it is the silence.
        Restart(!brokeOff_.empty() ? brokeOff_
                                   : StreamTexts::NoDataFor(secondsSince(lastProgressMs_)));
    } else if (stallCounter_ == timeTicks_ && stream_.State == StreamState::Playing) {
        SetStream(
            {StreamState::Stalled, 0, 0, StreamTexts::NoDataFor(secondsSince(lastProgressMs_))});
    }
    ++stallCounter_;
}

}  // namespace app

// --- what the playlist said of the stations ------------------------------------------------------

namespace app {

const StationDetails* StationPlayer::DetailsOf(std::int32_t station) const {
    const TPrg* record = StationOf(station);
    return record == nullptr ? nullptr : details_.Find(*record);
}

std::vector<std::string> StationPlayer::Groups() const {
    std::vector<std::string> groups;
    if (details_.Stations.empty()) return groups;
    std::unordered_set<std::string> seen;
    for (std::int32_t s = 1; s <= ListedCount(); ++s) {
        const StationDetails* details = DetailsOf(s);
        if (details != nullptr && !details->Group.empty() && seen.insert(details->Group).second)
            groups.push_back(details->Group);
    }
    return groups;
}

}  // namespace app

// --- the stations opened ahead -------------------------------------------------------------------

namespace app {

std::vector<std::int32_t> StationPlayer::Neighbours(int count) const {
    std::vector<std::int32_t> stations;
    auto add = [&](std::int32_t station) {
        if (static_cast<int>(stations.size()) >= count) return;
        if (station < 1 || station > ListedCount() || station == current_) return;
        if (StationOf(station) == nullptr) return;
        if (std::find(stations.begin(), stations.end(), station) != stations.end()) return;
        stations.push_back(station);
    };
    add(current_ + 1);
    add(current_ - 1);
    if (count >= 3) add(lastWatched_);
    return stations;
}

void StationPlayer::TellAhead() {
    if (output_ == nullptr || aheadCount_ == 0) return;
    std::vector<StationOutput::AheadStation> ahead;
    if (playing_) {
        for (std::int32_t station : Neighbours(aheadCount_)) {
            const TPrg& record = *StationOf(station);
            StationOutput::AheadStation next{record.Address, {}};
            if (const StationDetails* details = details_.Find(record);
                details != nullptr && details->HasHeaders())
                next.Headers = StreamHeaders{details->UserAgent, details->Referrer};
            ahead.push_back(std::move(next));
        }
    }
    output_->KeepAhead(ahead);
}

}  // namespace app
