#include "playback/VlcPlayerPanel.h"

#include <cctype>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "framework/ClassRegistry.h"
#include "framework/ColorIdents.h"
#include "framework/Graphics.h"
#include "framework/PropertyTable.h"
#include "platform/WindowSystem.h"
#include "playback/AudioOutput.h"
#include "playback/PlaybackServices.h"
#include "playback/VideoOutput.h"
#include "playback/VlcLibrary.h"

namespace playback {

using framework::TObject;

namespace {

// The one libvlc instance of the process, shared by every player. Each player that got a
// reference on it counts here; the last one to give its reference back forgets the instance,
// so that a player made after that (only tests do) opens a fresh one instead of retaining a
// freed one.
LibvlcInstance* sharedInstance = nullptr;
int instanceHolders = 0;

// Notes a libvlc call for whoever listens; returns the slot so the call reads in one line.
template <typename Function>
Function* Note(Function* slot, const char* name) {
    if (std::vector<std::string>* log = CurrentPlaybackServices().CallLog) log->emplace_back(name);
    return slot;
}
#define VLC(name) Note(Libvlc().name, #name)

// The window-thread retry that hands the asked audio settings to a new audio output, and the
// wake-up libvlc's thread posts when it asked for a setting.
constexpr std::uintptr_t AudioRetryTimer = 1;
constexpr unsigned AudioRetryMs = 40;
constexpr platform::UINT WM_APPLYAUDIO = platform::WM_APP + 0x56;

using GetIntFunction = int (*)(LibvlcMediaPlayer*);

constexpr int FirstEventType = static_cast<int>(LibvlcEventType::MediaPlayerMediaChanged);
constexpr int LastEventType = static_cast<int>(LibvlcEventType::MediaPlayerLengthChanged);

// Waited after detaching, so that a handler libvlc was still running has surely returned
// before the handlers are cleared.
constexpr auto DetachGrace = std::chrono::milliseconds(100);

std::uint64_t NowMs() { return platform::WindowSystem::Current().GetClock().NowMs(); }

bool IsExistingFile(const std::string& address) {
    std::error_code error;
    return std::filesystem::is_regular_file(address, error);
}

// The text handed to libvlc_media_new_location. A stream address ("scheme://...") goes as it
// is. A local name (a directory, a file that is not there) becomes a file address: libvlc 3
// reads a bare name as an address with no access scheme, offers it to every access module
// (one of them starts listening on the network for it) and crashes when that input is
// stopped, while a "file://" address simply fails, or lists the directory, and ends.
std::string LocationOf(const std::string& address) {
    if (address.find("://") != std::string::npos) return address;
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(address, error);
    std::string name = error ? address : absolute.lexically_normal().string();
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string location = "file://";
    for (unsigned char c : name) {
        bool plain =
            std::isalnum(c) != 0 || c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            location += static_cast<char>(c);
        } else {
            location += '%';
            location += hex[c >> 4];
            location += hex[c & 0xF];
        }
    }
    return location;
}

}  // namespace

TVlcPlayer::TVlcPlayer(framework::TComponent* owner) : framework::TCustomPanel(owner) {
    SetColor(framework::clBlack);
    SetBounds(Left(), Top(), 320, 240);
    SetParentBackground(false);
    SetCaption("");
    SetBevelOuter(framework::TBevelCut::bvNone);

    mediaPlayer_ = nullptr;
    media_ = nullptr;
    eventManager_ = nullptr;

    if (sharedInstance == nullptr) {
        LoadLibvlc();
        if (!LibvlcLoadError().empty()) {
            SetCaption("libvlc_dynamic_dll_error");
            return;
        }
        OpenSharedInstance();
        if (!lastError_.empty()) {
            SetCaption(lastError_);
            return;
        }
    } else {
        VLC(libvlc_retain)(sharedInstance);
        holdsInstance_ = true;
        ++instanceHolders;
    }
    // libvlc_new gave neither an instance nor a reason: the panel stays unusable, caption empty.
    if (sharedInstance == nullptr) return;
    SetCaption(VLC(libvlc_get_version)());

    mediaPlayer_ = VLC(libvlc_media_player_new)(sharedInstance);
    if (mediaPlayer_ == nullptr) return;
    // The panel has no parent yet while a form description is read, and a native child window
    // needs one: the binding is made as soon as the window can exist (see BindVideoWindow).
    if (Parent() != nullptr) BindVideoWindow();

    media_ = nullptr;
    eventManager_ = nullptr;
    AttachEvents();
}

