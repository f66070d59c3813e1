#include "playback/WarmPool.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "framework/Controls.h"
#include "platform/WindowSystem.h"
#include "playback/LibvlcRuntime.h"
#include "playback/VideoScreen.h"
#include "playback/VlcLibrary.h"

namespace playback {

// Every libvlc call goes through the runtime, which notes it for whoever listens.
#define VLC(name) runtime_.Note(Libvlc().name, #name)

// What a warm player's own events tell the pool: its stream failed, or runs. Read on libvlc's
// threads, acted on on the window thread. The panel's front player carries one too (it came
// from the pool, or goes there): while it is the front, its events are the panel's business
// only.
struct WarmSignals {
    platform::WindowSystem* WindowSystem = nullptr;
    LibvlcMediaPlayer* Player = nullptr;
    // The pool's, called on the window thread only while the pool lives.
    platform::LifeWatch PoolLife;
    std::function<void(LibvlcMediaPlayer*)> Failed;
    std::function<void(LibvlcMediaPlayer*)> Filled;
    std::atomic<bool> Front{false};
    // One report per warm stream: set at its failure, cleared when it is warmed anew.
    std::atomic<bool> Reported{false};
    // One report of its buffer filled per warm stream, as above.
    std::atomic<bool> FilledReported{false};

    static void Callback(const LibvlcEvent* event, void* data) {
        auto* self = static_cast<WarmSignals*>(data);
        if (event == nullptr || self == nullptr) return;
        self->ReportOnce(self->Reported, self->Failed);
    }

    static void BufferingCallback(const LibvlcEvent* event, void* data) {
        auto* self = static_cast<WarmSignals*>(data);
        if (event == nullptr || self == nullptr) return;
        if (event->Type != LibvlcEventType::MediaPlayerBuffering ||
            event->U.Buffering.NewCache < 100.0f)
            return;
        self->ReportOnce(self->FilledReported, self->Filled);
    }

