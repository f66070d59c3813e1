#include "playback/VlcPlayerPanel.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "framework/ClassRegistry.h"
#include "framework/ColorIdents.h"
#include "framework/ControlHooks.h"
#include "framework/Graphics.h"
#include "framework/PropertyTable.h"
#include "os/FileAddress.h"
#include "platform/WindowSystem.h"
#include "playback/VlcLibrary.h"

namespace playback {

using framework::TObject;

namespace {

// Every libvlc call goes through the runtime, which notes it for whoever listens. Only the
// window thread and the player thread call: both while the panel, and so its runtime, lives.
#define VLC(name) runtime_->Note(Libvlc().name, #name)

// The window-thread retry that hands the asked audio settings to a new audio output.
constexpr std::uintptr_t AudioRetryTimer = 1;
constexpr unsigned AudioRetryMs = 40;
// The window-thread tick that has the media's statistics read.
constexpr std::uintptr_t StatsTimer = 2;
// The tick that lets the stations kept warm follow the window's state and the machine's load
// (VlcPlayerWarm.cpp sets it).
constexpr std::uintptr_t WarmTimer = 3;
constexpr unsigned WarmTickMs = 1000;
// A front whose first picture was never reported (an output libvlc reuses) warms its
// neighbours on a time report this long after its Play.
constexpr std::uint64_t PictureReportGraceMs = 2000;

using GetIntFunction = int (*)(LibvlcMediaPlayer*);

constexpr int FirstEventType = static_cast<int>(LibvlcEventType::MediaPlayerMediaChanged);
constexpr int LastEventType = static_cast<int>(LibvlcEventType::MediaPlayerLengthChanged);

std::uint64_t NowMs() { return platform::WindowSystem::Current().GetClock().NowMs(); }

}  // namespace

// What the events' wake-ups reach: the queue, and the panel while it still listens. The
// wake-ups hold it, so one that arrives after the panel is gone finds no one.
struct TVlcPlayer::Mailbox : std::enable_shared_from_this<Mailbox> {
    PlayerEventQueue Queue;
    platform::WindowSystem* WindowSystem = nullptr;
    // Window thread only.
    TVlcPlayer* Owner = nullptr;
    // Whose log lines are the panel's: the front player's, and those no player is known for.
    LogSpeakers Speakers;
    std::atomic<const LibvlcMediaPlayer*> Front{nullptr};

