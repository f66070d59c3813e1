// The real program under a private X server, with real input and the real libvlc: presets
// clicked with either button, and the stall watchdog against a stream server of the test's own
// on the loopback address. The stations are that server's addresses, so every time the
// program opens a station shows as a request there.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/FrameLayout.h"
#include "platform/WindowSystem.h"
#include "services/support/ChildProcess.h"
#include "services/support/TempDir.h"
#include "support/Xvfb.h"

namespace {

namespace fs = std::filesystem;
using servicetest::ChildProcess;
using Clock = std::chrono::steady_clock;

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A tiny HTTP server on 127.0.0.1 serving one clip under every path. "/stall..." sends the
// first half of the clip at once and then nothing more, holding the connection open; every
// other path sends the whole clip at about twice its playing speed. It counts the requests per
// path, and stops (closing every connection) when destroyed.
class ClipServer {
public:
    explicit ClipServer(std::string clip) : clip_(std::move(clip)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            ::listen(listener_, 8) == 0 &&
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { Accept(); });
    }
    ~ClipServer() {
        stop_ = true;
        acceptor_.join();
        for (std::thread& t : connections_) t.join();
        ::close(listener_);
    }
    int Port() const { return port_; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int Requests(const std::string& path) {
        std::lock_guard lock(mutex_);
        return requests_[path];
    }

private:
    void Accept() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            int client = ::accept(listener_, nullptr, nullptr);
            if (client >= 0) connections_.emplace_back([this, client] { Serve(client); });
        }
    }
    void Serve(int client) {
        std::string request;
        char buffer[1024];
        auto deadline = Clock::now() + std::chrono::seconds(5);
        while (request.find("\r\n\r\n") == std::string::npos && Clock::now() < deadline && !stop_) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, std::size_t(n));
        }
        std::size_t start = request.find(' ');
        std::size_t end = request.find(' ', start + 1);
        std::string path = start == std::string::npos || end == std::string::npos
                               ? std::string()
                               : request.substr(start + 1, end - start - 1);
        {
            std::lock_guard lock(mutex_);
            ++requests_[path];
        }
        // No length and no ranges: a live stream, read once from start to end.
        std::string head = "HTTP/1.0 200 OK\r\nContent-Type: video/x-msvideo\r\n\r\n";
        bool sent = Send(client, head.data(), head.size());
        bool stall = path.rfind("/stall", 0) == 0;
        std::size_t limit = stall ? clip_.size() / 2 : clip_.size();
        // The clip plays six seconds: 4 KiB every 90 ms is about twice that speed.
        for (std::size_t at = 0; sent && at < limit && !stop_; at += 4096) {
            sent = Send(client, clip_.data() + at, std::min<std::size_t>(4096, limit - at));
            if (!stall) std::this_thread::sleep_for(std::chrono::milliseconds(90));
        }
        while (stall && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::close(client);
    }
    static bool Send(int client, const char* data, std::size_t size) {
        return ::send(client, data, size, MSG_NOSIGNAL) == ssize_t(size);
    }

    std::string clip_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread acceptor_;
    std::vector<std::thread> connections_;  // touched by the acceptor thread only until stop
    std::mutex mutex_;
    std::map<std::string, int> requests_;
};

class StationControlGuiTest : public guitest::XvfbTest {
protected:
    servicetest::TempDir dir;
    servicetest::TempDir config;
    std::unique_ptr<ClipServer> server;
    std::unique_ptr<ChildProcess> program;

