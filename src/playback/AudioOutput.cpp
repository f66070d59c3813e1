/*
 * Decides whether sound is reachable by checking PULSE_SERVER, then a PulseAudio socket, then an
 * ALSA playback device node, then an ALSA configuration file, and stops at the first that holds.
 * Every path except the environment's comes from SoundPlaces, so tests can point the checks at a
 * folder of their own.
 */
#include "playback/AudioOutput.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace playback {

namespace {

namespace fs = std::filesystem;

// An unset variable reads as empty, so callers treat unset and empty alike.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Any error, such as a folder that cannot be searched, counts as not existing rather than
// throwing.
bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// The per-user runtime directory; the login manager's usual one when the variable is not set.
fs::path RuntimeDirectory(const SoundPlaces& places) {
    std::string runtime = Environment("XDG_RUNTIME_DIR");
    if (!runtime.empty()) return runtime;
    // With Run at /run and uid 1000 this gives /run/user/1000.
    return places.Run / "user" / std::to_string(::getuid());
}

bool HasPulseSocket(const SoundPlaces& places) {
    return Exists(RuntimeDirectory(places) / "pulse" / "native") ||
           Exists(places.Run / "pulse" / "native");
}

// Playback devices are named pcmC<card>D<device>p; capture ones end in "c".
bool HasAlsaPlaybackDevice(const SoundPlaces& places) {
    std::error_code error;
    fs::directory_iterator it(places.Devices / "snd", error);
    // A missing or unreadable snd folder means no playback device.
    if (error) return false;
    for (const auto& entry : it) {
        std::string name = entry.path().filename().string();
        // The prefix test makes the name non-empty, so back() is valid: "pcmC0D0p" counts, while
        // "pcmC0D0c" and "controlC0" do not.
        if (name.rfind("pcmC", 0) == 0 && name.back() == 'p') return true;
    }
    return false;
}

bool HasAlsaConfiguration(const SoundPlaces& places) {
    std::string home = Environment("HOME");
    return Exists(places.Etc / "asound.conf") ||
           (!home.empty() && Exists(fs::path(home) / ".asoundrc"));
}

}  // namespace

bool SoundReachable(const SoundPlaces& places) {
    return !Environment("PULSE_SERVER").empty() || HasPulseSocket(places) ||
           HasAlsaPlaybackDevice(places) || HasAlsaConfiguration(places);
}

std::vector<std::string> AudioOutputArguments(bool soundReachable) {
    // An empty list leaves libvlc's own choice of audio output.
    if (soundReachable) return {};
    return {"--no-audio", "--aout=adummy"};
}

}  // namespace playback
