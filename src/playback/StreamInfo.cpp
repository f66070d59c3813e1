/*
 * Reads what libvlc knows of a playing media into a StreamInfo: the played video and audio tracks
 * first, then the player's decoded picture size and frame rate, then the media's statistics. Each
 * libvlc function is used only when the loaded table has it, so a missing function leaves its
 * fields at zero. KeepEarlierFacts merges a new answer with an older one about the same media.
 * FourccText and KbpsOfLibvlcRate turn libvlc's raw codec and rate values into text and kbit/s.
 */
#include "playback/StreamInfo.h"

#include <algorithm>
#include <cstdio>

#include "playback/VlcLibrary.h"

namespace playback {

std::string FourccText(std::uint32_t fourcc) {
    if (fourcc == 0) return {};
    std::string text;
    // The lowest byte comes first, so "a52 " gives 'a', '5', '2', ' ', and the blank is trimmed
    // below.
    for (int i = 0; i < 4; ++i) text += static_cast<char>((fourcc >> (8 * i)) & 0xFF);
    // A name of fewer than four characters is padded with blanks (or zeros, by some muxers).
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    // A fourcc that is all blanks or zeros is emptied by the trim, so it counts as unreadable and
    // falls back to hex.
    const bool readable = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return c >= 0x20 && c <= 0x7E;
    });
    if (readable) return text;
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08x", fourcc);
    return hex;
}

double KbpsOfLibvlcRate(float bytesPerMicrosecond) {
    // bytes/µs × 8 is Mbit/s; × 8 000, kbit/s. Anything not above zero (NaN too) is none.
    const double kbps = double(bytesPerMicrosecond) * 8000.0;
    return kbps > 0.0 ? kbps : 0.0;
}

namespace {

double FrameRateOf(const LibvlcVideoTrack* video) {
    // A zero on either side gives 0, which means unknown, instead of a division by zero. A rate of
    // 30000/1001 gives about 29.97.
    if (video == nullptr || video->FrameRateNum == 0 || video->FrameRateDen == 0) return 0.0;
    return double(video->FrameRateNum) / double(video->FrameRateDen);
}

// The track libvlc plays of a kind: the one whose id the player names, else the first one.
const LibvlcMediaTrack* PlayedTrack(LibvlcMediaTrack* const* tracks, unsigned count,
                                    LibvlcTrackType type, int playedId) {
    const LibvlcMediaTrack* first = nullptr;
    for (unsigned i = 0; i < count; ++i) {
        const LibvlcMediaTrack* track = tracks[i];
        // Null entries and tracks of other kinds are skipped. If no track carries playedId, the
        // first one of the kind is returned.
        if (track == nullptr || track->Type != type) continue;
        if (track->Id == playedId) return track;
        if (first == nullptr) first = track;
    }
    return first;
}

int PlayedId(LibvlcPlayerStatusFunction get, LibvlcMediaPlayer* player) {
    // When the function or the player is missing, -1 is passed on as the id to look for, so the
    // first track of the kind is normally the one chosen.
    return get != nullptr && player != nullptr ? get(player) : -1;
}

void ReadTracks(LibvlcMedia* media, LibvlcMediaPlayer* player, StreamInfo& info) {
    const LibvlcLaterFunctions& later = LibvlcLater();
    // The two functions are checked together so that a list that was fetched can always be
    // released.
    if (later.libvlc_media_tracks_get == nullptr || later.libvlc_media_tracks_release == nullptr)
        return;
    LibvlcMediaTrack** tracks = nullptr;
    const unsigned count = later.libvlc_media_tracks_get(media, &tracks);
    if (tracks == nullptr) return;
    const LibvlcFunctionTable& vlc = Libvlc();
    if (const LibvlcMediaTrack* video = PlayedTrack(tracks, count, LibvlcTrackType::Video,
                                                    PlayedId(vlc.libvlc_video_get_track, player))) {
        info.VideoCodec = video->Codec;
        if (const LibvlcVideoTrack* v = video->U.Video) {
            info.Width = v->Width;
            info.Height = v->Height;
            info.FrameRate = FrameRateOf(v);
        }
    }
    if (const LibvlcMediaTrack* audio = PlayedTrack(tracks, count, LibvlcTrackType::Audio,
                                                    PlayedId(vlc.libvlc_audio_get_track, player))) {
        info.AudioCodec = audio->Codec;
        if (const LibvlcAudioTrack* a = audio->U.Audio) {
            info.AudioChannels = a->Channels;
            info.AudioRate = a->Rate;
        }
    }
    // The track pointers read above belong to this list, so every read of them has to happen
    // before the release.
    later.libvlc_media_tracks_release(tracks, count);
}

}  // namespace

