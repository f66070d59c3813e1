#pragma once

// libvlc reports its media-player events on its own threads; the window hears them on the
// window thread. The callback only copies an event in here, under a lock, and the window thread
// takes everything gathered so far in one go: a batch, woken by one posted message.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "playback/LibvlcTypes.h"
#include "playback/StreamInfo.h"

namespace playback {

// The counters of a media's statistics the window reads, as one sample. libvlc counts them
// from the media's opening.
struct MediaStatsSample {
    long long Displayed = 0;
    long long DecodedVideo = 0;
    long long LostPictures = 0;
    long long DemuxBytes = 0;
    long long PlayedAudio = 0;
    float InputBitrate = 0.0f;  // bytes per microsecond, as libvlc gives it

    bool operator==(const MediaStatsSample&) const = default;
};

// One event as the window hears it: its type and the argument its handler gets.
struct PlayerEvent {
    LibvlcEventType Type = LibvlcEventType::MediaPlayerNothingSpecial;
    // The time or length in milliseconds, the title number, or a flag as 0/1.
    std::int64_t Value = 0;
    // The position in percent; for Buffering, how full the buffer is in percent.
    float Position = 0.0f;
    // The snapshot's file name, copied: libvlc frees its own text when the callback returns.
    std::string FileName;
    // An added track that is a sound track.
    bool AudioTrack = false;
    // PanelLogMessage: the message, formatted.
    std::string Text;
    // PanelStatsSampled.
    MediaStatsSample Stats;
    // PanelStreamInfo.
    StreamInfo Info;

    bool operator==(const PlayerEvent&) const = default;
};

// What a libvlc event carries for the window; none for a type the panel does not listen to.
std::optional<PlayerEvent> ReadPlayerEvent(const LibvlcEvent& event);

// Time and position reports come many times a second while a stream plays; a batch needs only
// the latest of each. Keeps every other event, and the kept reports where they were, so the
// order libvlc reported in stays.
void CoalesceReports(std::vector<PlayerEvent>& batch);

// libvlc has one log for all the players of its instance, and a log line does not tell whose it
// is. A player's events come from the threads that run it (its input's thread above all, which
// reports the stream opening before it connects), and so do the log lines of its input: the
// player a thread last reported for is the one its lines are about. Kept for the last
// threads heard (a stream's threads go with it); any thread.
class LogSpeakers {
public:
    // The calling thread spoke for `player`.
    void Heard(const LibvlcMediaPlayer* player);
    // The player the calling thread last spoke for; null when it never did.
    const LibvlcMediaPlayer* OfThisThread() const;

    static constexpr std::size_t Kept = 64;

private:
    struct Speaker {
        long Thread = 0;
        const LibvlcMediaPlayer* Player = nullptr;
    };
    mutable std::mutex mutex_;
    Speaker speakers_[Kept];
    std::size_t next_ = 0;
};

class PlayerEventQueue {
public:
    // Any thread. True when this event opens a new batch: the caller wakes the window thread,
    // once per batch.
    bool Push(PlayerEvent event);
    // Window thread: everything pushed since the last take, coalesced. The next push opens a
    // new batch.
    std::vector<PlayerEvent> TakeBatch();

private:
    std::mutex mutex_;
    std::vector<PlayerEvent> events_;
    bool batchOpen_ = false;
};

}  // namespace playback
