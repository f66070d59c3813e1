#pragma once

// Just enough of MPEG-TS for the test servers to make a live stream out of a short clip and to
// break it the ways broadcasters do: the clock reference (PCR) and the PES time stamps (PTS,
// DTS) read and moved, and a video packet cut down to the clock it carries.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace playbacktest::ts {

inline constexpr std::size_t PacketSize = 188;
inline constexpr std::uint8_t SyncByte = 0x47;
// Time stamps and the PCR's base count 90 kHz ticks in 33 bits.
inline constexpr std::int64_t TicksPerSecond = 90000;
inline constexpr std::int64_t TimestampWrap = std::int64_t{1} << 33;

using Packet = std::uint8_t[PacketSize];

inline int Pid(const std::uint8_t* p) { return ((p[1] & 0x1F) << 8) | p[2]; }
inline bool PayloadStarts(const std::uint8_t* p) { return (p[1] & 0x40) != 0; }
inline bool HasAdaptation(const std::uint8_t* p) { return (p[3] & 0x20) != 0; }
inline bool HasPayload(const std::uint8_t* p) { return (p[3] & 0x10) != 0; }

inline std::size_t PayloadOffset(const std::uint8_t* p) {
    return 4 + (HasAdaptation(p) ? 1 + std::size_t(p[4]) : 0);
}

// The PCR's 90 kHz base, when the packet carries one.
inline std::optional<std::int64_t> Pcr(const std::uint8_t* p) {
    if (!HasAdaptation(p) || p[4] < 7 || (p[5] & 0x10) == 0) return std::nullopt;
    return (std::int64_t{p[6]} << 25) | (std::int64_t{p[7]} << 17) | (std::int64_t{p[8]} << 9) |
           (std::int64_t{p[9]} << 1) | (p[10] >> 7);
}

inline void SetPcr(std::uint8_t* p, std::int64_t base) {
    base %= TimestampWrap;
    p[6] = std::uint8_t(base >> 25);
    p[7] = std::uint8_t(base >> 17);
    p[8] = std::uint8_t(base >> 9);
    p[9] = std::uint8_t(base >> 1);
    p[10] = std::uint8_t((p[10] & 0x7F) | ((base & 1) << 7));
}

// A PES time stamp: 33 bits spread over five bytes between marker bits.
inline std::int64_t ReadTimestamp(const std::uint8_t* q) {
    return (std::int64_t{(q[0] >> 1) & 0x07} << 30) | (std::int64_t{q[1]} << 22) |
           (std::int64_t{q[2] >> 1} << 15) | (std::int64_t{q[3]} << 7) | (q[4] >> 1);
}

inline void WriteTimestamp(std::uint8_t* q, std::int64_t value) {
    value %= TimestampWrap;
    q[0] = std::uint8_t((q[0] & 0xF1) | ((value >> 29) & 0x0E));
    q[1] = std::uint8_t(value >> 22);
    q[2] = std::uint8_t(((value >> 14) & 0xFE) | 1);
    q[3] = std::uint8_t(value >> 7);
    q[4] = std::uint8_t(((value << 1) & 0xFE) | 1);
}

// Where the PES header's PTS and DTS sit in a packet that starts a PES packet; 0 for none.
struct TimestampPlaces {
    std::size_t Pts = 0;
    std::size_t Dts = 0;
};

inline TimestampPlaces TimestampsOf(const std::uint8_t* p) {
    TimestampPlaces places;
    if (!PayloadStarts(p) || !HasPayload(p)) return places;
    const std::size_t at = PayloadOffset(p);
    if (at + 19 > PacketSize || p[at] != 0 || p[at + 1] != 0 || p[at + 2] != 1) return places;
    const std::uint8_t flags = p[at + 7];
    if (flags & 0x80) places.Pts = at + 9;
    if (flags & 0x40) places.Dts = at + 14;
    return places;
}

inline std::optional<std::int64_t> Pts(const std::uint8_t* p) {
    const TimestampPlaces places = TimestampsOf(p);
    if (places.Pts == 0) return std::nullopt;
    return ReadTimestamp(p + places.Pts);
}

// Moves the packet's clock and time stamps `ticks` on (modulo the 33 bits).
inline void ShiftTime(std::uint8_t* p, std::int64_t ticks) {
    if (const auto pcr = Pcr(p)) SetPcr(p, *pcr + ticks);
    const TimestampPlaces places = TimestampsOf(p);
    if (places.Pts != 0) WriteTimestamp(p + places.Pts, ReadTimestamp(p + places.Pts) + ticks);
    if (places.Dts != 0) WriteTimestamp(p + places.Dts, ReadTimestamp(p + places.Dts) + ticks);
}

// What a multiplexer sends once a programme's video stops but its clock runs on: the packet's
// PCR alone, in an adaptation field that fills the packet.
inline void KeepOnlyPcr(std::uint8_t* p) {
    p[1] &= 0xBF;                               // starts nothing
    p[3] = std::uint8_t((p[3] & 0xCF) | 0x20);  // adaptation field only
    p[4] = std::uint8_t(PacketSize - 5);        // which fills the packet
    p[5] = 0x10;                                // and holds just the PCR
    for (std::size_t i = 12; i < PacketSize; ++i) p[i] = 0xFF;
}

// A clip read whole: its packets, the video's PID, and how long one pass of it lasts.
struct Clip {
    std::vector<std::uint8_t> Bytes;
    int VideoPid = -1;
    // The PCR of the first packet that carries one: the clip's time 0.
    std::int64_t FirstPcr = 0;
    // One pass, in 90 kHz ticks: from the first picture's time stamp to just after the last.
    std::int64_t Period = 0;

    std::size_t Packets() const { return Bytes.size() / PacketSize; }
    const std::uint8_t* PacketAt(std::size_t i) const { return Bytes.data() + i * PacketSize; }
};

// Reads a clip whose video is the PID given; throws for bytes that are not whole TS packets or
// carry no PCR or no video time stamps.
inline Clip ReadClip(std::string bytes, int videoPid) {
    Clip clip;
    clip.Bytes.assign(bytes.begin(), bytes.end());
    clip.VideoPid = videoPid;
    if (clip.Bytes.empty() || clip.Bytes.size() % PacketSize != 0)
        throw std::runtime_error("not whole TS packets");
    std::optional<std::int64_t> firstPcr, firstPts, lastPts;
    int pictures = 0;
    for (std::size_t i = 0; i < clip.Packets(); ++i) {
        const std::uint8_t* p = clip.PacketAt(i);
        if (p[0] != SyncByte) throw std::runtime_error("lost the TS sync byte");
        if (!firstPcr) firstPcr = Pcr(p);
        if (Pid(p) != videoPid) continue;
        if (const auto pts = Pts(p)) {
            ++pictures;
            if (!firstPts || *pts < *firstPts) firstPts = pts;
            if (!lastPts || *pts > *lastPts) lastPts = pts;
        }
    }
    if (!firstPcr || pictures < 2) throw std::runtime_error("no PCR or too few pictures");
    clip.FirstPcr = *firstPcr;
    const std::int64_t span = *lastPts - *firstPts;
    clip.Period = span + span / (pictures - 1);
    return clip;
}

}  // namespace playbacktest::ts
