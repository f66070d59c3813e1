#pragma once

// A mono 16-bit PCM WAV file (2 * `rate` bytes a second) with a 1 kHz tone: sound libvlc
// plays without a video output, so headless tests get real playback and real time reports.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace playbacktest {

inline std::string ToneWav(int seconds, std::uint32_t rate = 8000) {
    std::vector<std::int16_t> samples(rate * std::uint32_t(seconds));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 1000 * double(i) / rate));
    std::string out;
    auto u32 = [&](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    std::uint32_t bytes = std::uint32_t(samples.size() * 2);
    out += "RIFF";
    u32(36 + bytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(bytes);
    out.append(reinterpret_cast<const char*>(samples.data()), bytes);
    return out;
}

}  // namespace playbacktest
