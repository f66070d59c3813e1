#pragma once

// Whether libvlc gets an audio output at all. libvlc 3 opens its audio output when a stream's
// sound starts and, when that fails, tries again for every block of sound it decodes: dozens of
// times a second, each try reading the whole ALSA configuration anew. On a machine with no
// sound server and no sound card every one of those tries fails, so there the player plays
// without sound (--no-audio) and decodes none. Its media player still makes an audio output
// when it is created, for the volume: without sound that is the silent one (--aout=adummy),
// so that making the player does not go looking for a sound server first (the PulseAudio
// client may even try to start one). Wherever a sound server or device may be reachable,
// libvlc keeps its own choice.
//
// Sound counts as reachable when any of these exists:
//   - PULSE_SERVER in the environment (the user points at a server, local or remote);
//   - a PulseAudio socket: $XDG_RUNTIME_DIR/pulse/native (also what PipeWire offers and what
//     a socket-activated server listens on before it runs) or the system-wide /run/pulse/native;
//   - an ALSA playback device, /dev/snd/pcmC*D*p;
//   - an ALSA configuration of the user's or the system's (~/.asoundrc, /etc/asound.conf),
//     which may route sound somewhere without a device node of its own.
// The check is made once, when the libvlc instance is made: a sound server started later is
// heard from at the next start of the program.

#include <filesystem>
#include <string>
#include <vector>

namespace playback {

// The places looked at; the defaults are the real ones, tests point them elsewhere.
struct SoundPlaces {
    std::filesystem::path Devices = "/dev";
    std::filesystem::path Run = "/run";
    std::filesystem::path Etc = "/etc";
};

// Reads PULSE_SERVER, XDG_RUNTIME_DIR and HOME from the environment, the rest from `places`.
bool SoundReachable(const SoundPlaces& places = {});

// The libvlc options for a machine with or without reachable sound.
std::vector<std::string> AudioOutputArguments(bool soundReachable);

}  // namespace playback
