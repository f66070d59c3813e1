#pragma once

#include <string>

namespace app {

// What the station player plays through: the window's video panel in the program. Every call
// returns at once; the panel runs the slow work on its own thread.
class StationOutput {
public:
    virtual ~StationOutput() = default;
    // Opens the address afresh, whatever played before.
    virtual void Play(const std::string& address) = 0;
    // Stop means stop: a playing stream is paused, one still opening is stopped.
    virtual void PauseOrStop() = 0;
    // On the output's own scale, 0..200 (100 is the stream's own level).
    virtual void SetVolume(int level) = 0;
    virtual void SetMute(bool muted) = 0;
    virtual void SetAspectRatio(const std::string& ratio) = 0;
};

}  // namespace app