std::optional<double> VideoTrackFrameRate(LibvlcMedia* media) {
    const LibvlcLaterFunctions& later = LibvlcLater();
    if (media == nullptr || later.libvlc_media_tracks_get == nullptr ||
        later.libvlc_media_tracks_release == nullptr)
        return std::nullopt;
    LibvlcMediaTrack** tracks = nullptr;
    const unsigned count = later.libvlc_media_tracks_get(media, &tracks);
    if (tracks == nullptr) return std::nullopt;
    std::optional<double> rate;
    // Asks for id -1, so the first video track is taken. A track with no video description still
    // engages the result, with 0.
    if (const LibvlcMediaTrack* video = PlayedTrack(tracks, count, LibvlcTrackType::Video, -1))
        rate = FrameRateOf(video->U.Video);
    later.libvlc_media_tracks_release(tracks, count);
    return rate;
}

void KeepEarlierFacts(StreamInfo& now, const StreamInfo& earlier) {
    if (now.Media != earlier.Media) return;
    // Width and height are replaced together, so a size is never built half from one answer and
    // half from the other.
    if (now.Width == 0 || now.Height == 0) {
        now.Width = earlier.Width;
        now.Height = earlier.Height;
    }
    // Written as a negated comparison so that NaN and negative rates are replaced as well as zero.
    if (!(now.FrameRate > 0.0)) now.FrameRate = earlier.FrameRate;
    if (now.VideoCodec == 0) now.VideoCodec = earlier.VideoCodec;
    if (now.AudioCodec == 0) now.AudioCodec = earlier.AudioCodec;
    if (now.AudioChannels == 0) now.AudioChannels = earlier.AudioChannels;
    if (now.AudioRate == 0) now.AudioRate = earlier.AudioRate;
}

StreamInfo ReadStreamInfo(LibvlcMedia* media, LibvlcMediaPlayer* player) {
    StreamInfo info;
    // Set before the null check, so even an empty answer names the media it was about.
    info.Media = media;
    if (media == nullptr) return info;
    ReadTracks(media, player, info);
    const LibvlcFunctionTable& vlc = Libvlc();
    // The size the video output draws is the decoded one, which a stream's container may not
    // have told; it wins over the track's.
    unsigned width = 0, height = 0;
    if (player != nullptr && vlc.libvlc_video_get_size != nullptr &&
        vlc.libvlc_video_get_size(player, 0, &width, &height) == 0 && width > 0 && height > 0) {
        info.Width = width;
        info.Height = height;
    }
    // The player's fps is used only when the tracks told no rate.
    if (info.FrameRate <= 0.0 && player != nullptr && vlc.libvlc_media_player_get_fps != nullptr) {
        const float fps = vlc.libvlc_media_player_get_fps(player);
        if (fps > 0.0f) info.FrameRate = fps;
    }
    LibvlcMediaStats stats{};
    // libvlc_media_get_stats returns nonzero on success. stats is zeroed first, so a failed read
    // leaves nothing behind.
    if (vlc.libvlc_media_get_stats != nullptr && vlc.libvlc_media_get_stats(media, &stats) != 0) {
        info.HasStats = true;
        info.InputKbps = KbpsOfLibvlcRate(stats.InputBitrate);
        info.DemuxKbps = KbpsOfLibvlcRate(stats.DemuxBitrate);
        info.DisplayedPictures = stats.DisplayedPictures;
        info.LostPictures = stats.LostPictures;
    }
    return info;
}

}  // namespace playback
