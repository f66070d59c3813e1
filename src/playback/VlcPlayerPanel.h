#pragma once

// The video panel: a panel with a real native child window that one libvlc media player
// renders into. The main window drives it with a handful of commands and hears libvlc's
// media-player events through eighteen event properties. Every libvlc call goes through the
// function table of VlcLibrary.h.
//
// Threads: the window thread never waits for libvlc while the panel plays, and no handler ever
// runs on libvlc's threads. The commands are handed to the panel's player thread and run there
// in order; besides setting the player up (instance, binding, events) only the cheap calls stay
// on the window thread: reading the state (GetState) and making a media description. Only a
// panel that goes (or whose window goes) waits for its player thread, so that libvlc has
// stopped drawing first. libvlc's events are gathered under a lock and handed to the handlers
// on the window thread, a batch at a time.
//
// libvlc itself, and the instance every panel shares, belong to the process's LibvlcRuntime:
// a panel takes the runtime in force when it is made (the form reader makes it, so it cannot
// be handed one), and that runtime must outlive it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/Event.h"
#include "framework/Panel.h"
#include "playback/LibvlcRuntime.h"
#include "playback/LibvlcTypes.h"
#include "playback/MediaAddress.h"
#include "playback/PlayerEventQueue.h"
#include "playback/PlayerThread.h"
#include "playback/StreamInfo.h"
#include "playback/WarmPool.h"

namespace framework {
class ClassRegistry;
}
namespace platform {
class WindowSystem;
}

namespace playback {

// The playback state as libvlc numbers it (0 NothingSpecial .. 7 Error).
using PlayerState = LibvlcState;

// Handler types of the media-player events; the sender is always the panel.
using TNotifyTimeChanged = framework::TEvent<void(framework::TObject* sender, std::int64_t time)>;
using TNotifyPositionChanged = framework::TEvent<void(framework::TObject* sender, float position)>;
using TNotifySeekableChanged = framework::TEvent<void(framework::TObject* sender, bool val)>;
using TNotifyPausableChanged = framework::TEvent<void(framework::TObject* sender, bool val)>;
using TNotifyTitleChanged = framework::TEvent<void(framework::TObject* sender, std::int32_t title)>;
using TNotifySnapshotTaken =
    framework::TEvent<void(framework::TObject* sender, std::string fileName)>;
using TNotifyLengthChanged = framework::TEvent<void(framework::TObject* sender, std::int64_t time)>;
using TNotifyLogMessage =
    framework::TEvent<void(framework::TObject* sender, const std::string& message)>;
using TNotifyStatsSampled =
    framework::TEvent<void(framework::TObject* sender, const MediaStatsSample& stats)>;
using TNotifyStreamInfo =
    framework::TEvent<void(framework::TObject* sender, const StreamInfo& info)>;

class TVlcPlayer : public framework::TCustomPanel {
public:
    explicit TVlcPlayer(framework::TComponent* owner);
    ~TVlcPlayer() override;
    TVlcPlayer(const TVlcPlayer&) = delete;
    TVlcPlayer& operator=(const TVlcPlayer&) = delete;

    std::string ClassName() const override { return "TVlcPlayer"; }
    const framework::PropertyTable& Properties() const override;
    static const framework::PropertyTable& ClassProperties();

