#include "services/InstanceChannel.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace services {

namespace {

constexpr std::string_view RaiseWord = "raise";
constexpr std::string_view OpenWord = "open ";
// One request line at most: the word, a path and the line end.
constexpr std::size_t MaxRequest = OpenWord.size() + PATH_MAX + 1;
// How long the running copy waits for a later start to say what it wants.
constexpr int RequestWaitMs = 2000;

// The abstract socket address of a channel name: a leading zero byte, then the name, without a
// terminating zero (its length is in the address length).
socklen_t AddressOf(const std::string& name, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    std::size_t length = std::min(name.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.data(), length);
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + length);
}

// Whether the process at the other end of a connected socket runs as our user.
bool PeerIsUs(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

// Reads up to the first line end, waiting at most `waitMs` in all; false for a line that does
// not come, or does not end within `limit` bytes.
bool ReadLine(int fd, std::size_t limit, int waitMs, std::string& line) {
    line.clear();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    char buffer[512];
    while (line.find('\n') == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        int ready = poll(&p, 1, int(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        line.append(buffer, std::size_t(n));
        if (line.size() > limit) return false;
    }
    line.erase(line.find('\n') + 1);
    return true;
}

bool SendAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(std::size_t(n));
    }
    return true;
}

}  // namespace

std::string EncodeInstanceRequest(const InstanceRequest& request) {
    if (request.Playlist.empty()) return std::string(RaiseWord) + "\n";
    return std::string(OpenWord) + request.Playlist + "\n";
}

std::optional<InstanceRequest> DecodeInstanceRequest(const std::string& line) {
    if (line.empty() || line.back() != '\n') return std::nullopt;
    std::string_view text(line.data(), line.size() - 1);
    if (text == RaiseWord) return InstanceRequest{};
    if (!text.starts_with(OpenWord)) return std::nullopt;
    std::string_view path = text.substr(OpenWord.size());
    if (path.empty() || path.front() != '/' || path.size() >= PATH_MAX) return std::nullopt;
    for (char c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
    return InstanceRequest{std::string(path)};
}

std::string InstanceChannelName(const std::string& instanceKey) {
    return "telvaro-channel" + instanceKey;
}

HandOver HandToRunningCopy(const std::string& channelName, const InstanceRequest& request,
                           std::chrono::milliseconds timeout) {
    os::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.Valid()) return HandOver::NobodyListens;
    sockaddr_un address;
    socklen_t length = AddressOf(channelName, address);
    if (connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), length) != 0)
        return HandOver::NobodyListens;
    // Someone else's process under our name is nobody we talk to.
    if (!PeerIsUs(fd.Get())) return HandOver::NobodyListens;
    if (!SendAll(fd.Get(), EncodeInstanceRequest(request))) return HandOver::Refused;
    std::string answer;
    if (!ReadLine(fd.Get(), 64, int(timeout.count()), answer)) return HandOver::Refused;
    return answer == "ok\n" ? HandOver::Taken : HandOver::Refused;
}

InstanceListener::InstanceListener(const std::string& channelName,
                                   platform::PostToWindowThread postToWindowThread,
                                   std::function<void(const InstanceRequest&)> onRequest)
    : post_(std::move(postToWindowThread)), onRequest_(std::move(onRequest)) {
    os::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    int pipeFds[2];
    if (!fd.Valid() || pipe2(pipeFds, O_CLOEXEC) != 0) return;
    wakeRead_.Reset(pipeFds[0]);
    wakeWrite_.Reset(pipeFds[1]);
    sockaddr_un address;
    socklen_t length = AddressOf(channelName, address);
    if (bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        listen(fd.Get(), 4) != 0)
        return;
    listening_ = std::move(fd);
    server_ = std::thread([this] { Serve(); });
}

InstanceListener::~InstanceListener() {
    if (server_.joinable()) {
        char stop = 0;
        [[maybe_unused]] ssize_t written = write(wakeWrite_.Get(), &stop, 1);
        server_.join();
    }
    // A request that came just now and is still queued for the window thread is dropped.
    life_.End();
}

void InstanceListener::Serve() {
    for (;;) {
        pollfd p[2] = {{listening_.Get(), POLLIN, 0}, {wakeRead_.Get(), POLLIN, 0}};
        if (poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (p[1].revents != 0) return;
        os::UniqueFd client(accept4(listening_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (client.Valid()) Answer(std::move(client));
    }
}

void InstanceListener::Answer(os::UniqueFd client) {
    if (!PeerIsUs(client.Get())) return;
    std::string line;
    std::optional<InstanceRequest> request;
    if (ReadLine(client.Get(), MaxRequest, RequestWaitMs, line))
        request = DecodeInstanceRequest(line);
    if (!request) {
        SendAll(client.Get(), "error\n");
        return;
    }
    // The window thread takes it from here; the later start may end as soon as it hears "ok".
    post_(life_.Watch(), [call = onRequest_, request = *request] { call(request); });
    SendAll(client.Get(), "ok\n");
}

}  // namespace services
