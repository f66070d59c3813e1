#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "os/UniqueFd.h"
#include "platform/ThreadContract.h"

namespace services {

// What a later start of the program asks of the copy that runs: to come to the front, and to
// take a playlist the user opened (the file manager starts the program with it).
struct InstanceRequest {
    // An absolute path; empty when the later start named no playlist.
    std::string Playlist;
};

// The request as it travels, one line: "raise\n" or "open <absolute path>\n".
std::string EncodeInstanceRequest(const InstanceRequest& request);
// Null for anything that is not exactly one request line: an unknown word, a relative path,
// control characters, a path longer than PATH_MAX.
std::optional<InstanceRequest> DecodeInstanceRequest(const std::string& line);

// The channel's name for the running copy's single-instance block (TOneInstance::Namespace()
// plus its BlockName()), so that exactly the copies that stop each other talk to each other.
// The channel is a socket in the abstract namespace: nothing is left in the file system when a
// copy dies, and each side checks that the other belongs to the same user.
std::string InstanceChannelName(const std::string& instanceKey);

enum class HandOver {
    Taken,          // the running copy has the request
    NobodyListens,  // no copy runs (or it runs without a channel): this start goes on
    Refused,        // a copy answered but would not take it (or did not answer in time)
};

// Hands `request` to the copy listening on `channelName`, waiting at most `timeout` for its
// answer. Runs before any window exists.
HandOver HandToRunningCopy(const std::string& channelName, const InstanceRequest& request,
                           std::chrono::milliseconds timeout = std::chrono::seconds(3));

// The running copy's end: a thread of its own accepts later starts of the same user, reads one
// request each (bounded in size and time) and hands it to the window thread, where
// `onRequest` runs while this listener lives. A name another process holds already leaves the
// listener without a channel (Listening() false); the program runs on without it.
class InstanceListener {
public:
    InstanceListener(const std::string& channelName,
                     platform::PostToWindowThread postToWindowThread,
                     std::function<void(const InstanceRequest&)> onRequest);
    ~InstanceListener();
    InstanceListener(const InstanceListener&) = delete;
    InstanceListener& operator=(const InstanceListener&) = delete;

    bool Listening() const { return listening_.Valid(); }

private:
    void Serve();
    void Answer(os::UniqueFd client);

    platform::PostToWindowThread post_;
    std::function<void(const InstanceRequest&)> onRequest_;
    platform::LifeToken life_;
    os::UniqueFd listening_, wakeRead_, wakeWrite_;
    std::thread server_;
};

}  // namespace services