    // --- commands (window thread; they return at once, libvlc runs them in order) -------------
    // Tears down whatever plays and opens `address` anew: an existing file (not a directory) by
    // its path, anything else (stream address, directory, missing file) as a location.
    void Play(const std::string& address);
    // The same for a stream whose server wants its own user agent or referrer: they go into the
    // media as its options before it plays. A value holding a control character is not sent
    // (it would break the request's head apart).
    void Play(const std::string& address, const HttpHeaders& headers);
    // Pauses only what is Playing when the pause comes to run; in every other state nothing is
    // asked of libvlc.
    void Pause();
    // Stops whatever the player does (opening, buffering, playing); the media stays for the
    // next Play, which opens it afresh.
    void Stop();
    // Pauses what is Playing when the command comes to run, and stops anything else (a stream
    // still opening or buffering would start playing unasked a moment later). Decided there,
    // not here: a Play still queued has not even started its stream yet.
    void PauseOrStop();
    // libvlc's state now; cheap, never waits for the player thread.
    PlayerState GetState() const;
    void SetAspectRatio(const std::string& ratio);
    // The level and mute state are kept as the ones last asked for. libvlc 3 has no audio
    // output between opening a stream and its first sound (and drops it at every Play), and
    // refuses both then: the panel hands them to each new output itself as soon as the output
    // exists.
    void SetMute(bool on);
    // 0..200; anything else is ignored.
    void SetVolume(int level);
    // What was last asked: -1 for a level never asked; the mute state as 0/1, -1 never asked.
    int WantedVolume() const { return wantedVolume_.load(); }
    int WantedMute() const { return wantedMute_.load(); }
    // Whether the asked level or mute state still waits for an audio output to take it.
    bool AudioSettingsPending() const { return takenSerial_.load() < askedSerial_.load(); }
    // Blocks until libvlc has run every command asked so far. The program never needs it (the
    // destructor waits by itself); tests and measurements do.
    void WaitForCommands();

    // The libvlc error text read right after the shared instance was made; empty when none.
    const std::string& LastError() const { return lastError_; }
    void SetLastError(const std::string& text) { lastError_ = text; }

    // What the panel holds now; null while it has none (and for good once libvlc is unusable).
    LibvlcMediaPlayer* MediaPlayer() const { return mediaPlayer_; }
    LibvlcMedia* Media() const { return media_; }
    LibvlcEventManager* EventManager() const { return eventManager_; }
    // The native window id the media player was bound to; 0 until the binding is made.
    std::uint64_t VideoWindow() const { return videoWindow_; }

    // The one callback for the eighteen media-player events. Runs on libvlc's thread and only
    // queues the event for the window thread; `userData` is the panel.
    static void PlayerEventCallback(const LibvlcEvent* event, void* userData);
    // The panel's own listener for new tracks (libvlc's thread): an audio track means a new
    // audio output, which must get the asked level and mute state.
    static void TrackAddedCallback(const LibvlcEvent* event, void* userData);
    // libvlc's log (libvlc's threads): an error or warning of the input (its access, stream
    // filters and demuxer) is copied into the queue, nothing else happens there; `data` is the
    // panel's mailbox.
    static void LogCallback(void* data, int level, const LibvlcLogContext* context,
                            const char* format, std::va_list arguments);
    // How often the media's statistics are read while something plays, on the player thread.
    static constexpr unsigned StatsPeriodMs = 1000;
    // The buffer fill libvlc last reported, in percent; read it in OnMediaPlayerBuffering.
    float Buffered() const { return buffered_; }

    // Asks what libvlc knows of the stream now (StreamInfo.h): read on the player thread, in
    // turn with the commands, and told through OnStreamInfo. Nothing before the first Play; a
    // question still waiting there is not asked twice.
    void QueryStreamInfo();

    // --- stations kept warm (WarmPool.h) ------------------------------------------------------
    // How many stations at most are kept warm beside the one that plays, 0..3; 0 (the default)
    // keeps none and runs nothing of it. Before the first Play.
    void SetWarmStations(int count);
    // The stations to keep warm now, first ones first; an empty list stops warming. A Play of
    // one of them swaps its warm player in: its picture shows at once, with the panel's sound.
    void KeepWarm(std::vector<WarmStation> stations);
    // The pool, while stations may be kept warm; null otherwise. For tests and measurements.
    const WarmPool* Warm() const { return warmPool_.get(); }
    // Whether the last Play swapped a warm player in.
    bool LastPlayWasWarm() const { return lastPlayWarm_; }
    // libvlc's thread: the front player made a video output, its first picture is coming.
    static void PictureShowsCallback(const LibvlcEvent* event, void* userData);