    // Tells the pool once per warm stream, and nothing while the player is the front. The
    // listener is detached before the signals go, so `this` lives through the call; the call
    // posted holds only what it needs.
    void ReportOnce(std::atomic<bool>& reported,
                    const std::function<void(LibvlcMediaPlayer*)>& report) {
        if (Front.load() || reported.exchange(true)) return;
        WindowSystem->PostTo(PoolLife, [report, player = Player] { report(player); });
    }
};

namespace {

constexpr LibvlcEventType FailureEvents[] = {LibvlcEventType::MediaPlayerEncounteredError,
                                             LibvlcEventType::MediaPlayerEndReached};

std::int64_t ProcessCpuUs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

std::int64_t SteadyUs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

}  // namespace

std::string WarmKey(const std::string& address, const HttpHeaders& headers) {
    // A newline cannot be part of an address libvlc opens, nor of a header we send.
    return address + '\n' + headers.UserAgent + '\n' + headers.Referrer;
}

// A hidden window keeps nothing of what is drawn into it, yet libvlc still converts every
// picture of a warm stream to the window's format and size. With the X11 output (the one of a
// machine without a graphics processor) that conversion, scaled to the video area, costs more
// than decoding the picture. At the picture's own size (a zoom of 1) the conversion takes a
// far cheaper way, and going back to a picture fitted to the window shows at the next picture
// as fast as before (a smaller zoom, or a crop, costs a picture more). A warm player still
// decodes every picture and stays at the live edge.
//
// Only once its stream runs, though. A stream that starts shows its first picture as soon as it
// is decoded and holds it until libvlc's buffer has filled (a second or so of a live stream):
// the next picture, which would bring a new drawing, comes only then. Measured on live H.264
// joined mid-GOP, a station swapped in in that time showed nothing of itself for up to a second;
// drawn fitted from its start, it shows its first picture at once. So a warm player draws
// fitted until its buffer fills.
namespace {
// Most of a warm player's memory is its decoded pictures: those waiting for their time to show
// (the stream's buffer ahead of the picture) and those its decoder holds, of which libvlc keeps
// more the more threads decode (one more than the machine has cores, each with pictures of its
// own). One thread keeps that small on every machine (measured on 960x540 H.264 with two
// cores: 28-39 MB a warm station with one thread, 44-56 with two, 40-57 with three). The one
// thread stays the station's decoder once it is swapped in: enough for the H.264 of television
// on one core of a desktop processor, not for a stream that needs more than a core to decode.
constexpr const char* WarmDecoderThreads = ":avcodec-threads=1";
}  // namespace

void DrawHidden(LibvlcRuntime& runtime, LibvlcMediaPlayer* player) {
    runtime.Note(Libvlc().libvlc_video_set_scale, "libvlc_video_set_scale")(player, 1.0f);
}

// libvlc's own default: the picture fitted to the window.
void DrawShown(LibvlcRuntime& runtime, LibvlcMediaPlayer* player) {
    runtime.Note(Libvlc().libvlc_video_set_scale, "libvlc_video_set_scale")(player, 0.0f);
}

WarmPool::WarmPool(int capacity, LibvlcRuntime& runtime, LibvlcInstance* instance,
                   framework::TWinControl& area, PanelListeners listeners)
    : capacity_(std::clamp(capacity, 0, 3)),
      runtime_(runtime),
      instance_(instance),
      area_(area),
      listeners_(listeners),
      windowSystem_(platform::WindowSystem::Current()) {}

WarmPool::~WarmPool() {
    life_.End();
    for (PlayerSeat& seat : seats_) Retire(std::move(seat));
    seats_.clear();
    // Each thread runs its teardown as its last command and ends.
    retired_.clear();
}

// --- what warms ----------------------------------------------------------------------------------

void WarmPool::Want(std::vector<WarmStation> stations) {
    // A station that failed warm is offered again once it is no longer a neighbour.
    std::erase_if(failed_, [&stations](const std::string& key) {
        return std::none_of(stations.begin(), stations.end(), [&key](const WarmStation& s) {
            return WarmKey(s.Address, s.Headers) == key;
        });
    });
    wanted_ = std::move(stations);
    stopped_ = false;
    Reconcile();
}

void WarmPool::FrontChanged(const std::string& frontKey) {
    frontKey_ = frontKey;
    frontShows_ = false;
    stopped_ = false;
    // It plays now: a failure of it warm says nothing of it cold.
    std::erase(failed_, frontKey);
}

void WarmPool::FrontShows() {
    if (frontShows_) return;
    frontShows_ = true;
    Reconcile();
}

void WarmPool::FrontStopped() {
    stopped_ = true;
    frontShows_ = false;
    Reconcile();
}

bool WarmPool::MayWarm() const { return frontShows_ && !stopped_ && !minimised_ && !busy_; }

std::vector<std::string> WarmPool::TargetKeys() const {
    std::vector<std::string> keys;
    if (!MayWarm()) return keys;
    for (const WarmStation& station : wanted_) {
        if (static_cast<int>(keys.size()) >= capacity_) break;
        std::string key = WarmKey(station.Address, station.Headers);
        if (key == frontKey_ || std::find(failed_.begin(), failed_.end(), key) != failed_.end() ||
            std::find(keys.begin(), keys.end(), key) != keys.end())
            continue;
        keys.push_back(std::move(key));
    }
    return keys;
}

// What plays and what is wanted meet. While the front's new picture is still coming nothing
// changes (a seat swapped out stays as it is: it is likely a neighbour again). Otherwise seats
// of stations no longer wanted stop, and the seat of the panel's own window goes (its player
// may draw into that window only while the window is covered, and a new stream there would
// open a picture over the front's); then the wanted stations get a seat each.
void WarmPool::Reconcile() {
    const bool suspended = stopped_ || minimised_ || busy_;
    if (!suspended && !frontShows_) return;
    const std::vector<std::string> targets = TargetKeys();
    for (auto it = seats_.begin(); it != seats_.end();) {
        const bool wanted = std::find(targets.begin(), targets.end(), it->Key) != targets.end();
        if (!wanted && it->Screen == nullptr) {
            Retire(std::move(*it));
            it = seats_.erase(it);
            continue;
        }
        if (!wanted && !it->Key.empty()) Park(*it);
        ++it;
    }
    // The first warming waits for a tick that measured the front alone: what the warm players
    // then add is told apart from it.
    if (!MayWarm() || (coldSharePercent_ < 0 && Warming() == 0)) return;
    for (const WarmStation& station : wanted_) {
        const std::string key = WarmKey(station.Address, station.Headers);
        if (std::find(targets.begin(), targets.end(), key) == targets.end() ||
            SeatFor(key) != nullptr)
            continue;
        PlayerSeat* seat = IdleSeat();
        if (seat == nullptr && AddSeat()) seat = &seats_.back();
        if (seat != nullptr) Warm(*seat, station);
    }
}

PlayerSeat* WarmPool::SeatFor(const std::string& key) {
    auto it = std::find_if(seats_.begin(), seats_.end(),
                           [&key](const PlayerSeat& s) { return s.Key == key; });
    return it != seats_.end() ? &*it : nullptr;
}

PlayerSeat* WarmPool::IdleSeat() {
    auto it = std::find_if(seats_.begin(), seats_.end(), [](const PlayerSeat& s) {
        return s.Key.empty() && s.Screen != nullptr;
    });
    return it != seats_.end() ? &*it : nullptr;
}

// --- the seats -----------------------------------------------------------------------------------

// A new player with a hidden window of its own. Set up here like the panel's own player: the
// instance, the binding to its window and the listeners; only the plays go to its thread.
bool WarmPool::AddSeat() {
    if (static_cast<int>(seats_.size()) >= capacity_ || instance_ == nullptr) return false;
    LibvlcMediaPlayer* player = VLC(libvlc_media_player_new)(instance_);
    if (player == nullptr) return false;
    PlayerSeat seat;
    seat.Player = player;
    seat.Screen = new TVideoScreen(&area_);
    VLC(libvlc_media_player_set_xwindow)
    (player, static_cast<std::uint32_t>(seat.Screen->NativeWindow()));
    seat.Events = VLC(libvlc_media_player_event_manager)(player);
    for (int type = static_cast<int>(LibvlcEventType::MediaPlayerMediaChanged);
         type <= static_cast<int>(LibvlcEventType::MediaPlayerLengthChanged); ++type) {
        const auto event = static_cast<LibvlcEventType>(type);
        VLC(libvlc_event_attach)(seat.Events, event, listeners_.PlayerEvents, listeners_.Panel);
    }
    const auto added = LibvlcEventType::MediaPlayerESAdded;
    VLC(libvlc_event_attach)(seat.Events, added, listeners_.TrackAdded, listeners_.Panel);
    const auto vout = LibvlcEventType::MediaPlayerVout;
    VLC(libvlc_event_attach)(seat.Events, vout, listeners_.PictureShows, listeners_.Panel);
    seat.Thread = std::make_unique<PlayerThread>();
    ListenTo(seat);
    seats_.push_back(std::move(seat));
    return true;
}

// The pool's own listener for a seat's failures, attached on the seat's thread the first time
// the seat is the pool's (the panel's own player comes here only after a swap).
void WarmPool::ListenTo(PlayerSeat& seat) {
    if (seat.Signals != nullptr) return;
    auto signals = std::make_shared<WarmSignals>();
    signals->WindowSystem = &windowSystem_;
    signals->Player = seat.Player;
    signals->PoolLife = life_.Watch();
    signals->Failed = [this](LibvlcMediaPlayer* player) { Failed(player); };
    signals->Filled = [this](LibvlcMediaPlayer* player) { Filled(player); };
    seat.Signals = signals;
    seat.Thread->Post([this, events = seat.Events, signals] {
        for (LibvlcEventType type : FailureEvents)
            VLC(libvlc_event_attach)(events, type, &WarmSignals::Callback, signals.get());
        const auto buffering = LibvlcEventType::MediaPlayerBuffering;
        VLC(libvlc_event_attach)(events, buffering, &WarmSignals::BufferingCallback, signals.get());
    });
}

// Opens the station in the seat's player, muted. The media is made here, as the panel makes
// its own: a description only.
void WarmPool::Warm(PlayerSeat& seat, const WarmStation& station) {
    LibvlcMedia* next =
        IsExistingFile(station.Address)
            ? VLC(libvlc_media_new_path)(instance_, station.Address.c_str())
            : VLC(libvlc_media_new_location)(instance_, LocationOf(station.Address).c_str());
    if (next == nullptr) return;
    for (const std::string& option : HeaderOptions(station.Headers))
        VLC(libvlc_media_add_option)(next, option.c_str());
    VLC(libvlc_media_add_option)(next, WarmDecoderThreads);
    seat.Key = WarmKey(station.Address, station.Headers);
    seat.Live = false;
    seat.Signals->Front.store(false);
    seat.Signals->Reported.store(false);
    seat.Signals->FilledReported.store(false);
    LibvlcMedia* previous = std::exchange(seat.Media, next);
    seat.Thread->Post(
        [this, player = seat.Player, previous, next] {
            VLC(libvlc_media_player_stop)(player);
            VLC(libvlc_media_player_set_media)(player, nullptr);
            if (previous != nullptr) VLC(libvlc_media_release)(previous);
            VLC(libvlc_media_player_set_media)(player, next);
            VLC(libvlc_audio_set_mute)(player, 1);
            DrawShown(runtime_, player);
            VLC(libvlc_media_player_play)(player);
        },
        [this, previous] {
            if (previous != nullptr) VLC(libvlc_media_release)(previous);
        });
    MuteOnItsThread(seat);
}

// libvlc 3 makes a stream's audio output when its sound starts and may refuse the mute before;
// the output it makes takes the player's last mute state, so asking once more after the play
// keeps a warm station silent from its first sound.
void WarmPool::MuteOnItsThread(PlayerSeat& seat) {
    if (!runtime_.HasSound()) return;
    seat.Thread->Post([this, player = seat.Player, signals = seat.Signals] {
        if (!signals->Front.load()) VLC(libvlc_audio_set_mute)(player, 1);
    });
}

// Stops the seat's stream; the seat stays for the next station to warm.
void WarmPool::Park(PlayerSeat& seat) {
    seat.Key.clear();
    seat.Thread->Post([this, player = seat.Player] { VLC(libvlc_media_player_stop)(player); });
}

// The seat goes: its listeners, its stream and its player, on its own thread, in turn after
// what is queued there. A window of its own goes once that has run (libvlc must have stopped
// drawing into it); the panel's own window stays, and that seat's thread is not waited for.
void WarmPool::Retire(PlayerSeat seat) {
    if (seat.Thread == nullptr) return;
    std::unique_ptr<PlayerThread> thread = std::move(seat.Thread);
    TVideoScreen* screen = std::exchange(seat.Screen, nullptr);
    if (seat.Signals != nullptr) seat.Signals->Front.store(false);
    auto held = std::make_shared<PlayerSeat>(std::move(seat));
    thread->Post([this, held, listeners = listeners_] {
        const PlayerSeat& seat = *held;
        const auto detach = [this, events = seat.Events](LibvlcEventType type,
                                                         LibvlcCallback callback, void* data) {
            VLC(libvlc_event_detach)(events, type, callback, data);
        };
        for (int type = static_cast<int>(LibvlcEventType::MediaPlayerMediaChanged);
             type <= static_cast<int>(LibvlcEventType::MediaPlayerLengthChanged); ++type)
            detach(static_cast<LibvlcEventType>(type), listeners.PlayerEvents, listeners.Panel);
        detach(LibvlcEventType::MediaPlayerESAdded, listeners.TrackAdded, listeners.Panel);
        detach(LibvlcEventType::MediaPlayerVout, listeners.PictureShows, listeners.Panel);
        if (seat.Signals != nullptr) {
            for (LibvlcEventType type : FailureEvents)
                detach(type, &WarmSignals::Callback, seat.Signals.get());
            detach(LibvlcEventType::MediaPlayerBuffering, &WarmSignals::BufferingCallback,
                   seat.Signals.get());
        }
        VLC(libvlc_media_player_stop)(seat.Player);
        VLC(libvlc_media_player_set_media)(seat.Player, nullptr);
        VLC(libvlc_media_player_release)(seat.Player);
        if (seat.Media != nullptr) VLC(libvlc_media_release)(seat.Media);
    });
    if (screen == nullptr) {
        retired_.push_back(std::move(thread));
        return;
    }
    thread.reset();
    delete screen;
}

// --- the panel's side ----------------------------------------------------------------------------

std::optional<PlayerSeat> WarmPool::Take(const std::string& key) {
    if (key.empty()) return std::nullopt;
    auto it = std::find_if(seats_.begin(), seats_.end(),
                           [&key](const PlayerSeat& s) { return s.Key == key; });
    if (it == seats_.end()) return std::nullopt;
    PlayerSeat seat = std::move(*it);
    seats_.erase(it);
    seat.Signals->Front.store(true);
    return seat;
}

// The old front stays warm until the next reconciling says otherwise: if its station is a
// neighbour of the new one (it usually is), nothing about it changes at all.
void WarmPool::GiveBack(PlayerSeat seat) {
    if (seat.Thread == nullptr || seat.Player == nullptr) return;
    ListenTo(seat);
    seat.Signals->Front.store(false);
    seat.Signals->Reported.store(false);
    seat.Signals->FilledReported.store(seat.Live);
    seat.Thread->Post([this, player = seat.Player] {
        if (runtime_.HasSound()) VLC(libvlc_audio_set_mute)(player, 1);
    });
    DrawWarm(seat);
    seats_.push_back(std::move(seat));
    // More seats than the pool keeps (the front came back while all were warm): the surplus
    // that plays nothing wanted goes at the next reconciling, or now when it is idle.
    Reconcile();
    while (static_cast<int>(seats_.size()) > capacity_) {
        auto idle = std::find_if(seats_.begin(), seats_.end(),
                                 [](const PlayerSeat& s) { return s.Key.empty(); });
        if (idle == seats_.end()) break;
        Retire(std::move(*idle));
        seats_.erase(idle);
    }
}

void WarmPool::OutputChanged(LibvlcMediaPlayer* player) {
    for (const PlayerSeat& seat : seats_)
        if (seat.Player == player) DrawWarm(seat);
}

void WarmPool::Filled(LibvlcMediaPlayer* player) {
    for (PlayerSeat& seat : seats_)
        if (seat.Player == player && !seat.Key.empty() && !seat.Live) {
            seat.Live = true;
            DrawWarm(seat);
        }
}

// Small once its stream runs, fitted before (see DrawHidden).
void WarmPool::DrawWarm(const PlayerSeat& seat) {
    seat.Thread->Post([this, player = seat.Player, live = seat.Live] {
        if (live)
            DrawHidden(runtime_, player);
        else
            DrawShown(runtime_, player);
    });
}

void WarmPool::Failed(LibvlcMediaPlayer* player) {
    auto it = std::find_if(seats_.begin(), seats_.end(),
                           [player](const PlayerSeat& s) { return s.Player == player; });
    if (it == seats_.end() || it->Key.empty()) return;
    failed_.push_back(it->Key);
    Park(*it);
    Reconcile();
}

void WarmPool::Tick(bool minimised) {
    const std::int64_t cpu = ProcessCpuUs();
    const std::int64_t now = SteadyUs();
    int share = -1;
    if (lastCpuUs_ >= 0 && now > lastTickUs_)
        share = static_cast<int>((cpu - lastCpuUs_) * 100 / (now - lastTickUs_));
    lastCpuUs_ = cpu;
    lastTickUs_ = now;
    const bool wasAllowed = MayWarm();
    const bool sampled = coldSharePercent_ >= 0;
    minimised_ = minimised;
    if (share >= 0 && frontShows_ && !stopped_) {
        // What the process takes with nothing warm is the front's cost; what it takes above
        // that while warming is the warm players'. Too much of it stops warming for a while.
        if (Warming() == 0 && !busy_) {
            coldSharePercent_ = share;
        } else if (coldSharePercent_ >= 0 && share - coldSharePercent_ > LoadLimitPercent) {
            busy_ = true;
            busyTicks_ = 0;
        }
    }
    if (busy_ && ++busyTicks_ > BusyPauseTicks) busy_ = false;
    if (MayWarm() != wasAllowed || !MayWarm() || sampled != (coldSharePercent_ >= 0)) Reconcile();
}

void WarmPool::StopDrawing() {
    for (PlayerSeat& seat : seats_) {
        seat.Thread->Post([this, player = seat.Player] { VLC(libvlc_media_player_stop)(player); });
        seat.Thread->WaitUntilIdle();
        seat.Key.clear();
    }
    stopped_ = true;
}

int WarmPool::Warming() const {
    return static_cast<int>(std::count_if(seats_.begin(), seats_.end(),
                                          [](const PlayerSeat& s) { return !s.Key.empty(); }));
}

std::vector<std::string> WarmPool::WarmKeys() const {
    std::vector<std::string> keys;
    for (const PlayerSeat& seat : seats_)
        if (!seat.Key.empty()) keys.push_back(seat.Key);
    return keys;
}

std::vector<std::string> WarmPool::RunningKeys() const {
    std::vector<std::string> keys;
    for (const PlayerSeat& seat : seats_)
        if (!seat.Key.empty() && seat.Live) keys.push_back(seat.Key);
    return keys;
}

LibvlcMediaPlayer* WarmPool::PlayerOf(const std::string& key) const {
    if (key.empty()) return nullptr;
    for (const PlayerSeat& seat : seats_)
        if (seat.Key == key) return seat.Player;
    return nullptr;
}

#undef VLC

}  // namespace playback
