#pragma once

// Who may touch what, for the whole program. One thread runs the windows; every other thread
// works on something of its own and hands its results to the window thread, never touching a
// window, a control, a skin or the model itself.
//
// | Thread                    | Started by                          | Owns                               | Reaches the window thread by       |
// |---------------------------|-------------------------------------|------------------------------------|------------------------------------|
// | window                    | main (the process's first thread)   | the window system, every window,   | (is it)                            |
// |                           |                                     | control, form, skin, the model;    |                                    |
// |                           |                                     | which libvlc runtime is in force   |                                    |
// |                           |                                     | (LibvlcRuntime::Current, checked)  |                                    |
// | libvlc preparation        | main's LibvlcRuntime, at start      | the shared libvlc instance until   | PostTo of each waiting panel; its  |
// |                           | (StartPreparing), which joins it    | it is ready (the runtime's lock)   | first command waits on the lock    |
// | font warm-up              | main, at start (FontLibrary::WarmUp)| fontconfig and the face cache      | the font library's own lock        |
// |                           |                                     | while it warms them                |                                    |
// | libvlc module loader      | main's LibvlcRuntime, after the     | nothing shared: loads libraries    | nothing (the runtime stops and     |
// |                           | first paint (StartLoadingModules-   |                                    | joins it as it goes)               |
// |                           | Ahead)                              |                                    |                                    |
// | player (one per panel)    | TVlcPlayer (PlayerThread)           | the panel's libvlc media player:   | PostCall of a batch of events      |
// |                           |                                     | every blocking libvlc call         | (PlayerEventQueue)                 |
// | warm player (0-3 a panel) | the panel's WarmPool (PlayerThread);| its own libvlc media player; a     | as the player's (the panel hears   |
// |                           | a swap makes one the panel's player | swap hands it to the panel whole   | only its front player); failures:  |
// |                           | and the panel's a warm one          |                                    | PostTo with the pool's life        |
// | libvlc's own              | libvlc                              | libvlc's internals                 | event callbacks push into the      |
// |                           |                                     |                                    | panel's event queue, nothing else  |
// | MPRIS bus                 | MprisService                        | the bus connection, a copy of the  | PostTo with the service's life     |
// |                           |                                     | player state taken under a lock    |                                    |
// | download                  | TFormTV::DownloadFile               | the file being written             | PostCall to wake the modal loop    |
// | session signal watcher    | SessionSignals                      | its signal fd                      | PostCall of the handler            |
// | browser reaper            | ShellOpen                           | the browser's child process        | nothing (waits for the child)      |
// | programme guide           | TFormTV::StartGuide (GuideService), | the guide's cache file and the     | PostTo with the service's life;    |
// |                           | at low priority; joined by its      | guide it reads (and its transfer   | cancelled and joined at close      |
// |                           | service                             | thread, which it joins)            |                                    |
// | later-start listener      | main's InstanceListener             | its socket and the one request it  | PostTo with the listener's life    |
// |                           |                                     | reads at a time                    |                                    |
// | playlist logos (2-4)      | TFormTV::StartLogos (PlaylistLogos),| the logo each fetches, decodes and | PostTo with the service's life;    |
// |                           | at low priority; joined by their    | writes to the logo cache           | cancelled and joined at close      |
// |                           | service                             |                                    |                                    |
// | skin twin decoder         | a skin load at scale 2 (the skin's  | the bytes of the twins it is given | nothing: the load joins it and     |
// |                           | TwinDecoder), when a picture has a  | and the pictures it decodes from   | attaches the twins itself          |
// |                           | twin; joined before the load ends   | them                               | (TwinDecoder::Finish)              |
//
// The calls other threads may make on the window system are PostMessage, PostCall and PostTo;
// everything else, and WindowSystem::Current() first of all, belongs to the window thread. In
// debug and sanitizer builds Current() checks that (ExpectWindowThread) and stops the program
// at the first call from elsewhere.
//
// Work that may outlive whatever asked for it (a call posted from another thread, a callback
// handed to something that may free its caller) watches the asker's LifeToken and runs only
// while it lives.

#include <functional>
#include <memory>
#include <thread>

namespace platform {

// Whether the window-thread checks are compiled in.
#ifdef NDEBUG
inline constexpr bool CheckThreads = false;
#else
inline constexpr bool CheckThreads = true;
#endif

// Stops the program, naming `what`, when the calling thread is not `windowThread`.
void ExpectWindowThread(std::thread::id windowThread, const char* what);

class LifeToken;

// Whether the owner of a LifeToken still lives. Copies go anywhere, to any thread; the answer
// is only dependable on the thread that ends the owner (the window thread, for windows and
// controls), where nothing can end it between the question and the work.
class LifeWatch {
public:
    LifeWatch() = default;
    bool Alive() const { return !life_.expired(); }

private:
    friend class LifeToken;
    explicit LifeWatch(std::weak_ptr<const void> life) : life_(std::move(life)) {}
    std::weak_ptr<const void> life_;
};

// Held by an object whose work others may be left holding: the watches it gives out tell when
// it is gone. It ends with its owner, or earlier with End (a destructor that still runs code
// after which nothing may count the object as alive).
class LifeToken {
public:
    LifeToken() = default;
    LifeToken(const LifeToken&) = delete;
    LifeToken& operator=(const LifeToken&) = delete;

    LifeWatch Watch() const { return LifeWatch(life_); }
    void End() { life_.reset(); }

private:
    std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};

// How a part that runs a thread of its own is handed the window thread: the call runs there,
// in turn with the posted messages, if `owner` still lives then (WindowSystem::PostTo).
using PostToWindowThread = std::function<void(LifeWatch owner, std::function<void()> call)>;

}  // namespace platform