    void SetUp() override {
        XvfbTest::SetUp();
        if (HasFatalFailure()) return;
        fs::copy(TELVARO_PROGRAM_DIR, dir.Path(),
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        server = std::make_unique<ClipServer>(ReadAll(dir / "testcard.avi"));
        ASSERT_NE(server->Port(), 0);
    }
    void TearDown() override {
        program.reset();
        server.reset();
    }

    // Stations 1..3 are the server's /one, /two and /stall; presets 1 and 2 hold 2 and 3.
    void Start(const std::string& mems) {
        std::ofstream(dir / "tvstations.txt", std::ios::binary)
            << server->Url("/one") << "\r\nOne\r\ntestcard\r\n"
            << server->Url("/two") << "\r\nTwo\r\nnone\r\n"
            << server->Url("/stall") << "\r\nStall\r\nnone\r\n";
        std::ofstream(dir / "mems.txt", std::ios::binary) << mems;
        program = std::make_unique<ChildProcess>(
            dir / "telvaro", std::vector<std::string>{},
            std::vector<std::string>{"XDG_CONFIG_HOME=" + config.Path()});
        ASSERT_TRUE(WaitFor([] { return std::system("timeout 10 xdotool search --onlyvisible "
                                                     "--name '^Telvaro 2.0 FREE$' >/dev/null 2>&1") == 0; },
                            20000));
    }

    // Clicks at a point of the window's client area with the given mouse button.
    static void Click(int x, int y, int button = 1) {
        using namespace platform;
        FrameLayout f = ComputeFrameLayout(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, WS_EX_TOPMOST,
                                           Size{461 + 6, 389 + 6 + SystemMetrics{}.CaptionHeight},
                                           SystemMetrics{});
        std::string command = "timeout 10 xdotool mousemove " + std::to_string(419 + f.Client.Left + x) +
                              " " + std::to_string(123 + f.Client.Top + y) + " click " +
                              std::to_string(button);
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    static void ClickPreset(int k, int button = 1) {
        Click(180 + 28 * ((k - 1) % 10) + 12, 296 + (k <= 10 ? 8 : 36) + 12, button);
    }
    static void ClickPlay() { Click(288 + 30, 296 + 64 + 12); }

    void CloseAndWait() {
        using namespace platform;
        FrameLayout f = ComputeFrameLayout(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, WS_EX_TOPMOST,
                                           Size{461 + 6, 389 + 6 + SystemMetrics{}.CaptionHeight},
                                           SystemMetrics{});
        int x = 419 + (f.CloseButton.Left + f.CloseButton.Right) / 2;
        int y = 123 + (f.CloseButton.Top + f.CloseButton.Bottom) / 2;
        ASSERT_EQ(std::system(("timeout 10 xdotool mousemove " + std::to_string(x) + " " +
                               std::to_string(y) + " click 1").c_str()),
                  0);
        ASSERT_TRUE(program->Wait(20000));
        EXPECT_EQ(program->ExitCode(), 0);
    }
};

std::string Mems(const std::vector<int>& first) {
    std::string text;
    for (int k = 0; k < 20; ++k)
        text += std::to_string(k < int(first.size()) ? first[std::size_t(k)] : 0) + "\r\n";
    return text;
}

TEST_F(StationControlGuiTest, PresetsTuneWithTheLeftButtonStoreWithTheRightAndCloseWrites) {
    Start(Mems({2, 1}));
    ClickPreset(1);  // stopped: selects station 2, opens nothing
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(server->Requests("/two"), 0);
    EXPECT_EQ(server->Requests("/one"), 0);
    ClickPlay();  // plays the station the preset selected
    EXPECT_TRUE(WaitFor([&] { return server->Requests("/two") == 1; }, 10000));
    EXPECT_EQ(server->Requests("/one"), 0);
    ClickPreset(2);  // playing: restarts on station 1
    EXPECT_TRUE(WaitFor([&] { return server->Requests("/one") == 1; }, 10000));
    ClickPreset(20, 3);  // stores station 1 in preset 20
    CloseAndWait();
    EXPECT_EQ(ReadAll(dir / "mems.txt"), Mems({2, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                               0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST_F(StationControlGuiTest, WatchdogRequestsAStalledStreamAgainButNeverOneThatKeepsSending) {
    Start(Mems({1, 3}));
    ClickPreset(1);
    ClickPlay();
    ASSERT_TRUE(WaitFor([&] { return server->Requests("/one") == 1; }, 10000));
    // The clip plays six seconds; a restart of a stream that keeps reporting would come three
    // seconds after a missing report, so five seconds in, there must still be one request.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    EXPECT_EQ(server->Requests("/one"), 1) << "a stream that keeps sending was restarted";

    ClickPreset(2);  // the station that stalls halfway
    ASSERT_TRUE(WaitFor([&] { return server->Requests("/stall") == 1; }, 10000));
    EXPECT_TRUE(WaitFor([&] { return server->Requests("/stall") >= 2; }, 40000))
        << "the stalled stream was not requested again";
    CloseAndWait();
}

}  // namespace
