/*
 * Publishes the player on the session bus under the MPRIS root and player interfaces and keeps
 * that publication in step with the window thread. The constructor connects, registers both
 * vtables with the service itself as userdata, takes a bus name and starts a thread that runs
 * Serve; every callback reaches the service through ServiceOf. Commands from the bus go to the
 * window thread through Run, and Skip sums Next and Previous calls into one pending count. The
 * window thread writes state_ through Update under mutex_ and wakes the bus thread through an
 * eventfd, and Serve announces the properties that differ from the last state it announced.
 */
#include "services/MprisService.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <utility>
#include <vector>

#include "os/ErrorText.h"
#include "os/FileAddress.h"
#include "platform/text/Utf8.h"

namespace services {

namespace {

constexpr const char* ObjectPath = "/org/mpris/MediaPlayer2";
constexpr const char* RootInterface = "org.mpris.MediaPlayer2";
constexpr const char* PlayerInterface = "org.mpris.MediaPlayer2.Player";
// Joined in Connect with the busName given to the constructor, and with an instance suffix as well
// when that name is already taken.
constexpr const char* NamePrefix = "org.mpris.MediaPlayer2.";

// The userdata is the service itself, passed as the last argument when Connect registers both
// tables; these callbacks run on the bus thread.
MprisService& ServiceOf(void* userdata) { return *static_cast<MprisService*>(userdata); }

// --- the root interface -----------------------------------------------------------------------

int GetIdentity(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                void* userdata, sd_bus_error*) {
    return sd_bus_message_append(reply, "s", ServiceOf(userdata).Identity().c_str());
}

int GetDesktopEntry(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                    void* userdata, sd_bus_error*) {
    return sd_bus_message_append(reply, "s", ServiceOf(userdata).DesktopEntry().c_str());
}

int GetCanQuit(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
               void* userdata, sd_bus_error*) {
    // A command counts as offered when its std::function is non-empty; the "b" type takes an int,
    // hence the explicit conversion.
    return sd_bus_message_append(reply, "b", int(bool(ServiceOf(userdata).Commands().Quit)));
}

int GetCanRaise(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                void* userdata, sd_bus_error*) {
    return sd_bus_message_append(reply, "b", int(bool(ServiceOf(userdata).Commands().Raise)));
}

int GetFalse(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
             sd_bus_error*) {
    return sd_bus_message_append(reply, "b", 0);
}

int GetTrue(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
            sd_bus_error*) {
    return sd_bus_message_append(reply, "b", 1);
}

int GetNoStrings(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                 sd_bus_error*) {
    // Answers with an empty string list: no URI schemes or MIME types are accepted, which matches
    // OpenUri refusing every call.
    return sd_bus_message_append_strv(reply, nullptr);
}

// A method that hands one of the commands to the window thread.
template <std::function<void()> MediaPlayerCommands::*Command>
int RunCommand(sd_bus_message* message, void* userdata, sd_bus_error* error) {
    // The template argument picks the member, so each table entry is its own function with no
    // lookup at call time.
    MprisService& service = ServiceOf(userdata);
    const std::function<void()>& command = service.Commands().*Command;
    // An empty command fails the call with NotSupported, so the caller gets an error and nothing
    // is posted.
    if (!command)
        return sd_bus_error_set(error, SD_BUS_ERROR_NOT_SUPPORTED, "Not offered by this player");
    service.Run(command);
    // The reply goes out at once, before the window thread has run the command, so nothing that
    // happens there reaches the caller.
    return sd_bus_reply_method_return(message, "");
}

// Next and Previous: a number of stations for the window thread.
template <int Stations>
int RunSkip(sd_bus_message* message, void* userdata, sd_bus_error* error) {
    MprisService& service = ServiceOf(userdata);
    if (!service.Commands().Skip)
        return sd_bus_error_set(error, SD_BUS_ERROR_NOT_SUPPORTED, "Not offered by this player");
    // Stations is +1 for Next and -1 for Previous; Skip may fold it into a call already waiting
    // for the window thread.
    service.Skip(Stations);
    return sd_bus_reply_method_return(message, "");
}

// --- the player interface ---------------------------------------------------------------------

const char* StatusName(MediaPlayerState::Status status) {
    switch (status) {
        case MediaPlayerState::Status::Playing: return "Playing";
        case MediaPlayerState::Status::Paused: return "Paused";
        // Any other status, including Stopped, is reported as "Stopped".
        default: return "Stopped";
    }
}

int GetPlaybackStatus(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                      void* userdata, sd_bus_error*) {
    return sd_bus_message_append(reply, "s",
                                 StatusName(ServiceOf(userdata).Snapshot().PlaybackStatus));
}

int GetVolume(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
              sd_bus_error*) {
    // Reads the last state the window thread reported, not a volume it may just have been asked to
    // set.
    return sd_bus_message_append(reply, "d", ServiceOf(userdata).Snapshot().Volume);
}

int SetVolume(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void* userdata,
              sd_bus_error* error) {
    double volume = 0;
    // A value that is not a double leaves everything as it was and returns the read error to the
    // caller.
    int r = sd_bus_message_read(value, "d", &volume);
    if (r < 0) return r;
    MprisService& service = ServiceOf(userdata);
    const auto& set = service.Commands().SetVolume;
    // Without a SetVolume command the write fails; the property itself stays readable.
    if (!set) return sd_bus_error_set(error, SD_BUS_ERROR_NOT_SUPPORTED, "Volume is fixed");
    // Out-of-range and undefined values behave like the nearest valid one.
    volume = volume == volume ? std::clamp(volume, 0.0, 1.0) : 0.0;
    // The std::function and the clamped value are captured by copy, so the lambda carries
    // everything it needs to the window thread.
    service.Run([set, volume] { set(volume); });
    // The new volume shows on the bus only once the window thread reports it through Update, since
    // GetVolume reads the snapshot.
    return 0;
}

int GetRate(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
            sd_bus_error*) {
    // Shared by Rate, MinimumRate and MaximumRate, so the playback rate is fixed at 1.
    return sd_bus_message_append(reply, "d", 1.0);
}

int GetPosition(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                sd_bus_error*) {
    return sd_bus_message_append(reply, "x", std::int64_t(0));
}

// One "key" → variant entry of the metadata dictionary.
int AppendEntry(sd_bus_message* reply, const char* key, char type, const char* value) {
    // The variant's one-character signature, such as "s" or "o", made from the type code.
    const char contents[2] = {type, '\0'};
    // Builds one {key: variant(value)} entry; each step runs only while the previous ones
    // succeeded, and the first negative result is returned.
    int r = sd_bus_message_open_container(reply, 'e', "sv");
    if (r >= 0) r = sd_bus_message_append(reply, "s", key);
    if (r >= 0) r = sd_bus_message_open_container(reply, 'v', contents);
    // For 's' and 'o' the value pointer is the string itself.
    if (r >= 0) r = sd_bus_message_append_basic(reply, type, value);
    if (r >= 0) r = sd_bus_message_close_container(reply);
    if (r >= 0) r = sd_bus_message_close_container(reply);
    return r;
}

// The bus takes only UTF-8 strings and refuses the whole reply for one that is not; whatever
// is not well formed shows as U+FFFD, as the window's text drawing shows it.
std::string BusText(const std::string& text) {
    // Valid text is returned as it is; only invalid text is decoded and encoded again character by
    // character.
    if (platform::IsValidUtf8(text)) return text;
    std::string valid;
    for (char32_t c : platform::DecodeUtf8(text)) platform::AppendUtf8(valid, c);
    return valid;
}

// One text entry; none for an empty text. A NUL would end the text early: it ends it here.
int AppendText(sd_bus_message* reply, const char* key, const std::string& text) {
    // find returns npos when there is no NUL, and substr then keeps the whole text; "ab\0cd"
    // becomes "ab".
    const std::string valid = BusText(text.substr(0, text.find('\0')));
    // An empty result adds no entry and counts as success, so the dictionary simply lacks the key.
    if (valid.empty()) return 0;
    return AppendEntry(reply, key, 's', valid.c_str());
}

// One entry of a list of texts (the artists, the comments) holding this one; none for an empty
// text.
int AppendTextList(sd_bus_message* reply, const char* key, const std::string& text) {
    const std::string valid = BusText(text.substr(0, text.find('\0')));
    if (valid.empty()) return 0;
    int r = sd_bus_message_open_container(reply, 'e', "sv");
    if (r >= 0) r = sd_bus_message_append(reply, "s", key);
    if (r >= 0) r = sd_bus_message_open_container(reply, 'v', "as");
    // An array given as a count of 1 followed by the one string.
    if (r >= 0) r = sd_bus_message_append(reply, "as", 1, valid.c_str());
    if (r >= 0) r = sd_bus_message_close_container(reply);
    if (r >= 0) r = sd_bus_message_close_container(reply);
    return r;
}

int GetMetadata(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                void* userdata, sd_bus_error*) {
    // One snapshot copy, so every entry describes the same state even if Update runs meanwhile.
    const MediaPlayerState state = ServiceOf(userdata).Snapshot();
    // The track id is an object path ending in the station number, with a negative Station written
    // as 0: Station 7 ends in "/7", and -3 ends in "/0".
    const std::string track = "/org/telvaro/station/" + std::to_string(std::max(0, state.Station));
    int r = sd_bus_message_open_container(reply, 'a', "{sv}");
    if (r >= 0) r = AppendEntry(reply, "mpris:trackid", 'o', track.c_str());
    if (r >= 0) r = AppendText(reply, "xesam:title", state.Title);
    if (r >= 0) r = AppendTextList(reply, "xesam:artist", state.Artist);
    if (r >= 0) r = AppendTextList(reply, "xesam:comment", state.Comment);
    if (r >= 0) r = AppendText(reply, "xesam:url", state.Url);
    // An art URL appears only for a non-empty ArtFile, turned into an address by os::FileAddress.
    if (r >= 0 && !state.ArtFile.empty())
        r = AppendText(reply, "mpris:artUrl", os::FileAddress(state.ArtFile));
    // Closes the a{sv} array; a failure in any entry skips the rest and returns that error.
    if (r >= 0) r = sd_bus_message_close_container(reply);
    return r;
}

// A live stream has no position to go to.
int Unseekable(sd_bus_message* message, void*, sd_bus_error*) {
    // Seek and SetPosition succeed without moving anything, in line with CanSeek being false.
    return sd_bus_reply_method_return(message, "");
}

int OpenUri(sd_bus_message*, void*, sd_bus_error* error) {
    // Every URI is refused, matching the empty SupportedUriSchemes.
    return sd_bus_error_set(error, SD_BUS_ERROR_NOT_SUPPORTED, "Stations come from the list");
}

using C = MediaPlayerCommands;

// Properties marked CONST are never announced by Serve, which emits only names that
// ChangedProperties returns.
const sd_bus_vtable RootTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Raise", "", "", RunCommand<&C::Raise>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Quit", "", "", RunCommand<&C::Quit>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("CanQuit", "b", GetCanQuit, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanRaise", "b", GetCanRaise, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("HasTrackList", "b", GetFalse, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Identity", "s", GetIdentity, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("DesktopEntry", "s", GetDesktopEntry, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("SupportedUriSchemes", "as", GetNoStrings, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("SupportedMimeTypes", "as", GetNoStrings, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END};

// Methods marked UNPRIVILEGED may be called by any client on the session bus; Volume is the one
// writable property.
const sd_bus_vtable PlayerTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Next", "", "", RunSkip<1>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Previous", "", "", RunSkip<-1>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Pause", "", "", RunCommand<&C::Pause>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("PlayPause", "", "", RunCommand<&C::PlayPause>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Stop", "", "", RunCommand<&C::Stop>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Play", "", "", RunCommand<&C::Play>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Seek", "x", "", Unseekable, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetPosition", "ox", "", Unseekable, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("OpenUri", "s", "", OpenUri, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("PlaybackStatus", "s", GetPlaybackStatus, 0,
                    SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_PROPERTY("Metadata", "a{sv}", GetMetadata, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_WRITABLE_PROPERTY("Volume", "d", GetVolume, SetVolume, 0,
                             SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE | SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("Position", "x", GetPosition, 0, SD_BUS_VTABLE_PROPERTY_EMITS_INVALIDATION),
    SD_BUS_PROPERTY("Rate", "d", GetRate, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("MinimumRate", "d", GetRate, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("MaximumRate", "d", GetRate, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanGoNext", "b", GetTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanGoPrevious", "b", GetTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanPlay", "b", GetTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanPause", "b", GetTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanSeek", "b", GetFalse, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanControl", "b", GetTrue, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END};

// The properties whose values differ between two states.
std::vector<const char*> ChangedProperties(const MediaPlayerState& a, const MediaPlayerState& b) {
    // Every name returned is an EMITS_CHANGE property of PlayerTable; Serve appends a null
    // terminator before emitting the list.
    std::vector<const char*> names;
    if (a.PlaybackStatus != b.PlaybackStatus) names.push_back("PlaybackStatus");
    if (a.Volume != b.Volume) names.push_back("Volume");
    // A change in any of these four fields announces the whole Metadata dictionary, which clients
    // then read back through GetMetadata.
    if (a.Station != b.Station || a.Title != b.Title || a.Url != b.Url || a.ArtFile != b.ArtFile)
        names.push_back("Metadata");
    return names;
}

}  // namespace

// Owns the sd-bus connection, the two vtable slots and the eventfd that wakes Serve from poll.
struct MprisService::Bus {
    sd_bus* Connection = nullptr;
    sd_bus_slot* Root = nullptr;
    sd_bus_slot* Player = nullptr;
    int WakeFd = -1;

    ~Bus() {
        // The slots are released before the connection they belong to, and the connection is
        // flushed so queued messages go out before it closes.
        sd_bus_slot_unref(Player);
        sd_bus_slot_unref(Root);
        sd_bus_flush_close_unref(Connection);
        // WakeFd stays -1 when Connect failed before making it.
        if (WakeFd >= 0) ::close(WakeFd);
    }
};

MprisService::MprisService(std::string identity, std::string desktopEntry, std::string busName,
                           MediaPlayerCommands commands,
                           platform::PostToWindowThread runOnWindowThread)
    : identity_(std::move(identity)),
      desktopEntry_(std::move(desktopEntry)),
      commands_(std::move(commands)),
      runOnWindowThread_(std::move(runOnWindowThread)),
      bus_(std::make_unique<Bus>()) {
    // A failed Connect leaves problem_ set and starts no thread; bus_ is dropped so Wake does
    // nothing and the destructor finds no thread to join.
    connected_ = Connect(busName);
    if (!connected_) {
        bus_.reset();
        return;
    }
    // Started last, after the vtables and the name exist, so Serve finds a ready connection.
    thread_ = std::thread([this] { Serve(); });
}

bool MprisService::Connect(const std::string& busName) {
    auto fail = [this](const std::string& what, int r) {
        // sd-bus returns negative errno values, hence -r; the eventfd branch passes -errno so the
        // same negation holds.
        problem_ = what + ": " + os::ErrorText(-r);
        return false;
    };
    int r = sd_bus_open_user(&bus_->Connection);
    if (r < 0) return fail("No session bus", r);
    r = sd_bus_add_object_vtable(bus_->Connection, &bus_->Root, ObjectPath, RootInterface,
                                 RootTable, this);
    if (r >= 0)
        r = sd_bus_add_object_vtable(bus_->Connection, &bus_->Player, ObjectPath, PlayerInterface,
                                     PlayerTable, this);
    if (r < 0) return fail("Cannot publish the player", r);
    // A second player of the same name takes an instance name, as the interface asks.
    r = sd_bus_request_name(bus_->Connection, (NamePrefix + busName).c_str(), 0);
    // With flags 0 the request fails with -EEXIST when another connection owns the name; the retry
    // appends ".instance" and the process id, such as ".instance4321".
    if (r == -EEXIST)
        r = sd_bus_request_name(
            bus_->Connection,
            (NamePrefix + busName + ".instance" + std::to_string(::getpid())).c_str(), 0);
    if (r < 0) return fail("Cannot take the player's name on the bus", r);
    // Nonblocking, so Wake never blocks on a full counter and Serve's read never waits.
    bus_->WakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (bus_->WakeFd < 0) return fail("Cannot make the bus thread's wake-up", -errno);
    return true;
}

MprisService::~MprisService() {
    // Ended first, so commands still on their way to the window thread do nothing once destruction
    // begins.
    life_.End();
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Set under the same mutex Serve reads it under; Wake then breaks the poll so the
            // thread sees it promptly.
            stopping_ = true;
        }
        Wake();
        thread_.join();
    }
}

void MprisService::Update(const MediaPlayerState& state) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // An unchanged state neither updates nor wakes the bus thread.
        if (state_ == state) return;
        state_ = state;
    }
    // Woken outside the lock; Serve compares state_ with announced_ to decide what to emit.
    Wake();
}

MediaPlayerState MprisService::Snapshot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returned by value under the lock, so callbacks on the bus thread get a consistent copy.
    return state_;
}

void MprisService::Run(const std::function<void()>& command) {
    // Every command is posted with lifeWatch_, the watch taken before the bus thread started.
    runOnWindowThread_(lifeWatch_, command);
}

void MprisService::Skip(int stations) {
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Calls arriving before the window thread runs the posted lambda add up: Next, Next,
        // Previous give pendingSkip_ = 1 and one post.
        pendingSkip_ += stations;
        // Only the call that finds skipPosted_ false posts; later ones just add to the count.
        post = !std::exchange(skipPosted_, true);
    }
    if (!post) return;
    // Runs on the window thread only while the service lives.
    Run([this] {
        int take = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            take = std::exchange(pendingSkip_, 0);
            // Cleared in the same lock as the take, so a call after this point posts again instead
            // of being lost.
            skipPosted_ = false;
        }
        // Opposite calls can cancel out, as Next then Previous gives 0, and then Skip is not
        // called at all.
        if (take != 0) commands_.Skip(take);
    });
}

void MprisService::Wake() {
    // Nothing to wake when Connect failed and bus_ was reset.
    if (!bus_ || bus_->WakeFd < 0) return;
    const std::uint64_t one = 1;
    // A full counter still wakes the thread; nothing to do about a failed write.
    [[maybe_unused]] ssize_t written = ::write(bus_->WakeFd, &one, sizeof one);
}

void MprisService::Serve() {
    // Runs on its own thread; announced_ is read and written only here.
    sd_bus* bus = bus_->Connection;
    for (;;) {
        int r = 0;
        // sd_bus_process returns a positive value while it handled something, so the loop drains
        // all pending work before sleeping.
        while ((r = sd_bus_process(bus, nullptr)) > 0) {}
        if (r < 0) return;  // the bus went away: the player carries on without it
        MediaPlayerState now;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Checked after processing, so a pending stop ends the thread before anything more is
            // emitted.
            if (stopping_) return;
            now = state_;
        }
        std::vector<const char*> changed = ChangedProperties(announced_, now);
        announced_ = now;
        if (!changed.empty()) {
            // The strv call needs a null-terminated array.
            changed.push_back(nullptr);
            sd_bus_emit_properties_changed_strv(bus, ObjectPath, PlayerInterface,
                                                const_cast<char**>(changed.data()));
        }
        std::uint64_t usec = 0;
        int timeout = -1;
        // sd_bus_get_timeout gives an absolute CLOCK_MONOTONIC time in microseconds, or UINT64_MAX
        // for none, which leaves poll waiting without limit.
        if (sd_bus_get_timeout(bus, &usec) >= 0 && usec != UINT64_MAX) {
            timespec ts{};
            ::clock_gettime(CLOCK_MONOTONIC, &ts);
            const std::uint64_t nowUsec =
                std::uint64_t(ts.tv_sec) * 1000000u + std::uint64_t(ts.tv_nsec) / 1000u;
            // The microseconds left are rounded up to milliseconds and capped at 60000: 1500 µs
            // gives 2 ms, and a deadline already past gives 0.
            timeout = usec <= nowUsec
                          ? 0
                          : int(std::min<std::uint64_t>((usec - nowUsec + 999) / 1000, 60000));
        }
        // The bus's own descriptor with the events sd-bus asks for, then the wake eventfd.
        pollfd fds[2] = {{sd_bus_get_fd(bus), short(sd_bus_get_events(bus)), 0},
                         {bus_->WakeFd, POLLIN, 0}};
        // An interrupted poll just goes round again; any other poll failure ends the thread.
        if (::poll(fds, 2, timeout) < 0 && errno != EINTR) return;
        if (fds[1].revents & POLLIN) {
            std::uint64_t count = 0;
            // Reading resets the counter, so the next poll sleeps until another Wake.
            [[maybe_unused]] ssize_t got = ::read(bus_->WakeFd, &count, sizeof count);
        }
    }
}

}  // namespace services
