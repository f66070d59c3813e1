#pragma once

// The player on the desktop's session bus as a media player (the MPRIS interfaces): media keys,
// the desktop's sound menu and other remote controls see what plays and can drive it.
//
// The bus is served on a thread of its own; every command it receives runs on the window thread
// through `runOnWindowThread`, and the window thread tells the bus what changed through Update.
// A session without a bus leaves the service unconnected and the program runs on.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/ThreadContract.h"

namespace services {

// What the desktop sees of the player.
struct MediaPlayerState {
    enum class Status { Stopped, Playing, Paused };
    Status PlaybackStatus = Status::Stopped;
    double Volume = 0;    // 0..1
    int Station = 0;      // numbers the track: a new station is a new track
    std::string Title;    // what is on: the programme's title, else the station's name
    std::string Artist;   // the station's name while Title is a programme's, else empty
    std::string Comment;  // the programme's description, or what the stream does while it is
                          // not playing ("Reconnecting (2)… Host not found"); empty for none
    std::string Url;      // the station's address as a URL, empty for none
    std::string ArtFile;  // an existing logo file of the station, empty for none

    friend bool operator==(const MediaPlayerState&, const MediaPlayerState&) = default;
};

// What the desktop may ask; each runs on the window thread. Empty ones are not offered.
struct MediaPlayerCommands {
    std::function<void()> PlayPause, Play, Pause, Stop, Raise, Quit;
    // Next (+1) and Previous (-1). The calls that arrive while one is on its way to the window
    // thread are added to it: a burst of Next makes one station change, not one a call.
    std::function<void(int stations)> Skip;
    std::function<void(double volume)> SetVolume;  // 0..1
};

class MprisService {
public:
    // `busName` is the last part of org.mpris.MediaPlayer2.<busName>; `desktopEntry` the desktop
    // file's name without ".desktop".
    MprisService(std::string identity, std::string desktopEntry, std::string busName,
                 MediaPlayerCommands commands, platform::PostToWindowThread runOnWindowThread);
    ~MprisService();
    MprisService(const MprisService&) = delete;
    MprisService& operator=(const MprisService&) = delete;

    // Whether a session bus was reached and the name taken.
    bool Connected() const { return connected_; }
    // Why not, when not.
    const std::string& Problem() const { return problem_; }

    // From the window thread: the player's state now. The bus announces what changed.
    void Update(const MediaPlayerState& state);

    // Used by the bus's callbacks (bus thread).
    struct Bus;
    MediaPlayerState Snapshot() const;
    const MediaPlayerCommands& Commands() const { return commands_; }
    const std::string& Identity() const { return identity_; }
    const std::string& DesktopEntry() const { return desktopEntry_; }
    // Hands a command to the window thread; nothing runs once the service is gone.
    void Run(const std::function<void()>& command);
    // Hands Skip a number of stations, summed with those not yet applied.
    void Skip(int stations);

private:
    bool Connect(const std::string& busName);
    void Serve();
    void Wake();

    std::string identity_, desktopEntry_;
    MediaPlayerCommands commands_;
    platform::PostToWindowThread runOnWindowThread_;
    std::unique_ptr<Bus> bus_;
    bool connected_ = false;
    std::string problem_;

    mutable std::mutex mutex_;
    MediaPlayerState state_;
    MediaPlayerState announced_;
    bool stopping_ = false;
    // Stations to skip that the window thread has not taken yet, and whether a call that takes
    // them is on its way.
    int pendingSkip_ = 0;
    bool skipPosted_ = false;
    // Ends when the service goes: commands still travelling to the window thread do nothing.
    platform::LifeToken life_;
    // Taken once, before the bus thread starts, which copies it: the token itself is the window
    // thread's, which ends it while the bus thread may still be serving.
    const platform::LifeWatch lifeWatch_ = life_.Watch();
    std::thread thread_;
};

}  // namespace services