void TVlcPlayer::OpenSharedInstance() {
    // Options only: libvlc 3 takes any other word as a playlist item, and would probe the
    // Program directory as a disc, list it and scan it for album art before returning.
    std::vector<std::string> options = {"-I", "dummy"};
    for (std::string& option : VideoOutputArguments(VideoOutputForThisMachine()))
        options.push_back(std::move(option));
    for (std::string& option : AudioOutputArguments(SoundReachable()))
        options.push_back(std::move(option));
    std::vector<const char*> arguments;
    for (const std::string& option : options) arguments.push_back(option.c_str());
    sharedInstance = VLC(libvlc_new)(static_cast<int>(arguments.size()), arguments.data());
    if (sharedInstance != nullptr) {
        holdsInstance_ = true;
        ++instanceHolders;
    }
    const char* error = VLC(libvlc_errmsg)();
    lastError_ = error != nullptr ? error : "";
}

TVlcPlayer::~TVlcPlayer() {
    DetachEvents();
    std::this_thread::sleep_for(DetachGrace);
    ClearEventHandlers();
    if (mediaPlayer_ != nullptr) {
        VLC(libvlc_media_player_stop)(mediaPlayer_);
        VLC(libvlc_media_player_set_media)(mediaPlayer_, nullptr);
        VLC(libvlc_media_player_release)(mediaPlayer_);
        mediaPlayer_ = nullptr;
    }
    if (media_ != nullptr) {
        VLC(libvlc_media_release)(media_);
        media_ = nullptr;
    }
    if (Libvlc().libvlc_release != nullptr && holdsInstance_) {
        VLC(libvlc_release)(sharedInstance);
        holdsInstance_ = false;
        if (--instanceHolders == 0) sharedInstance = nullptr;
    }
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
    wakeWindow_.store(static_cast<std::uint32_t>(Handle()));
    retrying_ = false;
    BindVideoWindow();
    if (audioPending_.load()) SetAudioRetry(true);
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
    if (message.Msg == platform::WM_DESTROY) {
        wakeWindow_.store(0);
        if (videoBound_) StopForLostWindow();
    }
    if (message.Msg == WM_APPLYAUDIO ||
        (message.Msg == platform::WM_TIMER && message.WParam == AudioRetryTimer)) {
        applyPosted_.store(false);
        if (audioTrackAdded_.exchange(false)) {
            // The new track gets an output of its own, which must hear the settings too.
            if (wantedVolume_.load() >= 0 || wantedMute_.load() >= 0) audioPending_.store(true);
            OpenAudioRetryWindow();
        }
        if (audioPending_.load()) ApplyAudioSettings();
        return;
    }
    framework::TCustomPanel::Dispatch(message);
}

// Stopping reports "stopped" at once, on this very thread; the window is going because its form
// is, so no handler may hear of it: the events go first, for good, as the panel can play no more.
void TVlcPlayer::StopForLostWindow() {
    if (videoWindowLost_) return;
    videoWindowLost_ = true;
    DetachEvents();
    if (mediaPlayer_ != nullptr) VLC(libvlc_media_player_stop)(mediaPlayer_);
}

// --- commands ------------------------------------------------------------------------------------

void TVlcPlayer::Play(const std::string& address) {
    if (mediaPlayer_ == nullptr) return;
    // The video may only go into the panel's own window: once that is gone, nothing plays.
    if (videoWindowLost_) return;
    BindVideoWindow();
    VLC(libvlc_media_player_stop)(mediaPlayer_);
    VLC(libvlc_media_player_set_media)(mediaPlayer_, nullptr);
    if (media_ != nullptr) {
        VLC(libvlc_media_release)(media_);
        media_ = nullptr;
    }
    if (IsExistingFile(address)) {
        media_ = VLC(libvlc_media_new_path)(sharedInstance, address.c_str());
    } else {
        media_ = VLC(libvlc_media_new_location)(sharedInstance, LocationOf(address).c_str());
    }
    VLC(libvlc_media_player_set_media)(mediaPlayer_, media_);
    // Should libvlc report from inside this call, the report must not call libvlc back.
    insidePlay_ = true;
    VLC(libvlc_media_player_play)(mediaPlayer_);
    insidePlay_ = false;
    // Stopping took the audio output down: what was asked goes to the next one.
    if (wantedVolume_.load() >= 0 || wantedMute_.load() >= 0) {
        audioPending_.store(true);
        OpenAudioRetryWindow();
    }
}

