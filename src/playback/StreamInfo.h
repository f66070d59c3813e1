#pragma once

// What libvlc can tell of the stream that plays: the picture's size and rate, the codecs of
// the video and the sound, and the media's statistics, read together on the player thread and
// handed to the window as one answer.

#include <cstdint>
#include <optional>
#include <string>

#include "playback/LibvlcTypes.h"

namespace playback {

struct StreamInfo {
    // The media the answer tells of: an answer for a media the panel no longer plays is stale.
    const LibvlcMedia* Media = nullptr;
    // The picture; 0 while libvlc does not know it yet.
    unsigned Width = 0;
    unsigned Height = 0;
    // Pictures a second; 0 unknown.
    double FrameRate = 0.0;
    // The codecs as libvlc's fourcc (first character in the lowest byte); 0: no such track.
    std::uint32_t VideoCodec = 0;
    std::uint32_t AudioCodec = 0;
    // The sound; 0 unknown.
    unsigned AudioChannels = 0;
    unsigned AudioRate = 0;
    // The statistics below were read (libvlc keeps them from the media's opening).
    bool HasStats = false;
    // kbit/s over libvlc's last second: what the input read, and what the demuxer took from it.
    double InputKbps = 0.0;
    double DemuxKbps = 0.0;
    long long DisplayedPictures = 0;
    long long LostPictures = 0;

    bool operator==(const StreamInfo&) const = default;
};

// A fourcc as its characters, the trailing blanks left out ("h264", "mp4a", "a52" for "a52 ");
// one with a character that is not printable ASCII as its hexadecimal number ("0x0000abcd");
// "" for 0.
std::string FourccText(std::uint32_t fourcc);

// libvlc's bit rates are bytes per microsecond over its last second.
double KbpsOfLibvlcRate(float bytesPerMicrosecond);

// Fills in what `earlier`, an answer about the same media, knew and `now` does not. libvlc
// replaces the container's description of a track with the decoder's once pictures come, and
// a decoder may not tell the frame rate (or anything but its codec) that the container told.
// An answer about another media is left as it is.
void KeepEarlierFacts(StreamInfo& now, const StreamInfo& earlier);

// The frame rate libvlc's description of the media's video track tells now: none while the
// media has no video track (yet), 0 when the description tells no rate. Any thread.
std::optional<double> VideoTrackFrameRate(LibvlcMedia* media);

// A frame rate the container told of a media's video track, kept past the decoder's own
// description of the track, which may tell none.
struct KeptFrameRate {
    const LibvlcMedia* Media = nullptr;
    double Rate = 0.0;
};

// Reads what libvlc knows of `media`, which `player` plays, through the loaded function table;
// what the table lacks stays unknown. Player thread: the calls may wait for libvlc's locks.
StreamInfo ReadStreamInfo(LibvlcMedia* media, LibvlcMediaPlayer* player);

}  // namespace playback
