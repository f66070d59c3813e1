// The real program closed while the update check is stuck in a transfer: the program web server
// (a server of the test's own on the program's built-in loopback host) sends half of the news
// and then goes silent. The close box must end the program at once with every file as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "../os/support/HttpTestServer.h"
#include "platform/FrameLayout.h"
#include "platform/WindowSystem.h"
#include "services/support/ChildProcess.h"
#include "services/support/TempDir.h"
#include "support/RunningProgram.h"

namespace {

namespace fs = std::filesystem;
using servicetest::ChildProcess;
using testsupport::HttpTestServer;
using Clock = std::chrono::steady_clock;

// Checks `done` before each 20 ms sleep and only gives up once the deadline has passed, so the
// condition is always tried at least once, even with a zero timeout.
bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Any window id that xdotool prints means a visible window with exactly this title exists; a
// failed popen, a missing xdotool or the 10 s timeout all leave `out` empty and count as not
// visible.
bool MainWindowVisible() {
    std::string out;
    if (std::FILE* p = ::popen("timeout 10 xdotool search --onlyvisible --name "
                               "'^Telvaro 2.0 FREE$' 2>/dev/null",
                               "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        ::pclose(p);
    }
    return !out.empty();
}

// Maps each regular file's path, relative to `dir`, to its bytes, so comparing two snapshots
// catches a file changed, added or removed anywhere below.
std::map<std::string, std::string> FilesOf(const fs::path& dir) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ostringstream bytes;
        bytes << std::ifstream(entry.path(), std::ios::binary).rdbuf();
        contents[fs::relative(entry.path(), dir).string()] = bytes.str();
    }
    return contents;
}

class UpdateCloseTest : public guitest::XvfbTest {};

TEST_F(UpdateCloseTest, ClosingDuringAStalledTransferEndsAtOnceAndChangesNoFile) {
    // Zero means the program talks to a host that is not loopback, so there is no server the test
    // could stand in for.
    int port = guitest::BuiltInLoopbackPort();
    if (port == 0)
        GTEST_SKIP() << "the program was built for the server " << TELVARO_SERVER_HOST
                     << ", not one on 127.0.0.1 that a test can play";
    std::unique_ptr<HttpTestServer> server;
    // The server binds the program's fixed port; if that fails, FAIL ends the test rather than
    // letting it wait on a check that can never connect.
    try {
        server = std::make_unique<HttpTestServer>(port);
    } catch (const std::exception& e) {
        FAIL() << "cannot play the program's server on port " << port << ": " << e.what();
    }
    server->Serve("/files/update.txt", "a marker the program has never seen\r\n");
    server->Set("/files/info.txt",
                {200, std::string(256 * 1024, 'n'), HttpTestServer::Mode::Stall});
    server->Serve("/files/tvstations.txt", "testcard.avi\r\nTest\r\ntestcard\r\n");

    // `config` becomes XDG_CONFIG_HOME, so no stored window position exists and the window opens
    // where the click coordinates below expect.
    servicetest::TempDir dir, config;
    fs::copy(TELVARO_PROGRAM_DIR, dir.Path(),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    // Taken before the program starts, so anything it writes later shows up in the final
    // comparison.
    const auto before = FilesOf(dir.Path());
    std::string program = dir / "telvaro";
    ChildProcess run(program, {program}, {"XDG_CONFIG_HOME=" + config.Path()});
    ASSERT_TRUE(WaitFor(MainWindowVisible, 20000));

    // Where the window first opens (no position stored): its frame, the check button on the
    // information panel and the close box.
    using namespace platform;
    FrameLayout f =
        ComputeFrameLayout(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, WS_EX_TOPMOST,
                           Size{461 + 6, 389 + 6 + SystemMetrics{}.CaptionHeight}, SystemMetrics{});
    // The window's outer origin is (419, 123); the check button's centre is its client offset plus
    // half its size, for example 217 / 2 = 108 across.
    int checkX = 419 + f.Client.Left + 232 + 217 / 2, checkY = 123 + f.Client.Top + 32 + 37 / 2;
    int closeX = 419 + (f.CloseButton.Left + f.CloseButton.Right) / 2;
    int closeY = 123 + (f.CloseButton.Top + f.CloseButton.Bottom) / 2;
    auto click = [](int x, int y) {
        return std::system(("timeout 10 xdotool mousemove " + std::to_string(x) + " " +
                            std::to_string(y) + " click 1")
                               .c_str());
    };
    ASSERT_EQ(click(checkX, checkY), 0);
    // The request log proves the check has reached the stalled transfer before the close is tried.
    ASSERT_TRUE(WaitFor(
        [&] {
            auto r = server->Requests();
            return std::find(r.begin(), r.end(), "/files/info.txt") != r.end();
        },
        10000))
        << "the check never asked for the news";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // half sent, then silence
    ASSERT_TRUE(run.Running());

    // Wait allows 5 s so a hang fails clearly, while the one-second check below is what defines
    // closing "at once".
    auto clicked = Clock::now();
    ASSERT_EQ(click(closeX, closeY), 0);
    ASSERT_TRUE(run.Wait(5000)) << "the program did not end";
    EXPECT_LT(Clock::now() - clicked, std::chrono::seconds(1));
    EXPECT_EQ(run.ExitCode(), 0);
    EXPECT_EQ(FilesOf(dir.Path()), before) << "a local file changed";
}

}  // namespace
