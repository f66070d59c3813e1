// The real program under a private X server, with real input and the real libvlc: presets
// clicked with either button, against a stream server of the test's own on the loopback
// address. The stations are that server's addresses, so every time the program opens a
// station shows as a request there. The stall watchdog against that server is tested headless
// (tests/app/StationControlTest.cpp).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "app/support/StreamServer.h"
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

class StationControlGuiTest : public guitest::XvfbTest {
protected:
    servicetest::TempDir dir;
    servicetest::TempDir config;
    std::unique_ptr<apptest::StreamServer> server;
    std::unique_ptr<ChildProcess> program;

    void SetUp() override {
        XvfbTest::SetUp();
        if (HasFatalFailure()) return;
        fs::copy(TELVARO_PROGRAM_DIR, dir.Path(),
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        server = std::make_unique<apptest::StreamServer>(ReadAll(dir / "testcard.avi"));
    }
    void TearDown() override {
        program.reset();
        server.reset();
    }

    // Stations 1..3 are the server's /one, /two and /stall; `mems` is the presets file.
    void Start(const std::string& mems) {
        std::ofstream(dir / "tvstations.txt", std::ios::binary)
            << server->Url("/one") << "\r\nOne\r\ntestcard\r\n"
            << server->Url("/two") << "\r\nTwo\r\nnone\r\n"
            << server->Url("/stall") << "\r\nStall\r\nnone\r\n";
        std::ofstream(dir / "mems.txt", std::ios::binary) << mems;
        // No station opened ahead of time: every request the server counts is a tune.
        fs::create_directories(fs::path(config.Path()) / "telvaro");
        std::ofstream(fs::path(config.Path()) / "telvaro" / "telvaro.INI", std::ios::binary)
            << "[Player]\r\nWarmStations=0\r\n";
        program = std::make_unique<ChildProcess>(
            dir / "telvaro", std::vector<std::string>{},
            std::vector<std::string>{"XDG_CONFIG_HOME=" + config.Path()});
        ASSERT_TRUE(WaitFor(
            [] {
                return std::system(
                           "timeout 10 xdotool search --onlyvisible "
                           "--name '^Telvaro 2.0 FREE$' >/dev/null 2>&1") == 0;
            },
            20000));
    }

    // Clicks at a point of the window's client area with the given mouse button.
    static void Click(int x, int y, int button = 1) {
        using namespace platform;
        FrameLayout f = ComputeFrameLayout(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, WS_EX_TOPMOST,
                                           Size{461 + 6, 389 + 6 + SystemMetrics{}.CaptionHeight},
                                           SystemMetrics{});
        std::string command =
            "timeout 10 xdotool mousemove " + std::to_string(419 + f.Client.Left + x) + " " +
            std::to_string(123 + f.Client.Top + y) + " click " + std::to_string(button);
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
                               std::to_string(y) + " click 1")
                                  .c_str()),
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
    EXPECT_EQ(ReadAll(dir / "mems.txt"),
              Mems({2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
}

}  // namespace
