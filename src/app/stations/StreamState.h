#pragma once

#include <string>

namespace app {

// What the stream of the current station is doing, as the user is told it: on the screen, in
// the desktop's sound menu, wherever the player is shown.
//
//   Stopped ─ play ─► Opening ─► Buffering (percent) ─► Playing ◄──────────┐
//                        │                                 │ no progress   │ progress
//                        ▼ failed                          ▼               │
//                     Reconnecting (try n) ◄─────────── Stalled ───────────┘
//                        │ out of tries or time
//                        ▼
//                     Failed (reason): the play button is ">" again
enum class StreamState { Stopped, Opening, Buffering, Playing, Stalled, Reconnecting, Failed };

struct StreamStatus {
    StreamState State = StreamState::Stopped;
    // Buffering: how full libvlc's buffer is, 0..100.
    int Buffered = 0;
    // Reconnecting: the number of the try (1 for the first retry).
    int Try = 0;
    // Stalled, Reconnecting, Failed: why, in the user's words (StreamTexts.h); empty while
    // nothing is known.
    std::string Reason;

    bool operator==(const StreamStatus&) const = default;
};

// How long a station that never played is tried before the player gives up on it. Read by the
// owner from the program's INI store (section [Player]); the model never reads files.
struct StreamRetrySettings {
    // Retries after the first opening failed.
    int MaxTries = 5;
    // Counted from the press of play or the station change.
    int GiveUpAfterSeconds = 120;
};

}  // namespace app

namespace app {

// The counters of libvlc's statistics the frozen-picture check reads, sampled once a second on
// the player thread. Counted from the opening of the stream; a restart starts them afresh.
struct PictureCounts {
    // Pictures the video output showed.
    long long Displayed = 0;
    // Bytes the demuxer read: the input still arrives while this grows.
    long long DemuxBytes = 0;
    // Sound buffers played: the sound still goes on while this grows.
    long long PlayedAudio = 0;
};

}  // namespace app