    // How long after a stream opens, or gains an audio track, the panel keeps retrying to hand
    // the audio settings to an output that does not exist yet.
    static constexpr unsigned AudioRetryWindowMs = 5000;

    // --- events, called on the window thread in the order libvlc reported them; of the time and
    // position reports that came together only the latest is told -------------------------------
    framework::TNotifyEvent OnMediaPlayerMediaChanged;
    framework::TNotifyEvent OnMediaPlayerNothingSpecial;
    framework::TNotifyEvent OnMediaPlayerOpening;
    framework::TNotifyEvent OnMediaPlayerBuffering;
    framework::TNotifyEvent OnMediaPlayerPlaying;
    framework::TNotifyEvent OnMediaPlayerPaused;
    framework::TNotifyEvent OnMediaPlayerStopped;
    framework::TNotifyEvent OnMediaPlayerForward;
    framework::TNotifyEvent OnMediaPlayerBackward;
    framework::TNotifyEvent OnMediaPlayerEndReached;
    framework::TNotifyEvent OnMediaPlayerEncounteredError;
    TNotifyTimeChanged OnMediaPlayerTimeChanged;
    TNotifyPositionChanged OnMediaPlayerPositionChanged;
    TNotifySeekableChanged OnMediaPlayerSeekableChanged;
    TNotifyPausableChanged OnMediaPlayerPausableChanged;
    TNotifyTitleChanged OnMediaPlayerTitleChanged;
    TNotifySnapshotTaken OnMediaPlayerSnapshotTaken;
    TNotifyLengthChanged OnMediaPlayerLengthChanged;
    // Not libvlc's media-player events, and not in the form description: libvlc's errors and
    // warnings of the input while the panel plays (the reasons a stream failed are read from
    // them; the sound's and the picture's outputs say nothing of the stream, nor do the
    // stations kept warm, as far as libvlc's threads tell them apart), and the
    // media's statistics once a second while a stream is open.
    TNotifyLogMessage OnLogMessage;
    TNotifyStatsSampled OnStatsSampled;
    // The answer to QueryStreamInfo.
    TNotifyStreamInfo OnStreamInfo;

protected:
    // The panel's window is a real native child window: libvlc draws into it from its own
    // threads.
    void CreateParams(platform::CreateParams& params) override;
    void HandleCreated() override;
    void BoundsChanged() override;
    void Dispatch(framework::TMessage& message) override;

private:
    struct Mailbox;

    void Open();
    void FinishOpening();
    void BindVideoWindow();
    void AttachEvents();
    void DetachEvents();
    void ClearEventHandlers();
    void StopForLostWindow();
    void StopHearingEvents();
    void Enqueue(const LibvlcEvent& event);
    static void DeliverBatch(const std::shared_ptr<Mailbox>& mailbox);
    void Fire(const PlayerEvent& event);
    void RequestAudioSettings();
    void PostAudioSettings(bool request);
    void ApplyAudioSettings(LibvlcMediaPlayer* player, unsigned serial);
    PlayerState StateOf(LibvlcMediaPlayer* player) const;
    void RetryAudioSettings();
    void SetAudioRetry(bool on);
    void OpenAudioRetryWindow();
    void HookLog();
    void UnhookLog();
    void KeepFrameRate(LibvlcMediaPlayer* player);
    void SetSampling(bool on);
    void SampleStats();
    bool IsFront(const LibvlcEvent* event) const;
    void HeardFrom(const LibvlcEvent* event);
    void HearFrontLog();
    bool SwapInWarm(const std::string& key);
    PlayerSeat TakeFront();
    void PutFront(PlayerSeat seat);
    void ShowFrontScreen(TVideoScreen* previous);
    void DrawAsFront();
    void OutputChanged(LibvlcMediaPlayer* player);
    void FrontShows();

