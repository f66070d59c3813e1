#pragma once

// The real program started from a copy of its directory under a private X server, with its
// settings in a private folder; the test moves and clicks the real pointer (xdotool) and reads
// the screen back.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Xvfb.h"
#include "platform/Color.h"
#include "platform/FrameLayout.h"
#include "platform/WindowSystem.h"
#include "platform/x11/X11Backend.h"
#include "services/support/ChildProcess.h"
#include "services/support/TempDir.h"

namespace guitest {

inline bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The port of the program's built-in server host when that host is on the loopback address
// (a test can play the server then), else 0.
inline int BuiltInLoopbackPort() {
    const std::string host = TELVARO_SERVER_HOST;
    const std::string loopback = "127.0.0.1:";
    if (host.rfind(loopback, 0) != 0) return 0;
    return std::atoi(host.c_str() + loopback.size());
}

inline bool RunCommand(const std::string& command) {
    return std::system(("timeout 10 " + command).c_str()) == 0;
}

class RunningProgramTest : public XvfbTest {
protected:
    static constexpr const char* Title = "Telvaro 2.0 FREE";
    // Where a first start places the window, and its size with the frame.
    static constexpr platform::Point WindowOrigin{419, 123};

    servicetest::TempDir dir;
    servicetest::TempDir config;
    std::unique_ptr<servicetest::ChildProcess> program;
    std::unique_ptr<platform::Backend> screen;
    platform::Point client;  // the window's client origin on the screen

    // Copies the program; prepare() may change the copy before it starts. extraEnv: more
    // "NAME=value" for the program's environment.
    void StartProgram(const std::function<void(const std::filesystem::path&)>& prepare = {},
                      const std::vector<std::string>& extraEnv = {}) {
        namespace fs = std::filesystem;
        fs::copy(TELVARO_PROGRAM_DIR, dir.Path(),
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        if (prepare) prepare(dir.Path());
        std::vector<std::string> env{"XDG_CONFIG_HOME=" + config.Path(),
                                     "XDG_CACHE_HOME=" + config.Path()};
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        program = std::make_unique<servicetest::ChildProcess>(dir / "telvaro",
                                                              std::vector<std::string>{}, env);
        screen = platform::CreateX11Backend();
        using namespace platform;
        const FrameLayout f = ComputeFrameLayout(
            WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, WS_EX_TOPMOST,
            Size{461 + 6, 389 + 6 + SystemMetrics{}.CaptionHeight}, SystemMetrics{});
        client = {WindowOrigin.X + f.Client.Left, WindowOrigin.Y + f.Client.Top};
    }
    bool WaitForMainWindow() {
        return WaitFor([] { return WindowShown(Title); }, 60000);
    }
    // The geometry of the visible window with this title, on the screen.
    static platform::Rect WindowNamed(const std::string& title) {
        const std::string command = "timeout 10 xdotool search --onlyvisible --name '^" + title +
                                    "$' getwindowgeometry --shell 2>/dev/null | tail -5";
        FILE* out = ::popen(command.c_str(), "r");
        int x = 0, y = 0, w = 0, h = 0;
        char line[128];
        while (out && std::fgets(line, sizeof line, out)) {
            std::sscanf(line, "X=%d", &x);
            std::sscanf(line, "Y=%d", &y);
            std::sscanf(line, "WIDTH=%d", &w);
            std::sscanf(line, "HEIGHT=%d", &h);
        }
        if (out) ::pclose(out);
        return platform::Rect::FromSize(x, y, w, h);
    }
    static bool WindowShown(const std::string& title) {
        return RunCommand("xdotool search --onlyvisible --name '^" + title + "$' >/dev/null 2>&1");
    }
    void TearDown() override {
        screen.reset();
        program.reset();
    }

    // What the screen shows of a rectangle of the screen.
    platform::Bitmap32 GrabScreen(const platform::Rect& r) { return screen->GrabScreen(r); }
    // What the screen shows of a rectangle of the window's client area.
    platform::Bitmap32 Grab(const platform::Rect& r) {
        return GrabScreen(r.Offset(client.X, client.Y));
    }
    // Moves the pointer to a screen point, then runs the xdotool actions in `then`, and lets the
    // program answer.
    void PointerAt(platform::Point screenPoint, const std::string& then = {}, int settleMs = 400) {
        ASSERT_TRUE(RunCommand("xdotool mousemove " + std::to_string(screenPoint.X) + " " +
                               std::to_string(screenPoint.Y) + " " + then));
        std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    }
    // The same for a point of the client area.
    void Pointer(int x, int y, const std::string& then = {}) {
        PointerAt({client.X + x, client.Y + y}, then);
    }

    // The plain frame's active caption colour.
    static platform::Pixel PlainCaption() {
        return platform::ColorToPixel(
                   platform::ResolveColor(platform::SystemColor(platform::COLOR_ACTIVECAPTION))) &
               0xFFFFFF;
    }
    // How many pixels along a row of a window's caption strip show the plain caption colour.
    int PlainCaptionPixels(const platform::Rect& window) {
        const platform::Bitmap32 caption = GrabScreen(
            platform::Rect::FromSize(window.Left + 10, window.Top + 5, window.Width() - 40, 1));
        int plain = 0;
        for (int x = 0; x < caption.Width(); ++x)
            plain += (caption.GetPixel(x, 0) & 0xFFFFFF) == PlainCaption();
        return plain;
    }

    // A message box titled "Telvaro" comes up within timeoutMs wearing the skin's caption, and
    // Enter closes it.
    void ExpectSkinnedBoxThatEnterCloses(int timeoutMs) {
        ASSERT_TRUE(WaitFor([] { return WindowShown("Telvaro"); }, timeoutMs)) << "no box came";
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const platform::Rect box = WindowNamed("Telvaro");
        ASSERT_GT(box.Width(), 0);
        EXPECT_EQ(PlainCaptionPixels(box), 0) << "the caption is not the skin's";
        ASSERT_TRUE(RunCommand("xdotool key Return"));
        EXPECT_TRUE(WaitFor([] { return !WindowShown("Telvaro"); }, 5000));
    }

    static bool Same(const platform::Bitmap32& a, const platform::Bitmap32& b) {
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x)
                if ((a.GetPixel(x, y) & 0xFFFFFF) != (b.GetPixel(x, y) & 0xFFFFFF)) return false;
        return true;
    }
};

}  // namespace guitest
