#pragma once

#include <string>
#include <vector>

namespace app {

// The HTTP headers a station's playlist asked its stream's requests to carry; an empty one is
// not sent (the output's own stands).
struct StreamHeaders {
    std::string UserAgent;
    std::string Referrer;
};

// What the station player plays through: the window's video panel in the program. Every call
// returns at once; the panel runs the slow work on its own thread.
class StationOutput {
public:
    virtual ~StationOutput() = default;
    // Opens the address afresh, whatever played before.
    virtual void Play(const std::string& address) = 0;
    // The same for a station whose server wants headers of its own. An output that makes no
    // requests of its own has no use for them and plays the address.
    virtual void PlayWithHeaders(const std::string& address, const StreamHeaders& /*headers*/) {
        Play(address);
    }
    // Stop means stop: a playing stream is paused, one still opening is stopped.
    virtual void PauseOrStop() = 0;
    // On the output's own scale, 0..200 (100 is the stream's own level).
    virtual void SetVolume(int level) = 0;
    virtual void SetMute(bool muted) = 0;
    virtual void SetAspectRatio(const std::string& ratio) = 0;
    // The stations to open ahead, muted and out of sight, so that changing to one of them
    // shows it at once; first ones first, an empty list for none. An output that cannot keep
    // anything ahead ignores it.
    struct AheadStation {
        std::string Address;
        StreamHeaders Headers;
    };
    virtual void KeepAhead(const std::vector<AheadStation>& /*stations*/) {}
};

}  // namespace app