    LibvlcMediaPlayer* mediaPlayer_ = nullptr;
    // The media of the last Play, made on the window thread. The player thread releases it
    // when it replaces it (or at the teardown), in command order, so here it stays valid until
    // the next Play.
    LibvlcMedia* media_ = nullptr;
    LibvlcEventManager* eventManager_ = nullptr;
    std::string lastError_;
    // Made while libvlc was still being made ready: the libvlc part opens when it is.
    bool openPending_ = false;
    // The runtime in force when the panel was made, which outlives it; null: none was.
    LibvlcRuntime* runtime_ = nullptr;
    // The shared libvlc instance while the panel holds a reference on it.
    LibvlcInstance* instance_ = nullptr;
    bool videoBound_ = false;
    std::uint64_t videoWindow_ = 0;
    // The bound window was destroyed: libvlc has nowhere left to draw.
    bool videoWindowLost_ = false;

    platform::WindowSystem* windowSystem_ = nullptr;
    // Shared with the wake-ups posted from libvlc's threads, which may arrive after the panel
    // is gone.
    std::shared_ptr<Mailbox> mailbox_;
    // Runs the commands; exists while the media player does.
    std::unique_ptr<PlayerThread> playerThread_;

    // The audio settings last asked for: written on the window thread, read by the player
    // thread when it applies them. Every request counts one up in askedSerial_; the player
    // thread notes in takenSerial_ the newest request an audio output took.
    std::atomic<int> wantedVolume_{-1};
    std::atomic<int> wantedMute_{-1};
    std::atomic<unsigned> askedSerial_{0};
    std::atomic<unsigned> takenSerial_{0};
    // An apply is queued and has not started yet: a retry queues no second one.
    std::atomic<bool> applyQueued_{false};
    bool retrying_ = false;
    bool logHooked_ = false;
    bool sampling_ = false;
    // A sample is queued on the player thread and has not run yet: the next tick adds none.
    std::shared_ptr<std::atomic<bool>> sampleQueued_ = std::make_shared<std::atomic<bool>>(false);
    // The same for a question about the stream.
    std::shared_ptr<std::atomic<bool>> infoQueued_ = std::make_shared<std::atomic<bool>>(false);
    // The frame rate the container told of the video track, kept (KeepFrameRate); the player
    // thread's alone.
    std::shared_ptr<KeptFrameRate> keptFrameRate_ = std::make_shared<KeptFrameRate>();
    float buffered_ = 0.0f;
    // The retry ends here (window clock, ms): a stream without sound never gets an output.
    std::uint64_t retryUntilMs_ = 0;

    // The stations kept warm, and what the front player is besides the fields above: the
    // player whose events the panel hears (set on the window thread, read on libvlc's), the
    // window it draws into (null: the panel's own), the station it plays (WarmKey), and the
    // pool's listener it carries once it was warm.
    std::unique_ptr<WarmPool> warmPool_;
    int warmStations_ = 0;
    std::atomic<LibvlcMediaPlayer*> frontPlayer_{nullptr};
    // The front player's thread, for what libvlc's threads hand to it.
    std::atomic<PlayerThread*> frontThread_{nullptr};
    TVideoScreen* frontScreen_ = nullptr;
    std::string frontKey_;
    // Its stream runs (PlayerSeat::Live): told by its buffer's reports.
    bool frontLive_ = false;
    std::shared_ptr<WarmSignals> frontSignals_;
    bool lastPlayWarm_ = false;
    // The aspect ratio last asked for (empty: never asked): a player swapped in gets it too.
    std::string aspectRatio_;
    // When the front's last cold Play was asked (window clock, ms): a stream whose picture was
    // not reported by then warms its neighbours on its time reports.
    std::uint64_t frontPlayedMs_ = 0;
};

void RegisterPlayerClasses(framework::ClassRegistry& registry);

}  // namespace playback