void TVlcPlayer::Stop() {
    if (mediaPlayer_ == nullptr) return;
    VLC(libvlc_media_player_stop)(mediaPlayer_);
    // No output can come now; the next Play takes the retry up again.
    SetAudioRetry(false);
}

void TVlcPlayer::Pause() {
    if (mediaPlayer_ == nullptr) return;
    if (GetState() == PlayerState::Playing) VLC(libvlc_media_player_pause)(mediaPlayer_);
}

PlayerState TVlcPlayer::GetState() const {
    if (mediaPlayer_ == nullptr) return PlayerState::NothingSpecial;
    int state = static_cast<int>(VLC(libvlc_media_player_get_state)(mediaPlayer_));
    if (state < 0 || state > static_cast<int>(PlayerState::Error))
        return PlayerState::NothingSpecial;
    return static_cast<PlayerState>(state);
}

void TVlcPlayer::SetAspectRatio(const std::string& ratio) {
    if (mediaPlayer_ != nullptr) VLC(libvlc_video_set_aspect_ratio)(mediaPlayer_, ratio.c_str());
}

void TVlcPlayer::SetMute(bool on) {
    if (mediaPlayer_ == nullptr) return;
    wantedMute_.store(on ? 1 : 0);
    RequestAudioSettings();
}

void TVlcPlayer::SetVolume(int level) {
    if (mediaPlayer_ == nullptr || level < 0 || level > 200) return;
    wantedVolume_.store(level);
    RequestAudioSettings();
}

// On the window thread the setting goes to libvlc at once; libvlc's own thread may not call
// libvlc back (the call can wait for the very thread it runs on), so from there the window
// thread is woken to do it.
void TVlcPlayer::RequestAudioSettings() {
    audioPending_.store(true);
    if (std::this_thread::get_id() == windowThread_ && !insidePlay_) {
        ApplyAudioSettings();
        return;
    }
    std::uint32_t window = wakeWindow_.load();
    if (window != 0 && !applyPosted_.exchange(true))
        platform::WindowSystem::Current().PostMessage(platform::WindowHandle(window),
                                                      WM_APPLYAUDIO);
}

// Window thread. Hands the asked level and mute state to the audio output and reads them
// back (the reading is not logged: the log lists what the panel asks of libvlc); while there is no output (libvlc answers -1) or it does not read back as asked, the
// retry timer keeps trying.
void TVlcPlayer::ApplyAudioSettings() {
    if (mediaPlayer_ == nullptr) return;
    audioPending_.store(false);
    auto getVolume = reinterpret_cast<GetIntFunction>(Libvlc().libvlc_audio_get_volume);
    auto getMute = reinterpret_cast<GetIntFunction>(Libvlc().libvlc_audio_get_mute);
    bool taken = true;
    int volume = wantedVolume_.load();
    if (volume >= 0) {
        int status = VLC(libvlc_audio_set_volume)(mediaPlayer_, volume);
        // A library without the reading function cannot confirm; its status is all there is.
        if (status != 0 || (getVolume != nullptr && getVolume(mediaPlayer_) != volume))
            taken = false;
    }
    int mute = wantedMute_.load();
    if (mute >= 0) {
        if (getMute == nullptr) {
            VLC(libvlc_audio_set_mute)(mediaPlayer_, mute);
        } else if (getMute(mediaPlayer_) < 0) {
            taken = false;  // no audio output yet: setting it now would be forgotten
        } else {
            VLC(libvlc_audio_set_mute)(mediaPlayer_, mute);
            if (getMute(mediaPlayer_) != mute) taken = false;
        }
    }
    // A request from libvlc's thread while this ran keeps its mark and is handled next.
    if (!taken) audioPending_.store(true);
    // Without an open stream no output can come: the next Play takes the retry up again. A
    // stream that has no sound (or fails) gets none either: the retry ends with its window, and
    // a track added later opens a new one.
    SetAudioRetry(audioPending_.load() && media_ != nullptr && NowMs() < retryUntilMs_);
}

void TVlcPlayer::OpenAudioRetryWindow() {
    retryUntilMs_ = NowMs() + AudioRetryWindowMs;
    if (audioPending_.load()) SetAudioRetry(true);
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
}

