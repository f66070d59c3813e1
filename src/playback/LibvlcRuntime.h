#pragma once

// libvlc as the whole process has it: the library and the one instance every player shares,
// made ready ahead on a thread of its own, and the modules a start loads ahead for the first
// picture. The program makes one runtime at its start and keeps it until its windows are gone;
// a test makes one of its own, so that it starts with nothing left over from the test before.
//
// Threads and locks:
//   - The runtime is made, used by the panels and destroyed on the window thread. While it lives
//     it is the runtime in force (Current()), which a panel takes when it is made.
//   - `instanceMutex_` guards the instance, its holder count and the reference
//     and media player made ahead, and loading the library: the preparation thread holds it
//     while it works, so a panel's first command waits for the preparation to end.
//   - `preparationMutex_` guards whether a preparation runs, the panels waiting for it, and
//     whether a player has opened; `preparationChanged_` is told when either flag changes.
//     Never taken while `instanceMutex_` is held, nor the other way round.
//   - `callLogMutex_` guards appending to the services' call log, which the window thread and
//     every player thread write.
//   - The preparation thread and the module loader are the runtime's own; the destructor stops
//     the loader and waits for both.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "platform/ThreadContract.h"
#include "playback/LibvlcTypes.h"
#include "playback/PlaybackServices.h"

namespace platform {
class WindowSystem;
}

namespace playback {

// What a player is given when it opens. It holds one reference on `Instance` when that is set,
// and gives it back with LibvlcRuntime::Release.
struct LibvlcReference {
    LibvlcInstance* Instance = nullptr;
    // The media player made ahead for the first player; null for every other.
    LibvlcMediaPlayer* MediaPlayer = nullptr;
    // libvlc could not be loaded (LibvlcLoadError says why).
    bool LibraryMissing = false;
    // Set only when the instance was made for this player: libvlc's error text right after,
    // empty when none. libvlc keeps it for the thread that asked, so a made-ahead one has none.
    std::optional<std::string> NewInstanceError;
};

class LibvlcRuntime {
public:
    // Puts `services` in force for the runtime's lifetime and becomes the runtime in force.
    // libvlc is loaded afresh under them, and again after them: the loaded module is forgotten
    // on both ends (never unloaded).
    explicit LibvlcRuntime(PlaybackServices services = {});
    // Every panel must be gone by now. Stops the module loader, waits for both threads, gives
    // back what was made ahead for a first player that never came, then puts the runtime
    // before it back in force.
    ~LibvlcRuntime();
    LibvlcRuntime(const LibvlcRuntime&) = delete;
    LibvlcRuntime& operator=(const LibvlcRuntime&) = delete;

    // The runtime the panels made now use; null when none lives. Window thread only (checked
    // in debug and sanitizer builds).
    static LibvlcRuntime* Current();

    // Changes count from the next libvlc call or load. Change the call listeners only while
    // every player thread is idle.
    PlaybackServices& Services() { return services_; }
    const PlaybackServices& Services() const { return services_; }

    // --- the start (window thread) --------------------------------------------------------------
    // Loads libvlc and makes the shared instance on a thread of its own, ahead of the first
    // player, which then takes it over with a media player made for it there. Opening libvlc
    // reads its whole plugin cache: a program starts this as it starts (once the X connection
    // is made, which it would only slow down), so that the work runs beside the window
    // system's and the skin's. A player made meanwhile does not wait: it opens on the window
    // thread when the preparation ends (the window system must still be there then), or at
    // its first command, which waits for it. Without libvlc, or when the instance cannot be
    // made, everything is left to the player, which reports why.
    void StartPreparing();
    // Waits for the preparation to end; nothing when none was started.
    void WaitForPreparation();
    // Loads the modules of the kept list on a thread of its own, once the preparation has
    // ended and a player has opened (and the window thread has been through one more round),
    // so that libvlc finds them loaded on its way from the first play command to the first
    // picture. Stops between two modules when the runtime goes.
    void StartLoadingModulesAhead();

    // --- the players (window thread) ------------------------------------------------------------
    // While a preparation runs, keeps `whenReady` to be called as it ends (on the preparing
    // thread) and answers true; otherwise answers false, and the player opens at once.
    bool DeferWhilePreparing(std::function<void()> whenReady);
    // A reference on the shared instance, made (with libvlc loaded) when there is none. Waits
    // for a preparation that still runs.
    LibvlcReference Acquire();
    // Gives one reference back. The last one writes down the modules the run needed and
    // forgets the instance, so that a player made after it (only tests do) makes a fresh one
    // instead of retaining a freed one.
    void Release(LibvlcInstance* instance);
    // A player has opened: told a round later through `windowSystem`, once the window has been
    // painted with the player in it (loading modules meanwhile would slow that paint down).
    void PlayerOpened(platform::WindowSystem& windowSystem);
    // A player was given something to play: only then did libvlc load what a stream needs.
    void MediaOpened() { mediaOpened_ = true; }
    // Whether the instance was made with an audio output at all: without one (no sound
    // reachable) no output ever comes, and retrying the audio settings would only keep two
    // threads busy. Meaningful while the caller holds a reference.
    bool HasSound() const { return hasSound_; }

    // Notes a libvlc call for whoever listens; any thread. Returns the slot so that a call
    // reads in one line.
    template <typename Function>
    Function* Note(Function* slot, const char* name) {
        NoteCall(name);
        return slot;
    }

private:
    void NoteCall(const char* name);
    LibvlcInstance* NewInstance();
    LibvlcReference MakeInstance();
    void Prepare();
    void EndPreparation();
    void ReleasePrepared();
    void NoteModulesLoaded();
    void LoadModulesAhead(const std::string& path, const std::stop_token& stop);

    PlaybackServices services_;
    LibvlcRuntime* previous_ = nullptr;
    std::thread::id windowThread_ = std::this_thread::get_id();
    // Calls posted to the window thread run only while the runtime lives.
    platform::LifeToken life_;

    // Each player that got a reference counts in `holders_`.
    std::mutex instanceMutex_;
    LibvlcInstance* instance_ = nullptr;
    int holders_ = 0;
    // Written with the instance; read by its holders without the lock.
    std::atomic<bool> hasSound_ = true;
    // A reference the preparation took, waiting to become the first player's, with the media
    // player it made for that one: making a media player loads libvlc modules (under the
    // dynamic loader's lock, see LoadModulesAhead), work the window thread need not do before
    // its first paint.
    bool preparedReference_ = false;
    LibvlcMediaPlayer* preparedMediaPlayer_ = nullptr;

    // From the moment a preparation is started until it has ended: players made meanwhile do
    // not wait for it, they leave here what finishes their opening once it is done.
    std::mutex preparationMutex_;
    std::condition_variable_any preparationChanged_;
    bool preparing_ = false;
    std::vector<std::function<void()>> whenPrepared_;
    // Whether a player has opened since the preparation started.
    bool playerOpened_ = false;

    std::atomic<bool> mediaOpened_ = false;
    std::mutex callLogMutex_;

    // Last, so that they end before anything they use.
    std::jthread preparation_;
    std::jthread modulesAhead_;
};

}  // namespace playback
