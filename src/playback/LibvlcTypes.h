#pragma once

// The few libvlc 3 types our calls need, declared here so that no header of ours pulls in the
// libvlc headers: the program finds libvlc only at run time, in its own directory.

#include <cstdarg>
#include <cstdint>

namespace playback {

// Opaque handles; libvlc owns what they point to.
struct LibvlcInstance;
struct LibvlcMedia;
struct LibvlcMediaPlayer;
struct LibvlcEventManager;

// Playback state as libvlc 3 numbers it.
enum class LibvlcState : int {
    NothingSpecial = 0,
    Opening = 1,
    Buffering = 2,
    Playing = 3,
    Paused = 4,
    Stopped = 5,
    Ended = 6,
    Error = 7,
};

// The media player's events, 256..273; the player panel attaches to exactly these.
enum class LibvlcEventType : int {
    MediaPlayerMediaChanged = 0x100,
    MediaPlayerNothingSpecial = 0x101,
    MediaPlayerOpening = 0x102,
    MediaPlayerBuffering = 0x103,
    MediaPlayerPlaying = 0x104,
    MediaPlayerPaused = 0x105,
    MediaPlayerStopped = 0x106,
    MediaPlayerForward = 0x107,
    MediaPlayerBackward = 0x108,
    MediaPlayerEndReached = 0x109,
    MediaPlayerEncounteredError = 0x10A,
    MediaPlayerTimeChanged = 0x10B,
    MediaPlayerPositionChanged = 0x10C,
    MediaPlayerSeekableChanged = 0x10D,
    MediaPlayerPausableChanged = 0x10E,
    MediaPlayerTitleChanged = 0x10F,
    MediaPlayerSnapshotTaken = 0x110,
    MediaPlayerLengthChanged = 0x111,
    // Not one of the eighteen either: the number of video outputs changed. A new one is made
    // as a stream's first picture comes out of its decoder, so the panel hears it as "the
    // picture shows".
    MediaPlayerVout = 0x112,
    // Not one of the eighteen: the panel listens to it for itself (a new audio track means a
    // new audio output is coming).
    MediaPlayerESAdded = 0x114,
    // Never libvlc's: what the panel adds to the queue itself. A message of libvlc's log, and a
    // sample of the media's statistics.
    PanelLogMessage = 0x7F00,
    PanelStatsSampled = 0x7F01,
    // The answer to a question about the stream (its tracks, picture and statistics).
    PanelStreamInfo = 0x7F02,
};

// libvlc's track types, as an ES event names them.
enum class LibvlcTrackType : int { Unknown = -1, Audio = 0, Video = 1, Text = 2 };

// An event as libvlc 3 hands it to a callback: type, emitting object, then a union whose
// member depends on the type. Only the media-player members are spelled out; the union keeps
// libvlc's full width (two pointers, for the list and VLM events) so the layout matches.
struct LibvlcEvent {
    LibvlcEventType Type;
    void* Object;
    union {
        struct {
            LibvlcMedia* NewMedia;
        } MediaChanged;
        struct {
            float NewCache;
        } Buffering;
        struct {
            std::int64_t NewTime;  // milliseconds
        } TimeChanged;
        struct {
            float NewPosition;  // 0.0 .. 1.0
        } PositionChanged;
        struct {
            int NewSeekable;
        } SeekableChanged;
        struct {
            int NewPausable;
        } PausableChanged;
        struct {
            int NewTitle;
        } TitleChanged;
        struct {
            char* FileName;
        } SnapshotTaken;
        struct {
            std::int64_t NewLength;  // milliseconds
        } LengthChanged;
        struct {
            LibvlcTrackType TrackType;
            int Id;
        } EsChanged;
        void* Reserved[2];
    } U;
};

using LibvlcCallback = void (*)(const LibvlcEvent* event, void* userData);

// The statistics of a media as libvlc 3 lays them out (libvlc_media_stats_t).
struct LibvlcMediaStats {
    int ReadBytes;
    float InputBitrate;
    int DemuxReadBytes;
    float DemuxBitrate;
    int DemuxCorrupted;
    int DemuxDiscontinuity;
    int DecodedVideo;
    int DecodedAudio;
    int DisplayedPictures;
    int LostPictures;
    int PlayedAudioBuffers;
    int LostAudioBuffers;
    int SentPackets;
    int SentBytes;
    float SendBitrate;
};

// libvlc's log: a callback called on libvlc's threads with a printf format and its arguments.
struct LibvlcLogContext;
using LibvlcLogCallback = void (*)(void* data, int level, const LibvlcLogContext* context,
                                   const char* format, std::va_list arguments);
// libvlc_log_level: the levels the panel hears.
inline constexpr int LibvlcLogWarning = 3;
inline constexpr int LibvlcLogError = 4;
using LibvlcLogSetFunction = void (*)(LibvlcInstance* instance, LibvlcLogCallback callback,
                                      void* data);
using LibvlcLogUnsetFunction = void (*)(LibvlcInstance* instance);
// The kind of libvlc object a log message comes from ("input", "stream", "demux", "audio
// output", ...), with the object's header and id; any of them may come back null.
using LibvlcLogGetObjectFunction = void (*)(const LibvlcLogContext* context, const char** name,
                                            const char** header, std::uintptr_t* id);

// Signatures of the functions the program calls. Texts are zero-terminated 8-bit strings.
using LibvlcNewFunction = LibvlcInstance* (*)(int argc, const char* const* argv);
using LibvlcTextFunction = const char* (*)();
using LibvlcInstanceFunction = void (*)(LibvlcInstance* instance);
using LibvlcMediaPlayerNewFunction = LibvlcMediaPlayer* (*)(LibvlcInstance* instance);
using LibvlcSetHwndFunction = void (*)(LibvlcMediaPlayer* player, void* window);
using LibvlcSetXWindowFunction = void (*)(LibvlcMediaPlayer* player, std::uint32_t window);
using LibvlcEventManagerFunction = LibvlcEventManager* (*)(LibvlcMediaPlayer* player);
using LibvlcEventAttachFunction = int (*)(LibvlcEventManager* manager, LibvlcEventType type,
                                          LibvlcCallback callback, void* userData);
using LibvlcEventDetachFunction = void (*)(LibvlcEventManager* manager, LibvlcEventType type,
                                           LibvlcCallback callback, void* userData);
using LibvlcMediaNewFunction = LibvlcMedia* (*)(LibvlcInstance* instance, const char* text);
using LibvlcSetMediaFunction = void (*)(LibvlcMediaPlayer* player, LibvlcMedia* media);
using LibvlcPlayerStatusFunction = int (*)(LibvlcMediaPlayer* player);
using LibvlcPlayerFunction = void (*)(LibvlcMediaPlayer* player);
using LibvlcGetStateFunction = LibvlcState (*)(LibvlcMediaPlayer* player);
using LibvlcMediaFunction = void (*)(LibvlcMedia* media);
using LibvlcSetTextFunction = void (*)(LibvlcMediaPlayer* player, const char* text);
using LibvlcSetIntFunction = void (*)(LibvlcMediaPlayer* player, int value);
using LibvlcSetScaleFunction = void (*)(LibvlcMediaPlayer* player, float scale);
using LibvlcSetIntStatusFunction = int (*)(LibvlcMediaPlayer* player, int value);
using LibvlcMediaStatsFunction = int (*)(LibvlcMedia* media, LibvlcMediaStats* stats);
using LibvlcVideoSizeFunction = int (*)(LibvlcMediaPlayer* player, unsigned number, unsigned* width,
                                        unsigned* height);
using LibvlcGetFpsFunction = float (*)(LibvlcMediaPlayer* player);

// The elementary streams of a media as libvlc 3 describes them (libvlc_media_track_t and the
// parts of its members the program reads). libvlc allocates them; the program only reads them
// and hands the whole array back.
struct LibvlcAudioTrack {
    unsigned Channels;
    unsigned Rate;
};
struct LibvlcVideoTrack {
    unsigned Height;
    unsigned Width;
    unsigned SarNum;
    unsigned SarDen;
    unsigned FrameRateNum;
    unsigned FrameRateDen;
    // Orientation, projection and the view point follow; the program never reads them.
};
struct LibvlcMediaTrack {
    // The codec as libvlc names it, and the fourcc the container gave: four characters, the
    // first in the lowest byte.
    std::uint32_t Codec;
    std::uint32_t OriginalFourcc;
    int Id;
    LibvlcTrackType Type;
    int Profile;
    int Level;
    union {
        LibvlcAudioTrack* Audio;
        LibvlcVideoTrack* Video;
        void* Subtitle;
    } U;
    unsigned Bitrate;
    char* Language;
    char* Description;
};
using LibvlcTracksGetFunction = unsigned (*)(LibvlcMedia* media, LibvlcMediaTrack*** tracks);
using LibvlcTracksReleaseFunction = void (*)(LibvlcMediaTrack** tracks, unsigned count);

}  // namespace playback