void TVlcPlayer::DetachEvents() {
    if (eventManager_ == nullptr) return;
    for (int type = FirstEventType; type <= LastEventType; ++type) {
        const auto event = static_cast<LibvlcEventType>(type);
        VLC(libvlc_event_detach)(eventManager_, event, &TVlcPlayer::PlayerEventCallback, this);
    }
    const auto added = LibvlcEventType::MediaPlayerESAdded;
    VLC(libvlc_event_detach)(eventManager_, added, &TVlcPlayer::TrackAddedCallback, this);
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
}

void TVlcPlayer::PlayerEventCallback(const LibvlcEvent* event, void* userData) {
    if (userData == nullptr || event == nullptr) return;
    auto* player = static_cast<TVlcPlayer*>(userData);
    TObject* sender = player;
    // An unassigned handler does nothing when called, so each case calls straight through.
    switch (event->Type) {
        case LibvlcEventType::MediaPlayerMediaChanged:
            player->OnMediaPlayerMediaChanged(sender);
            break;
        case LibvlcEventType::MediaPlayerNothingSpecial:
            player->OnMediaPlayerNothingSpecial(sender);
            break;
        case LibvlcEventType::MediaPlayerOpening: player->OnMediaPlayerOpening(sender); break;
        case LibvlcEventType::MediaPlayerBuffering: player->OnMediaPlayerBuffering(sender); break;
        case LibvlcEventType::MediaPlayerPlaying: player->OnMediaPlayerPlaying(sender); break;
        case LibvlcEventType::MediaPlayerPaused: player->OnMediaPlayerPaused(sender); break;
        case LibvlcEventType::MediaPlayerStopped: player->OnMediaPlayerStopped(sender); break;
        case LibvlcEventType::MediaPlayerForward: player->OnMediaPlayerForward(sender); break;
        case LibvlcEventType::MediaPlayerBackward: player->OnMediaPlayerBackward(sender); break;
        case LibvlcEventType::MediaPlayerEndReached: player->OnMediaPlayerEndReached(sender); break;
        case LibvlcEventType::MediaPlayerEncounteredError:
            player->OnMediaPlayerEncounteredError(sender);
            break;
        case LibvlcEventType::MediaPlayerTimeChanged:
            player->OnMediaPlayerTimeChanged(sender, event->U.TimeChanged.NewTime);
            break;
        case LibvlcEventType::MediaPlayerPositionChanged:
            player->OnMediaPlayerPositionChanged(
                sender, static_cast<float>(event->U.PositionChanged.NewPosition * 100.0));
            break;
        case LibvlcEventType::MediaPlayerSeekableChanged:
            player->OnMediaPlayerSeekableChanged(sender, event->U.SeekableChanged.NewSeekable != 0);
            break;
        case LibvlcEventType::MediaPlayerPausableChanged:
            player->OnMediaPlayerPausableChanged(sender, event->U.PausableChanged.NewPausable != 0);
            break;
        case LibvlcEventType::MediaPlayerTitleChanged:
            player->OnMediaPlayerTitleChanged(sender, event->U.TitleChanged.NewTitle);
            break;
        case LibvlcEventType::MediaPlayerSnapshotTaken: {
            // The handler gets its own copy: libvlc frees the text when the callback returns.
            const char* name = event->U.SnapshotTaken.FileName;
            if (player->OnMediaPlayerSnapshotTaken)
                player->OnMediaPlayerSnapshotTaken(sender, name != nullptr ? name : "");
            break;
        }
        case LibvlcEventType::MediaPlayerLengthChanged:
            player->OnMediaPlayerLengthChanged(sender, event->U.LengthChanged.NewLength);
            break;
        default: break;  // not one of the eighteen
    }
}

void TVlcPlayer::TrackAddedCallback(const LibvlcEvent* event, void* userData) {
    if (userData == nullptr || event == nullptr) return;
    if (event->Type != LibvlcEventType::MediaPlayerESAdded) return;
    if (event->U.EsChanged.TrackType != LibvlcTrackType::Audio) return;
    auto* player = static_cast<TVlcPlayer*>(userData);
    // libvlc may not be called back from here: the window thread opens the retry window.
    player->audioTrackAdded_.store(true);
    std::uint32_t window = player->wakeWindow_.load();
    if (window != 0 && !player->applyPosted_.exchange(true))
        platform::WindowSystem::Current().PostMessage(platform::WindowHandle(window),
                                                      WM_APPLYAUDIO);
}

void RegisterPlayerClasses(framework::ClassRegistry& registry) {
    registry.Register<TVlcPlayer>("TVlcPlayer");
}

#undef VLC

}  // namespace playback
