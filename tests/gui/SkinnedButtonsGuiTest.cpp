// The real program under a private X server, with real pointer moves and clicks: the skinned
// buttons change their faces as the user works them, read back from the screen.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/FrameLayout.h"
#include "platform/WindowSystem.h"
#include "platform/x11/X11Backend.h"
#include "services/support/ChildProcess.h"
#include "services/support/TempDir.h"
#include "support/Xvfb.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using platform::Bitmap32;
using platform::Rect;

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

class SkinnedButtonsGuiTest : public guitest::XvfbTest {
protected:
    servicetest::TempDir dir;
    servicetest::TempDir config;
    std::unique_ptr<servicetest::ChildProcess> program;
    std::unique_ptr<platform::Backend> screen;
    platform::Point client;  // the window's client origin on the screen

    void SetUp() override {
        XvfbTest::SetUp();
        if (HasFatalFailure()) return;
        fs::copy(TELVARO_PROGRAM_DIR, dir.Path(),
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        program = std::make_unique<servicetest::ChildProcess>(
            dir / "telvaro", std::vector<std::string>{},
            std::vector<std::string>{"XDG_CONFIG_HOME=" + config.Path()});
        ASSERT_TRUE(WaitFor([] { return std::system("timeout 10 xdotool search --onlyvisible "
                                                     "--name '^Telvaro 2.0 FREE$' >/dev/null 2>&1") == 0; },
                            20000));
        screen = platform::CreateX11Backend();
        using namespace platform;
        const FrameLayout f = ComputeFrameLayout(
            WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, WS_EX_TOPMOST,
            Size{461 + 6, 389 + 6 + SystemMetrics{}.CaptionHeight}, SystemMetrics{});
        client = {419 + f.Client.Left, 123 + f.Client.Top};  // where a first start places it
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    void TearDown() override {
        screen.reset();
        program.reset();
    }

    // What the screen shows of a control's rectangle (client coordinates of the window).
    Bitmap32 Grab(const Rect& r) { return screen->GrabScreen(r.Offset(client.X, client.Y)); }
    void Pointer(int x, int y, const std::string& then = {}) {
        const std::string command = "timeout 10 xdotool mousemove " + std::to_string(client.X + x) +
                                    " " + std::to_string(client.Y + y) + " " + then;
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));  // fades take 50 ms
    }
    static bool Same(const Bitmap32& a, const Bitmap32& b) {
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x)
                if ((a.GetPixel(x, y) & 0xFFFFFF) != (b.GetPixel(x, y) & 0xFFFFFF)) return false;
        return true;
    }
    static bool Light(platform::Pixel p) {
        return ((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) > 150 && (p & 0xFF) > 150;
    }
};

TEST_F(SkinnedButtonsGuiTest, HoverAndMuteChangeTheFacesOnTheScreen) {
    // Preset 5, in the panel that starts 296 down the client area.
    const Rect preset = Rect::FromSize(180 + 28 * 4, 296 + 8, 25, 25);
    Pointer(100, 100);
    const Bitmap32 normal = Grab(preset);
    Pointer(preset.Left + 12, preset.Top + 12);
    const Bitmap32 hot = Grab(preset);
    EXPECT_FALSE(Same(normal, hot)) << "hovering left the preset's face as it was";
    Pointer(100, 100);
    EXPECT_TRUE(Same(normal, Grab(preset)));

    // The mute button's loudspeaker: its tip (12, 3) is drawn at (16 + 12, 2 + 3) normally and
    // one pixel right and down while muted, where the normal face shows the button behind.
    const Rect mute = Rect::FromSize(180, 296 + 64, 53, 25);
    Pointer(mute.Left + 5, mute.Top + 5, "click 1");
    Pointer(100, 100);
    Bitmap32 shot = Grab(mute);
    EXPECT_TRUE(Light(shot.GetPixel(29, 6))) << "the glyph is not drawn pressed";
    Pointer(mute.Left + 5, mute.Top + 5, "click 1");
    Pointer(100, 100);
    shot = Grab(mute);
    EXPECT_TRUE(Light(shot.GetPixel(28, 5)));
    EXPECT_FALSE(Light(shot.GetPixel(29, 6))) << "the glyph stayed pressed after unmuting";
}

}  // namespace
