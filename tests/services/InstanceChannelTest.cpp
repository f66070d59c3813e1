// A later start of the program talks to the copy that runs over a local channel: what goes over
// it, what the running copy accepts, and what happens when nobody or somebody else listens.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "services/InstanceChannel.h"

namespace {

using services::HandOver;
using services::InstanceRequest;

// Stands in for the window thread's queue: calls posted from the listener's thread wait here
// until the test's own thread runs them, if their owner still lives then.
class WindowQueue {
public:
    void Post(platform::LifeWatch owner, std::function<void()> call) {
        std::lock_guard lock(mutex_);
        calls_.push_back({std::move(owner), std::move(call)});
        posted_.notify_one();
    }
    bool WaitForCall(std::chrono::milliseconds wait) {
        std::unique_lock lock(mutex_);
        return posted_.wait_for(lock, wait, [this] { return !calls_.empty(); });
    }
    void RunAll() {
        std::deque<Posted> calls;
        {
            std::lock_guard lock(mutex_);
            calls.swap(calls_);
        }
        for (Posted& posted : calls)
            if (posted.Owner.Alive()) posted.Call();
    }
    platform::PostToWindowThread Poster() {
        return [this](platform::LifeWatch owner, std::function<void()> call) {
            Post(std::move(owner), std::move(call));
        };
    }

private:
    struct Posted {
        platform::LifeWatch Owner;
        std::function<void()> Call;
    };
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Posted> calls_;
};

// A channel name no other test run uses.
std::string TestChannel(const char* what) {
    return services::InstanceChannelName("test-" + std::to_string(::getpid()) + "-" + what);
}

// Sends raw bytes to the channel as a misbehaving client would and returns the answer.
std::string SendRaw(const std::string& channel, const std::string& bytes) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, channel.data(), channel.size());
    socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + channel.size());
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
        if (!bytes.empty()) (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        char buffer[64];
        ssize_t n;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            answer.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return answer;
}

TEST(InstanceChannelTest, OnlyWholeRaiseOrOpenLinesWithAnAbsolutePathAreRequests) {
    struct Case {
        std::string line;
        bool accepted;
        std::string playlist;
    };
    const Case cases[] = {
        {"raise\n", true, ""},
        {"open /home/user/TV/list.m3u\n", true, "/home/user/TV/list.m3u"},
        {"open /home/user/Seznam stanic ČT.m3u8\n", true, "/home/user/Seznam stanic ČT.m3u8"},
        {"raise", false, ""},             // no line end: cut off
        {"open list.m3u\n", false, ""},   // relative: whose folder?
        {"open \n", false, ""},           // no path
        {"open /a\tb.m3u\n", false, ""},  // control characters
        {"open /a\rb.m3u\n", false, ""},
        {"open /a.m3u\nraise\n", false, ""},  // two lines
        {"delete /home/user\n", false, ""},
        {"open /" + std::string(5000, 'a') + "\n", false, ""},
    };
    for (const Case& c : cases) {
        std::optional<InstanceRequest> request = services::DecodeInstanceRequest(c.line);
        EXPECT_EQ(request.has_value(), c.accepted) << c.line;
        if (request) {
            EXPECT_EQ(request->Playlist, c.playlist);
            EXPECT_EQ(services::EncodeInstanceRequest(*request), c.line);
        }
    }
}

TEST(InstanceChannelTest, ARequestReachesTheWindowThreadAndTheLaterStartHearsItWasTaken) {
    WindowQueue window;
    std::vector<std::string> taken;
    const std::string channel = TestChannel("taken");
    services::InstanceListener listener(
        channel, window.Poster(), [&](const InstanceRequest& r) { taken.push_back(r.Playlist); });
    ASSERT_TRUE(listener.Listening());

    EXPECT_EQ(services::HandToRunningCopy(channel, {"/tmp/list.m3u"}), HandOver::Taken);
    EXPECT_EQ(services::HandToRunningCopy(channel, {}), HandOver::Taken);
    ASSERT_TRUE(window.WaitForCall(std::chrono::seconds(5)));
    EXPECT_TRUE(taken.empty()) << "nothing runs on the listener's own thread";
    window.RunAll();
    EXPECT_EQ(taken, (std::vector<std::string>{"/tmp/list.m3u", ""}));

    // Garbage, or a client that never says anything, is answered with a refusal and reaches
    // nobody.
    EXPECT_EQ(SendRaw(channel, "format c:\n"), "error\n");
    EXPECT_EQ(SendRaw(channel, ""), "error\n");
    EXPECT_EQ(SendRaw(channel, std::string(8000, 'x')), "error\n");
    window.RunAll();
    EXPECT_EQ(taken.size(), 2u);
}

TEST(InstanceChannelTest, WithoutAListenerTheStartGoesOnAndASecondListenerGetsNoChannel) {
    const std::string channel = TestChannel("alone");
    EXPECT_EQ(services::HandToRunningCopy(channel, {}), HandOver::NobodyListens);

    WindowQueue window;
    services::InstanceListener first(channel, window.Poster(), [](const InstanceRequest&) {});
    services::InstanceListener second(channel, window.Poster(), [](const InstanceRequest&) {});
    EXPECT_TRUE(first.Listening());
    EXPECT_FALSE(second.Listening());
}

TEST(InstanceChannelTest, ARequestStillQueuedWhenTheListenerEndsIsDropped) {
    WindowQueue window;
    int calls = 0;
    const std::string channel = TestChannel("ended");
    {
        services::InstanceListener listener(channel, window.Poster(),
                                            [&](const InstanceRequest&) { ++calls; });
        ASSERT_EQ(services::HandToRunningCopy(channel, {}), HandOver::Taken);
        ASSERT_TRUE(window.WaitForCall(std::chrono::seconds(5)));
    }
    window.RunAll();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(services::HandToRunningCopy(channel, {}), HandOver::NobodyListens);
}

}  // namespace
