#include "playback/PlaybackServices.h"

#include <filesystem>
#include <utility>

#include "playback/VlcLibrary.h"

namespace playback {

namespace {
const PlaybackServices defaults;
const PlaybackServices* current = &defaults;
}  // namespace

const PlaybackServices& CurrentPlaybackServices() { return *current; }

ScopedPlaybackServices::ScopedPlaybackServices(PlaybackServices services)
    : services_(std::move(services)), previous_(current) {
    // A relative directory is read against the current one at the time they come in force.
    if (!services_.ProgramDirectory.empty())
        services_.ProgramDirectory = std::filesystem::absolute(services_.ProgramDirectory).string();
    ForgetLibvlc();
    current = &services_;
}

ScopedPlaybackServices::~ScopedPlaybackServices() {
    ForgetLibvlc();
    current = previous_;
}

}  // namespace playback
