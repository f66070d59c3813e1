/*
 * Turns libvlc's media-player events into PlayerEvent values and gathers them from libvlc's
 * threads in a locked queue, from which the window thread takes them as batches in which only the
 * latest time report and the latest position report survive. Push reports whether it opened a
 * batch and TakeBatch closes it, so one wake-up message covers every event pushed in between.
 * LogSpeakers keeps a small ring of system thread ids, each with the player it last reported for,
 * so a log line can be matched to a player.
 */
#include "playback/PlayerEventQueue.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

namespace playback {

namespace {

// The player events are taken to be the enum's values from MediaChanged to LengthChanged, by their
// numeric order.
bool IsMediaPlayerEvent(LibvlcEventType type) {
    return type >= LibvlcEventType::MediaPlayerMediaChanged &&
           type <= LibvlcEventType::MediaPlayerLengthChanged;
}

bool IsReport(LibvlcEventType type) {
    return type == LibvlcEventType::MediaPlayerTimeChanged ||
           type == LibvlcEventType::MediaPlayerPositionChanged;
}

}  // namespace

// A type with a payload copies it into the field its handler reads. A player event with no payload
// comes back with only its Type set. Any other type comes back empty.
std::optional<PlayerEvent> ReadPlayerEvent(const LibvlcEvent& event) {
    PlayerEvent read;
    read.Type = event.Type;
    switch (event.Type) {
        case LibvlcEventType::MediaPlayerTimeChanged:
            read.Value = event.U.TimeChanged.NewTime;
            break;
        case LibvlcEventType::MediaPlayerBuffering:
            read.Position = event.U.Buffering.NewCache;
            break;
        case LibvlcEventType::MediaPlayerPositionChanged:
            // libvlc gives the position as a fraction of the length, so 0.25 becomes 25.0 percent.
            read.Position = static_cast<float>(event.U.PositionChanged.NewPosition * 100.0);
            break;
        case LibvlcEventType::MediaPlayerSeekableChanged:
            read.Value = event.U.SeekableChanged.NewSeekable != 0 ? 1 : 0;
            break;
        case LibvlcEventType::MediaPlayerPausableChanged:
            read.Value = event.U.PausableChanged.NewPausable != 0 ? 1 : 0;
            break;
        case LibvlcEventType::MediaPlayerTitleChanged:
            read.Value = event.U.TitleChanged.NewTitle;
            break;
        case LibvlcEventType::MediaPlayerSnapshotTaken: {
            const char* name = event.U.SnapshotTaken.FileName;
            read.FileName = name != nullptr ? name : "";
            break;
        }
        case LibvlcEventType::MediaPlayerLengthChanged:
            read.Value = event.U.LengthChanged.NewLength;
            break;
        case LibvlcEventType::MediaPlayerESAdded:
            read.AudioTrack = event.U.EsChanged.TrackType == LibvlcTrackType::Audio;
            break;
        case LibvlcEventType::MediaPlayerVout: break;
        default:
            // A non-player event ends here with no value, which tells the caller to ignore it.
            if (!IsMediaPlayerEvent(event.Type)) return std::nullopt;
            break;
    }
    return read;
}

void CoalesceReports(std::vector<PlayerEvent>& batch) {
    bool laterTime = false;
    bool laterPosition = false;
    // From the end: a report is dropped when one of its kind comes after it.
    std::vector<PlayerEvent> kept;
    kept.reserve(batch.size());
    // Walking backwards makes the first report of each kind met the latest one. For [Time 1,
    // Position a, Buffering, Time 2], Time 2 is kept and Time 1 dropped, giving [Position a,
    // Buffering, Time 2] once reversed.
    for (auto it = batch.rbegin(); it != batch.rend(); ++it) {
        if (IsReport(it->Type)) {
            bool& later =
                it->Type == LibvlcEventType::MediaPlayerTimeChanged ? laterTime : laterPosition;
            if (later) continue;
            later = true;
        }
        kept.push_back(std::move(*it));
    }
    std::reverse(kept.begin(), kept.end());
    batch = std::move(kept);
}

bool PlayerEventQueue::Push(PlayerEvent event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
    // Only the push that finds no batch open returns true, since exchange gives back the old flag.
    // Every push after it returns false until TakeBatch clears the flag.
    return !std::exchange(batchOpen_, true);
}

std::vector<PlayerEvent> PlayerEventQueue::TakeBatch() {
    std::vector<PlayerEvent> batch;
    {
        std::lock_guard lock(mutex_);
        // Swapping empties the queue while the lock is held. The coalescing below runs after the
        // lock is released, so pushes from libvlc's threads never wait for it.
        batch.swap(events_);
        batchOpen_ = false;
    }
    CoalesceReports(batch);
    return batch;
}

// The system's thread id, not pthread_self(): a thread that ends gives its pthread_t to the next
// one made at once, its id only after the system went round all of them.
void LogSpeakers::Heard(const LibvlcMediaPlayer* player) {
    const long thread = ::gettid();
    std::lock_guard lock(mutex_);
    for (Speaker& speaker : speakers_) {
        // A thread already listed is updated in place, so one thread never holds two slots.
        if (speaker.Thread == thread) {
            speaker.Player = player;
            return;
        }
    }
    // A thread not listed takes the slot at next_, and next_ then moves round the ring. With 64
    // slots, the 65th new thread overwrites the one in slot 0.
    speakers_[next_] = {thread, player};
    next_ = (next_ + 1) % Kept;
}

const LibvlcMediaPlayer* LogSpeakers::OfThisThread() const {
    const long thread = ::gettid();
    std::lock_guard lock(mutex_);
    // A linear search over all Kept slots, under the same lock Heard takes.
    for (const Speaker& speaker : speakers_)
        if (speaker.Thread == thread) return speaker.Player;
    return nullptr;
}

}  // namespace playback