    // Any thread: the first event of a batch wakes the window thread.
    void Post(PlayerEvent event) {
        if (Queue.Push(std::move(event)))
            WindowSystem->PostCall([self = shared_from_this()] { DeliverBatch(self); });
    }
    // Any thread: `player` made or gave up a video output (OutputChanged).
    void PostOutputChanged(LibvlcMediaPlayer* player) {
        WindowSystem->PostCall([self = shared_from_this(), player] {
            if (self->Owner != nullptr) self->Owner->OutputChanged(player);
        });
    }
};

TVlcPlayer::TVlcPlayer(framework::TComponent* owner) : framework::TCustomPanel(owner) {
    SetColor(framework::clBlack);
    SetBounds(Left(), Top(), 320, 240);
    SetParentBackground(false);
    SetCaption("");
    SetBevelOuter(framework::TBevelCut::bvNone);

    windowSystem_ = &platform::WindowSystem::Current();
    mailbox_ = std::make_shared<Mailbox>();
    mailbox_->WindowSystem = windowSystem_;
    mailbox_->Owner = this;
    // While libvlc is still being made ready the form goes on being read and painted: the
    // panel opens when libvlc is ready, or at its first command, whichever comes first.
    runtime_ = LibvlcRuntime::Current();
    if (runtime_ != nullptr &&
        runtime_->DeferWhilePreparing([windowSystem = windowSystem_, life = Life(), this] {
            windowSystem->PostTo(life, [this] { FinishOpening(); });
        })) {
        openPending_ = true;
        return;
    }
    Open();
}

// Window thread. Waits for a preparation that still runs.
void TVlcPlayer::FinishOpening() {
    if (!openPending_ || videoWindowLost_) return;
    openPending_ = false;
    Open();
}

// Without a runtime (a panel made where neither the program nor a test made one) there is no
// libvlc to play with: the panel says so as it does when the library is missing.
void TVlcPlayer::Open() {
    LibvlcReference reference;
    reference.LibraryMissing = runtime_ == nullptr;
    if (runtime_ != nullptr) reference = runtime_->Acquire();
    if (reference.LibraryMissing) {
        SetCaption("libvlc_dynamic_dll_error");
        return;
    }
    instance_ = reference.Instance;
    if (reference.NewInstanceError) {
        lastError_ = *reference.NewInstanceError;
        if (!lastError_.empty()) {
            SetCaption(lastError_);
            return;
        }
    }
    // libvlc_new gave neither an instance nor a reason: the panel stays unusable, caption empty.
    if (instance_ == nullptr) return;
    SetCaption(VLC(libvlc_get_version)());
    HookLog();

    mediaPlayer_ = reference.MediaPlayer;
    if (mediaPlayer_ == nullptr) mediaPlayer_ = VLC(libvlc_media_player_new)(instance_);
    if (mediaPlayer_ == nullptr) return;
    frontPlayer_.store(mediaPlayer_);
    HearFrontLog();
    playerThread_ = std::make_unique<PlayerThread>();
    frontThread_.store(playerThread_.get());
    // The panel has no parent yet while a form description is read, and a native child window
    // needs one: the binding is made as soon as the window can exist (see BindVideoWindow).
    if (Parent() != nullptr) BindVideoWindow();
    AttachEvents();
    runtime_->PlayerOpened(*windowSystem_);
}

TVlcPlayer::~TVlcPlayer() {
    // What is still queued is for a picture nobody will see: dropped before anything else, so
    // that the player thread takes up none of it while the panel is taken down.
    if (playerThread_ != nullptr) playerThread_->DropQueued();
    StopHearingEvents();
    ClearEventHandlers();
    // The warm players go first, and wait for their threads: their windows are the panel's.
    warmPool_.reset();
    if (playerThread_ != nullptr) {
        // Behind whatever is still queued. The panel is going with its form, so waiting here for
        // the player thread to finish holds no one up; and libvlc has stopped drawing before the
        // panel's window goes.
        // A front that was warm carries the pool's listener, which may hear the stop: what it
        // points to lives until the player is gone.
        playerThread_->Post([this, player = mediaPlayer_, media = media_, signals = frontSignals_] {
            VLC(libvlc_media_player_stop)(player);
            VLC(libvlc_media_player_set_media)(player, nullptr);
            VLC(libvlc_media_player_release)(player);
            if (media != nullptr) VLC(libvlc_media_release)(media);
        });
        playerThread_.reset();
    }
    mediaPlayer_ = nullptr;
    media_ = nullptr;
    // One that never opened has nothing to give back, and need not wait for a preparation.
    if (instance_ != nullptr) runtime_->Release(std::exchange(instance_, nullptr));
}

// --- properties ----------------------------------------------------------------------------------

const framework::PropertyTable& TVlcPlayer::ClassProperties() {
    // Only what the player publishes: its place, its colour and size, the error text and the
    // events. The panel's other properties stay reachable in code but are not stored.
    static const framework::PropertyTable table = [] {
        const framework::PropertyTable& control = framework::TControl::ClassProperties();
        framework::PropertyTable t(framework::TComponent::ClassProperties());
        t.Add(*control.Find("Left"));
        t.Add(*control.Find("Top"));
        t.Int("Width", &TVlcPlayer::Width, &TVlcPlayer::SetWidth, 320);
        t.Int("Height", &TVlcPlayer::Height, &TVlcPlayer::SetHeight, 240);
        t.Add(*control.Find("Align"));
        t.Int("Color", &TVlcPlayer::Color, &TVlcPlayer::SetColor, std::int64_t(framework::clBlack),
              framework::ColorIdents());
        t.String("LastError", &TVlcPlayer::LastError, &TVlcPlayer::SetLastError);
        t.Event("OnMediaPlayerMediaChanged", &TVlcPlayer::OnMediaPlayerMediaChanged);
        t.Event("OnMediaPlayerNothingSpecial", &TVlcPlayer::OnMediaPlayerNothingSpecial);
        t.Event("OnMediaPlayerOpening", &TVlcPlayer::OnMediaPlayerOpening);
        t.Event("OnMediaPlayerBuffering", &TVlcPlayer::OnMediaPlayerBuffering);
        t.Event("OnMediaPlayerPlaying", &TVlcPlayer::OnMediaPlayerPlaying);
        t.Event("OnMediaPlayerPaused", &TVlcPlayer::OnMediaPlayerPaused);
        t.Event("OnMediaPlayerStopped", &TVlcPlayer::OnMediaPlayerStopped);
        t.Event("OnMediaPlayerForward", &TVlcPlayer::OnMediaPlayerForward);
        t.Event("OnMediaPlayerBackward", &TVlcPlayer::OnMediaPlayerBackward);
        t.Event("OnMediaPlayerEndReached", &TVlcPlayer::OnMediaPlayerEndReached);
        t.Event("OnMediaPlayerEncounteredError", &TVlcPlayer::OnMediaPlayerEncounteredError);
        t.Event("OnMediaPlayerTimeChanged", &TVlcPlayer::OnMediaPlayerTimeChanged);
        t.Event("OnMediaPlayerPositionChanged", &TVlcPlayer::OnMediaPlayerPositionChanged);
        t.Event("OnMediaPlayerSeekableChanged", &TVlcPlayer::OnMediaPlayerSeekableChanged);
        t.Event("OnMediaPlayerPausableChanged", &TVlcPlayer::OnMediaPlayerPausableChanged);
        t.Event("OnMediaPlayerTitleChanged", &TVlcPlayer::OnMediaPlayerTitleChanged);
        t.Event("OnMediaPlayerSnapshotTaken", &TVlcPlayer::OnMediaPlayerSnapshotTaken);
        t.Event("OnMediaPlayerLengthChanged", &TVlcPlayer::OnMediaPlayerLengthChanged);
        return t;
    }();
    return table;
}

const framework::PropertyTable& TVlcPlayer::Properties() const { return ClassProperties(); }

// --- the video window ----------------------------------------------------------------------------

void TVlcPlayer::CreateParams(platform::CreateParams& params) {
    framework::TCustomPanel::CreateParams(params);
    params.Native = true;
}

void TVlcPlayer::HandleCreated() {
    framework::TCustomPanel::HandleCreated();
    retrying_ = false;
    sampling_ = false;
    BindVideoWindow();
    if (AudioSettingsPending()) SetAudioRetry(true);
    if (warmPool_ != nullptr)
        platform::WindowSystem::Current().SetTimer(Handle(), WarmTimer, WarmTickMs);
}

// Hands the panel's native window to the media player, once for the panel's whole life. Asking
// for the handle makes the window (and its parents' windows) when it does not exist yet.
void TVlcPlayer::BindVideoWindow() {
    if (videoBound_ || mediaPlayer_ == nullptr || Parent() == nullptr) return;
    videoBound_ = true;
    videoWindow_ = platform::WindowSystem::Current().NativeHandle(Handle());
    VLC(libvlc_media_player_set_xwindow)(mediaPlayer_, static_cast<std::uint32_t>(videoWindow_));
}

void TVlcPlayer::Dispatch(framework::TMessage& message) {
    // libvlc must stop drawing before the window it draws into goes (a form takes its
    // children's windows down before it frees them).
    if (message.Msg == platform::WM_DESTROY && videoBound_) StopForLostWindow();
    if (message.Msg == platform::WM_TIMER && message.WParam == AudioRetryTimer) {
        RetryAudioSettings();
        return;
    }
    if (message.Msg == platform::WM_TIMER && message.WParam == StatsTimer) {
        SampleStats();
        return;
    }
    if (message.Msg == platform::WM_TIMER && message.WParam == WarmTimer) {
        if (warmPool_ != nullptr) {
            auto& ws = platform::WindowSystem::Current();
            warmPool_->Tick(ws.IsMinimized(ws.GetTopLevel(Handle())));
        }
        return;
    }
    framework::TCustomPanel::Dispatch(message);
}

// The window is going because its form is, so no handler may hear of the stop: the events go
// first, for good, as the panel can play no more. libvlc must have stopped drawing before the
// window is gone, so this is the one place besides the destructor that waits for the player
// thread; the window is closing, nothing else waits for it.
void TVlcPlayer::StopForLostWindow() {
    if (videoWindowLost_) return;
    videoWindowLost_ = true;
    StopHearingEvents();
    if (warmPool_ != nullptr) warmPool_->StopDrawing();
    if (playerThread_ == nullptr) return;
    playerThread_->Post([this, player = mediaPlayer_] { VLC(libvlc_media_player_stop)(player); });
    playerThread_->WaitUntilIdle();
}

// --- commands ------------------------------------------------------------------------------------

void TVlcPlayer::Play(const std::string& address) { Play(address, HttpHeaders{}); }

void TVlcPlayer::Play(const std::string& address, const HttpHeaders& headers) {
    FinishOpening();
    if (mediaPlayer_ == nullptr) return;
    // The video may only go into the panel's own window: once that is gone, nothing plays.
    if (videoWindowLost_) return;
    BindVideoWindow();
    const std::string key = WarmKey(address, headers);
    lastPlayWarm_ = SwapInWarm(key);
    if (lastPlayWarm_) return;
    frontKey_ = key;
    frontLive_ = false;
    frontPlayedMs_ = NowMs();
    if (warmPool_ != nullptr) warmPool_->FrontChanged(key);
    runtime_->MediaOpened();
    // Making the media only fills in a description: cheap, and done here so that Media() is
    // the new one as soon as Play returns.
    LibvlcMedia* next =
        IsExistingFile(address)
            ? VLC(libvlc_media_new_path)(instance_, address.c_str())
            : VLC(libvlc_media_new_location)(instance_, LocationOf(address).c_str());
    // Options count only when added before the media is opened: the player thread has not
    // seen it yet.
    if (next != nullptr)
        for (const std::string& option : HeaderOptions(headers))
            VLC(libvlc_media_add_option)(next, option.c_str());
    LibvlcMedia* previous = std::exchange(media_, next);
    // The stop waits for the old input to end; set_media and play must come after it. A close
    // that drops the command still gives back our reference to the media it replaces.
    playerThread_->Post(
        [this, player = mediaPlayer_, previous, next] {
            VLC(libvlc_media_player_stop)(player);
            VLC(libvlc_media_player_set_media)(player, nullptr);
            if (previous != nullptr) VLC(libvlc_media_release)(previous);
            VLC(libvlc_media_player_set_media)(player, next);
            VLC(libvlc_media_player_play)(player);
        },
        [this, previous] {
            if (previous != nullptr) VLC(libvlc_media_release)(previous);
        });
    SetSampling(true);
    // Stopping takes the audio output down: what was asked goes to the next one.
    if (wantedVolume_.load() >= 0 || wantedMute_.load() >= 0) {
        askedSerial_.fetch_add(1);
        OpenAudioRetryWindow();
    }
}

void TVlcPlayer::Stop() {
    FinishOpening();
    if (mediaPlayer_ == nullptr) return;
    playerThread_->Post([this, player = mediaPlayer_] { VLC(libvlc_media_player_stop)(player); });
    // No output can come now; the next Play takes the retry up again.
    SetAudioRetry(false);
    SetSampling(false);
    if (warmPool_ != nullptr) warmPool_->FrontStopped();
}

void TVlcPlayer::PauseOrStop() {
    FinishOpening();
    if (mediaPlayer_ == nullptr) return;
    playerThread_->Post([this, player = mediaPlayer_] {
        if (StateOf(player) == PlayerState::Playing)
            VLC(libvlc_media_player_pause)(player);
        else
            VLC(libvlc_media_player_stop)(player);
    });
    SetAudioRetry(false);
    SetSampling(false);
    if (warmPool_ != nullptr) warmPool_->FrontStopped();
}

void TVlcPlayer::Pause() {
    FinishOpening();
    if (mediaPlayer_ == nullptr) return;
    // The state is read when the pause comes to run: after a Play still queued, the new stream
    // is opening, not playing, and must not be paused.
    playerThread_->Post([this, player = mediaPlayer_] {
        if (StateOf(player) == PlayerState::Playing) VLC(libvlc_media_player_pause)(player);
    });
}

PlayerState TVlcPlayer::GetState() const { return StateOf(mediaPlayer_); }

PlayerState TVlcPlayer::StateOf(LibvlcMediaPlayer* player) const {
    if (player == nullptr) return PlayerState::NothingSpecial;
    int state = static_cast<int>(VLC(libvlc_media_player_get_state)(player));
    if (state < 0 || state > static_cast<int>(PlayerState::Error))
        return PlayerState::NothingSpecial;
    return static_cast<PlayerState>(state);
}

void TVlcPlayer::SetAspectRatio(const std::string& ratio) {
    FinishOpening();
    if (mediaPlayer_ == nullptr) return;
    aspectRatio_ = ratio;
    playerThread_->Post([this, player = mediaPlayer_, ratio] {
        VLC(libvlc_video_set_aspect_ratio)(player, ratio.c_str());
    });
}

void TVlcPlayer::SetMute(bool on) {
    FinishOpening();
    if (mediaPlayer_ == nullptr) return;
    wantedMute_.store(on ? 1 : 0);
    RequestAudioSettings();
}

void TVlcPlayer::SetVolume(int level) {
    FinishOpening();
    if (mediaPlayer_ == nullptr || level < 0 || level > 200) return;
    wantedVolume_.store(level);
    RequestAudioSettings();
}

void TVlcPlayer::WaitForCommands() {
    FinishOpening();
    if (playerThread_ != nullptr) playerThread_->WaitUntilIdle();
}

// --- audio settings ------------------------------------------------------------------------------

void TVlcPlayer::RequestAudioSettings() {
    askedSerial_.fetch_add(1);
    PostAudioSettings(true);
    if (media_ != nullptr && NowMs() < retryUntilMs_) SetAudioRetry(true);
}

// An apply reads the settings when it runs, but answers only for the requests made up to its
// posting: one made later may come after a Play (which drops the output) queued behind it. So
// every request gets an apply of its own; a retry is not queued while another apply waits.
void TVlcPlayer::PostAudioSettings(bool request) {
    if (applyQueued_.exchange(true) && !request) return;
    playerThread_->Post([this, player = mediaPlayer_, serial = askedSerial_.load()] {
        ApplyAudioSettings(player, serial);
    });
}

// Player thread. Hands the asked level and mute state to the audio output and reads them back
// (the reading is not logged: the log lists what the panel asks of libvlc); while there is no
// output (libvlc answers -1) or it does not read back as asked, the request stays pending and
// the window thread's retry asks again.
void TVlcPlayer::ApplyAudioSettings(LibvlcMediaPlayer* player, unsigned serial) {
    applyQueued_.store(false);
    int volume = wantedVolume_.load();
    int mute = wantedMute_.load();
    auto getVolume = reinterpret_cast<GetIntFunction>(Libvlc().libvlc_audio_get_volume);
    auto getMute = reinterpret_cast<GetIntFunction>(Libvlc().libvlc_audio_get_mute);
    bool taken = true;
    if (volume >= 0) {
        int status = VLC(libvlc_audio_set_volume)(player, volume);
        // A library without the reading function cannot confirm; its status is all there is.
        if (status != 0 || (getVolume != nullptr && getVolume(player) != volume)) taken = false;
    }
    if (mute >= 0) {
        if (getMute == nullptr) {
            VLC(libvlc_audio_set_mute)(player, mute);
        } else if (getMute(player) < 0) {
            taken = false;  // no audio output yet: setting it now would be forgotten
        } else {
            VLC(libvlc_audio_set_mute)(player, mute);
            if (getMute(player) != mute) taken = false;
        }
    }
    if (taken && serial > takenSerial_.load()) takenSerial_.store(serial);
}

// Window thread, at every retry tick. Without an open stream no output can come: the next Play
// takes the retry up again. A stream that has no sound (or fails) gets none either: the retry
// ends with its window, and a track added later opens a new one.
void TVlcPlayer::RetryAudioSettings() {
    if (AudioSettingsPending() && media_ != nullptr && NowMs() < retryUntilMs_)
        PostAudioSettings(false);
    else
        SetAudioRetry(false);
}

void TVlcPlayer::OpenAudioRetryWindow() {
    if (!runtime_->HasSound()) return;
    retryUntilMs_ = NowMs() + AudioRetryWindowMs;
    if (AudioSettingsPending()) SetAudioRetry(true);
}

void TVlcPlayer::SetAudioRetry(bool on) {
    if (on == retrying_ || !HandleAllocated()) return;
    auto& ws = platform::WindowSystem::Current();
    if (on)
        ws.SetTimer(Handle(), AudioRetryTimer, AudioRetryMs);
    else
        ws.KillTimer(Handle(), AudioRetryTimer);
    retrying_ = on;
}

// --- events --------------------------------------------------------------------------------------

void TVlcPlayer::AttachEvents() {
    eventManager_ = VLC(libvlc_media_player_event_manager)(mediaPlayer_);
    // Each call on a line of its own: the formatter cannot wrap a call through the macro.
    for (int type = FirstEventType; type <= LastEventType; ++type) {
        const auto event = static_cast<LibvlcEventType>(type);
        VLC(libvlc_event_attach)(eventManager_, event, &TVlcPlayer::PlayerEventCallback, this);
    }
    const auto added = LibvlcEventType::MediaPlayerESAdded;
    VLC(libvlc_event_attach)(eventManager_, added, &TVlcPlayer::TrackAddedCallback, this);
    const auto vout = LibvlcEventType::MediaPlayerVout;
    VLC(libvlc_event_attach)(eventManager_, vout, &TVlcPlayer::PictureShowsCallback, this);
}

void TVlcPlayer::DetachEvents() {
    if (eventManager_ == nullptr) return;
    for (int type = FirstEventType; type <= LastEventType; ++type) {
        const auto event = static_cast<LibvlcEventType>(type);
        VLC(libvlc_event_detach)(eventManager_, event, &TVlcPlayer::PlayerEventCallback, this);
    }
    const auto added = LibvlcEventType::MediaPlayerESAdded;
    VLC(libvlc_event_detach)(eventManager_, added, &TVlcPlayer::TrackAddedCallback, this);
    const auto vout = LibvlcEventType::MediaPlayerVout;
    VLC(libvlc_event_detach)(eventManager_, vout, &TVlcPlayer::PictureShowsCallback, this);
    eventManager_ = nullptr;
}

void TVlcPlayer::ClearEventHandlers() {
    OnMediaPlayerMediaChanged.Clear();
    OnMediaPlayerNothingSpecial.Clear();
    OnMediaPlayerOpening.Clear();
    OnMediaPlayerBuffering.Clear();
    OnMediaPlayerPlaying.Clear();
    OnMediaPlayerPaused.Clear();
    OnMediaPlayerStopped.Clear();
    OnMediaPlayerForward.Clear();
    OnMediaPlayerBackward.Clear();
    OnMediaPlayerEndReached.Clear();
    OnMediaPlayerEncounteredError.Clear();
    OnMediaPlayerTimeChanged.Clear();
    OnMediaPlayerPositionChanged.Clear();
    OnMediaPlayerSeekableChanged.Clear();
    OnMediaPlayerPausableChanged.Clear();
    OnMediaPlayerTitleChanged.Clear();
    OnMediaPlayerSnapshotTaken.Clear();
    OnMediaPlayerLengthChanged.Clear();
    OnLogMessage.Clear();
    OnStatsSampled.Clear();
    OnStreamInfo.Clear();
}

// Once the events are detached no callback runs any more (libvlc 3 detaches under the lock its
// callbacks run under), and from here on no queued event reaches a handler either.
void TVlcPlayer::StopHearingEvents() {
    if (mailbox_ != nullptr) mailbox_->Owner = nullptr;
    UnhookLog();
    DetachEvents();
}

// --- libvlc's log and the media's statistics -----------------------------------------------------
//
// Neither is noted in the call log, which lists what the panel asks of libvlc for the picture
// and sound; both are read to tell the user what the stream does.

// The log belongs to the instance every panel shares: the last panel to hook it hears it. Once
// unhooked no callback runs any more (libvlc swaps the callback under the lock it calls under),
// so the mailbox the callback holds lives as long as it can be called.
void TVlcPlayer::HookLog() {
    const auto set = LibvlcLater().libvlc_log_set;
    if (set == nullptr || instance_ == nullptr || logHooked_) return;
    set(instance_, &TVlcPlayer::LogCallback, mailbox_.get());
    logHooked_ = true;
}

void TVlcPlayer::UnhookLog() {
    if (!logHooked_) return;
    logHooked_ = false;
    if (const auto unset = LibvlcLater().libvlc_log_unset) unset(instance_);
}

namespace {

// Only the objects that open and read the input tell why a stream failed: the access and the
// stream filters, the demuxer, and the input that runs them. An audio output that cannot reach
// its sound server logs "Connection refused" too, and the end of a file was then told as a
// station that cannot be reached.
bool FromTheInput(const LibvlcLogContext* context) {
    const auto getObject = LibvlcLater().libvlc_log_get_object;
    // A libvlc that cannot tell where a message comes from is heard whole, as it always was.
    if (getObject == nullptr) return true;
    const char* kind = nullptr;
    const char* header = nullptr;
    std::uintptr_t id = 0;
    if (context != nullptr) getObject(context, &kind, &header, &id);
    if (kind == nullptr) return false;
    static constexpr std::string_view inputKinds[] = {"input", "stream", "access", "demux"};
    return std::find(std::begin(inputKinds), std::end(inputKinds), std::string_view(kind)) !=
           std::end(inputKinds);
}

}  // namespace

void TVlcPlayer::LogCallback(void* data, int level, const LibvlcLogContext* context,
                             const char* format, std::va_list arguments) {
    if (data == nullptr || format == nullptr || level < LibvlcLogWarning) return;
    if (!FromTheInput(context)) return;
    // A warm player's stream is not the station's: a neighbour that cannot be reached says
    // nothing of why the station fails.
    auto* mailbox = static_cast<Mailbox*>(data);
    const LibvlcMediaPlayer* speaker = mailbox->Speakers.OfThisThread();
    if (speaker != nullptr && speaker != mailbox->Front.load()) return;
    char text[512];
    std::va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(text, sizeof text, format, copy);
    va_end(copy);
    if (length < 0) return;
    PlayerEvent event;
    event.Type = LibvlcEventType::PanelLogMessage;
    event.Value = level;
    event.Text = text;
    mailbox->Post(std::move(event));
}

void TVlcPlayer::SetSampling(bool on) {
    if (on == sampling_ || !HandleAllocated()) return;
    auto& ws = platform::WindowSystem::Current();
    if (on)
        ws.SetTimer(Handle(), StatsTimer, StatsPeriodMs);
    else
        ws.KillTimer(Handle(), StatsTimer);
    sampling_ = on;
}

// Window thread, each second while a stream is open: the reading itself waits for nothing but
// libvlc's statistics lock, and runs on the player thread all the same, in turn with the
// commands, so that the media it reads is still the panel's.
void TVlcPlayer::SampleStats() {
    const auto getStats = Libvlc().libvlc_media_get_stats;
    if (getStats == nullptr || media_ == nullptr || playerThread_ == nullptr) return;
    if (sampleQueued_->exchange(true)) return;
    playerThread_->Post([getStats, media = media_, mailbox = mailbox_, queued = sampleQueued_] {
        queued->store(false);
        LibvlcMediaStats stats{};
        if (getStats(media, &stats) == 0) return;
        PlayerEvent event;
        event.Type = LibvlcEventType::PanelStatsSampled;
        event.Stats.Displayed = stats.DisplayedPictures;
        event.Stats.DecodedVideo = stats.DecodedVideo;
        event.Stats.LostPictures = stats.LostPictures;
        event.Stats.DemuxBytes = stats.DemuxReadBytes;
        event.Stats.PlayedAudio = stats.PlayedAudioBuffers;
        event.Stats.InputBitrate = stats.InputBitrate;
        mailbox->Post(std::move(event));
    });
}

// --- what the stream is -------------------------------------------------------------------------

// Window thread, while the stream's information is shown. Like the statistics, read on the
// player thread behind the commands, so the media asked about is still the panel's; not noted
// in the call log either.
void TVlcPlayer::QueryStreamInfo() {
    if (media_ == nullptr || playerThread_ == nullptr) return;
    if (infoQueued_->exchange(true)) return;
    playerThread_->Post([media = media_, player = mediaPlayer_, mailbox = mailbox_,
                         queued = infoQueued_, kept = keptFrameRate_] {
        queued->store(false);
        PlayerEvent event;
        event.Type = LibvlcEventType::PanelStreamInfo;
        event.Info = ReadStreamInfo(media, player);
        // The decoder's description of the track told no rate: the container's, kept.
        if (!(event.Info.FrameRate > 0.0) && kept->Media == media)
            event.Info.FrameRate = kept->Rate;
        mailbox->Post(std::move(event));
    });
}

// libvlc's thread, as a video track is added. The container's description of the track (its
// frame rate among the rest) holds only until the decoder's replaces it, some milliseconds
// later, and many decoders (the test card's too) tell no rate: the player thread reads it at
// once and keeps it for the stream's information. The track shows in the media's list a moment
// after this event, so the reading waits a little for it (once a stream, at its start).
void TVlcPlayer::KeepFrameRate(LibvlcMediaPlayer* player) {
    const auto getMedia = reinterpret_cast<LibvlcMedia* (*)(LibvlcMediaPlayer*)>(
        Libvlc().libvlc_media_player_get_media);
    const auto release = reinterpret_cast<void (*)(LibvlcMedia*)>(Libvlc().libvlc_media_release);
    // The front's thread as the window thread last handed it (a swap changes it): every player
    // thread lives until the listeners are detached, so this one is there to take the post.
    PlayerThread* thread = frontThread_.load();
    if (getMedia == nullptr || release == nullptr || thread == nullptr) return;
    thread->Post([player, getMedia, release, kept = keptFrameRate_] {
        LibvlcMedia* media = getMedia(player);
        if (media == nullptr) return;
        constexpr int Looks = 25;
        for (int look = 0; look < Looks; ++look) {
            const std::optional<double> rate = VideoTrackFrameRate(media);
            if (rate && *rate > 0.0) *kept = {media, *rate};
            if (rate) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        release(media);
    });
}

void TVlcPlayer::PlayerEventCallback(const LibvlcEvent* event, void* userData) {
    if (userData == nullptr || event == nullptr) return;
    const int type = static_cast<int>(event->Type);
    if (type < FirstEventType || type > LastEventType) return;
    auto* panel = static_cast<TVlcPlayer*>(userData);
    panel->HeardFrom(event);
    if (panel->IsFront(event)) panel->Enqueue(*event);
}

void TVlcPlayer::TrackAddedCallback(const LibvlcEvent* event, void* userData) {
    if (userData == nullptr || event == nullptr) return;
    if (event->Type != LibvlcEventType::MediaPlayerESAdded) return;
    static_cast<TVlcPlayer*>(userData)->HeardFrom(event);
    // A warm player's tracks are the pool's business, not the stream's information.
    if (!static_cast<TVlcPlayer*>(userData)->IsFront(event)) return;
    if (event->U.EsChanged.TrackType == LibvlcTrackType::Video && event->Object != nullptr) {
        static_cast<TVlcPlayer*>(userData)->KeepFrameRate(
            static_cast<LibvlcMediaPlayer*>(event->Object));
        return;
    }
    if (event->U.EsChanged.TrackType != LibvlcTrackType::Audio) return;
    auto* panel = static_cast<TVlcPlayer*>(userData);
    if (panel->IsFront(event)) panel->Enqueue(*event);
}

void TVlcPlayer::PictureShowsCallback(const LibvlcEvent* event, void* userData) {
    if (userData == nullptr || event == nullptr) return;
    if (event->Type != LibvlcEventType::MediaPlayerVout) return;
    auto* panel = static_cast<TVlcPlayer*>(userData);
    if (event->Object != nullptr && panel->mailbox_ != nullptr)
        panel->mailbox_->PostOutputChanged(static_cast<LibvlcMediaPlayer*>(event->Object));
    if (panel->IsFront(event)) panel->Enqueue(*event);
}

// The log lines of the front player are the panel's from now on.
void TVlcPlayer::HearFrontLog() { mailbox_->Front.store(mediaPlayer_); }

// libvlc's thread: the thread this event comes from speaks for its player (LogSpeakers).
void TVlcPlayer::HeardFrom(const LibvlcEvent* event) {
    if (event->Object != nullptr && mailbox_ != nullptr)
        mailbox_->Speakers.Heard(static_cast<const LibvlcMediaPlayer*>(event->Object));
}

// Every player of the panel reports to it, the warm ones too; only the front player's events
// are the window's. An event that names no player (a test's) is the front's.
bool TVlcPlayer::IsFront(const LibvlcEvent* event) const {
    const LibvlcMediaPlayer* front = frontPlayer_.load();
    return event->Object == nullptr || front == nullptr || event->Object == front;
}

// libvlc's thread: the event is copied into the queue; the first of a batch wakes the window
// thread, which takes the whole batch.
void TVlcPlayer::Enqueue(const LibvlcEvent& event) {
    std::optional<PlayerEvent> read = ReadPlayerEvent(event);
    if (!read || mailbox_ == nullptr) return;
    mailbox_->Post(std::move(*read));
}

// Window thread. A handler that throws is reported like any handler's error, and the events
// after it still arrive; a handler that frees the panel ends the batch.
void TVlcPlayer::DeliverBatch(const std::shared_ptr<Mailbox>& mailbox) {
    std::vector<PlayerEvent> batch = mailbox->Queue.TakeBatch();
    for (const PlayerEvent& event : batch) {
        TVlcPlayer* player = mailbox->Owner;
        if (player == nullptr) return;
        try {
            player->Fire(event);
        } catch (const std::exception& e) {
            framework::ControlHooks::HandleException(e);
        }
    }
}

void TVlcPlayer::Fire(const PlayerEvent& event) {
    TObject* sender = this;
    // An unassigned handler does nothing when called, so each case calls straight through.
    switch (event.Type) {
        case LibvlcEventType::MediaPlayerMediaChanged: OnMediaPlayerMediaChanged(sender); break;
        case LibvlcEventType::MediaPlayerNothingSpecial: OnMediaPlayerNothingSpecial(sender); break;
        case LibvlcEventType::MediaPlayerOpening: OnMediaPlayerOpening(sender); break;
        case LibvlcEventType::MediaPlayerBuffering:
            buffered_ = event.Position;
            if (buffered_ >= 100.0f) frontLive_ = true;
            OnMediaPlayerBuffering(sender);
            break;
        case LibvlcEventType::MediaPlayerPlaying: OnMediaPlayerPlaying(sender); break;
        case LibvlcEventType::MediaPlayerPaused: OnMediaPlayerPaused(sender); break;
        case LibvlcEventType::MediaPlayerStopped: OnMediaPlayerStopped(sender); break;
        case LibvlcEventType::MediaPlayerForward: OnMediaPlayerForward(sender); break;
        case LibvlcEventType::MediaPlayerBackward: OnMediaPlayerBackward(sender); break;
        case LibvlcEventType::MediaPlayerEndReached: OnMediaPlayerEndReached(sender); break;
        case LibvlcEventType::MediaPlayerEncounteredError:
            OnMediaPlayerEncounteredError(sender);
            break;
        case LibvlcEventType::MediaPlayerTimeChanged:
            if (NowMs() - frontPlayedMs_ >= PictureReportGraceMs) FrontShows();
            OnMediaPlayerTimeChanged(sender, event.Value);
            break;
        case LibvlcEventType::MediaPlayerVout: FrontShows(); break;
        case LibvlcEventType::MediaPlayerPositionChanged:
            OnMediaPlayerPositionChanged(sender, event.Position);
            break;
        case LibvlcEventType::MediaPlayerSeekableChanged:
            OnMediaPlayerSeekableChanged(sender, event.Value != 0);
            break;
        case LibvlcEventType::MediaPlayerPausableChanged:
            OnMediaPlayerPausableChanged(sender, event.Value != 0);
            break;
        case LibvlcEventType::MediaPlayerTitleChanged:
            OnMediaPlayerTitleChanged(sender, static_cast<std::int32_t>(event.Value));
            break;
        case LibvlcEventType::MediaPlayerSnapshotTaken:
            OnMediaPlayerSnapshotTaken(sender, event.FileName);
            break;
        case LibvlcEventType::MediaPlayerLengthChanged:
            OnMediaPlayerLengthChanged(sender, event.Value);
            break;
        case LibvlcEventType::PanelLogMessage: OnLogMessage(sender, event.Text); break;
        case LibvlcEventType::PanelStatsSampled: OnStatsSampled(sender, event.Stats); break;
        case LibvlcEventType::PanelStreamInfo: OnStreamInfo(sender, event.Info); break;
        case LibvlcEventType::MediaPlayerESAdded:
            // The new track gets an output of its own, which must hear the settings too.
            if (wantedVolume_.load() >= 0 || wantedMute_.load() >= 0) RequestAudioSettings();
            OpenAudioRetryWindow();
            break;
        default: break;
    }
}

void RegisterPlayerClasses(framework::ClassRegistry& registry) {
    registry.Register<TVlcPlayer>("TVlcPlayer");
}

#undef VLC

}  // namespace playback
