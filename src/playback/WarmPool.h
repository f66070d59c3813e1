#pragma once

// The stations kept warm beside the one that plays: each in a libvlc media player of its own,
// drawing into a hidden window of its own over the video area (TVideoScreen), with a player
// thread of its own for its libvlc calls, muted. A station change to a warm station needs no
// libvlc call before its picture shows: the panel swaps the warm player in (shows its window,
// gives it the sound) and gives its old player here, where it stays warm as a neighbour or is
// stopped.
//
// Threads: everything here runs on the window thread but the libvlc calls, which go to each
// player's own thread in order (setting a player up and making a media stay on the window
// thread, as the panel's own do). libvlc's events of a warm player are read on libvlc's
// threads and reach the pool on the window thread through a posted call with a liveness guard.
//
// What warms, and when:
//   - the stations asked for (Want), first ones first, up to the pool's capacity; never the
//     one the panel plays, never one whose warm stream failed;
//   - only once the picture of the panel's own station shows (FrontShows), so that warming
//     never slows a change down: after a change the pool waits for the new picture again;
//   - nothing while the panel is stopped, its window minimised, or the machine busy (Suspend,
//     Tick).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ThreadContract.h"
#include "playback/LibvlcTypes.h"
#include "playback/MediaAddress.h"
#include "playback/PlayerThread.h"

namespace framework {
class TWinControl;
}
namespace platform {
class WindowSystem;
}

namespace playback {

class LibvlcRuntime;
class TVideoScreen;
struct WarmSignals;

// A station to keep warm.
struct WarmStation {
    std::string Address;
    HttpHeaders Headers;

    bool operator==(const WarmStation&) const = default;
};

// What identifies a station's stream: its address and the headers its requests carry.
std::string WarmKey(const std::string& address, const HttpHeaders& headers);

// How a player draws: small while it is warm and runs (its window hidden), fitted to the window
// as the front and while a warm stream still starts. libvlc calls, made on the player's own
// thread; the front's aspect ratio is the panel's business.
void DrawHidden(LibvlcRuntime& runtime, LibvlcMediaPlayer* player);
void DrawShown(LibvlcRuntime& runtime, LibvlcMediaPlayer* player);

// One media player of the panel with everything it needs: the thread its libvlc calls run on,
// the media it plays, the window it draws into. The panel's front player is one too, kept in
// the panel's own fields; a swap exchanges them with a warm one.
struct PlayerSeat {
    std::unique_ptr<PlayerThread> Thread;
    LibvlcMediaPlayer* Player = nullptr;
    LibvlcEventManager* Events = nullptr;
    // The media of the last play, one reference, given back on the seat's thread.
    LibvlcMedia* Media = nullptr;
    // Null: the panel's own window.
    TVideoScreen* Screen = nullptr;
    // What it plays (WarmKey); empty while it plays nothing.
    std::string Key;
    // Its stream runs: libvlc's buffer filled once since the last play, so its pictures come
    // one after another (before that libvlc shows the first one and holds it).
    bool Live = false;
    // Where the warm player's own events go; set once the seat was warm.
    std::shared_ptr<WarmSignals> Signals;
};

class WarmPool {
public:
    // The panel's listeners, attached to every warm player too (the panel hears only its
    // front player's events and drops the others').
    struct PanelListeners {
        LibvlcCallback PlayerEvents = nullptr;
        LibvlcCallback TrackAdded = nullptr;
        LibvlcCallback PictureShows = nullptr;
        void* Panel = nullptr;
    };
    // How many stations at most, the shared instance and the runtime (both outlive the pool),
    // the video area the windows go in, and the panel's listeners.
    WarmPool(int capacity, LibvlcRuntime& runtime, LibvlcInstance* instance,
             framework::TWinControl& area, PanelListeners listeners);
    // Stops and releases every warm player and waits for it, then takes the windows down.
    ~WarmPool();
    WarmPool(const WarmPool&) = delete;
    WarmPool& operator=(const WarmPool&) = delete;

    int Capacity() const { return capacity_; }
    // The stations to keep warm, in order of importance. Warmed as soon as warming may run.
    void Want(std::vector<WarmStation> stations);
    // The panel opened `frontKey` cold, or swapped it in: warming waits for its picture.
    void FrontChanged(const std::string& frontKey);
    // The front's picture shows: what is wanted warms now.
    void FrontShows();
    // The panel stopped: every warm player stops, and nothing warms until the next change.
    void FrontStopped();
    // A warm seat that plays `key`, taken out of the pool; none when no seat warms it.
    std::optional<PlayerSeat> Take(const std::string& key);
    // The seat the panel swapped out; it stays warm while its station is wanted.
    void GiveBack(PlayerSeat seat);
    // `player` made or gave up a video output: a warm one draws it as it should (TVlcPlayer's
    // OutputChanged says why).
    void OutputChanged(LibvlcMediaPlayer* player);
    // A warm player's buffer filled: its stream runs, and it may draw small from now on.
    void Filled(LibvlcMediaPlayer* player);
    // Once a second from the panel: warming pauses while the window is minimised or the
    // machine is busy, and goes on when neither holds.
    void Tick(bool minimised);
    // The window goes: every warm player stops drawing, now (waits for each).
    void StopDrawing();

    // What it holds: media players (warm or idle), and of them those that play a station.
    int Players() const { return static_cast<int>(seats_.size()); }
    int Warming() const;
    // The stations warming now (their keys), for tests and measurements.
    std::vector<std::string> WarmKeys() const;
    // Of those, the ones whose stream runs (PlayerSeat::Live).
    std::vector<std::string> RunningKeys() const;
    // The player that warms `key`; null when none does.
    LibvlcMediaPlayer* PlayerOf(const std::string& key) const;

    // The share of one core the whole process may take above what it took before the pool
    // warmed anything, before warming stops; percent.
    static constexpr int LoadLimitPercent = 100;

private:
    void Reconcile();
    bool MayWarm() const;
    std::vector<std::string> TargetKeys() const;
    PlayerSeat* SeatFor(const std::string& key);
    PlayerSeat* IdleSeat();
    bool AddSeat();
    void Warm(PlayerSeat& seat, const WarmStation& station);
    void Park(PlayerSeat& seat);
    void Retire(PlayerSeat seat);
    void MuteOnItsThread(PlayerSeat& seat);
    void DrawWarm(const PlayerSeat& seat);
    void Failed(LibvlcMediaPlayer* player);
    void ListenTo(PlayerSeat& seat);

    int capacity_;
    LibvlcRuntime& runtime_;
    LibvlcInstance* instance_;
    framework::TWinControl& area_;
    PanelListeners listeners_;
    platform::WindowSystem& windowSystem_;
    std::vector<PlayerSeat> seats_;
    // Seats given up whose teardown still runs on their threads; joined as the pool goes.
    std::vector<std::unique_ptr<PlayerThread>> retired_;
    std::vector<WarmStation> wanted_;
    std::vector<std::string> failed_;
    std::string frontKey_;
    bool frontShows_ = false;
    bool stopped_ = true;
    bool minimised_ = false;
    bool busy_ = false;
    // The process's processor time at the last tick, and the share it took before warming.
    std::int64_t lastCpuUs_ = -1;
    std::int64_t lastTickUs_ = 0;
    int coldSharePercent_ = -1;
    // Ticks since warming stopped for the load: it is tried again after a pause.
    int busyTicks_ = 0;
    static constexpr int BusyPauseTicks = 30;
    platform::LifeToken life_;
};

}  // namespace playback
