// The real program, started twice, closed by its close box, and started without its station
// list: what a user sees on a desktop.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/FrameLayout.h"
#include "platform/WindowSystem.h"
#include "services/support/ChildProcess.h"
#include "services/support/TempDir.h"
#include "support/Xvfb.h"

namespace {

namespace fs = std::filesystem;
using servicetest::ChildProcess;

std::string Capture(const std::string& command) {
    std::string out;
    if (std::FILE* p = ::popen(("timeout 10 " + command + " 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        ::pclose(p);
    }
    return out;
}

int VisibleWindows(const std::string& namePattern) {
    std::istringstream ids(Capture("xdotool search --onlyvisible --name '" + namePattern + "'"));
    int count = 0;
    for (std::string line; std::getline(ids, line);) count += !line.empty();
    return count;
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

class ProgramTest : public guitest::XvfbTest {
protected:
    servicetest::TempDir dir;
    servicetest::TempDir config;
    std::string program;

    void SetUp() override {
        XvfbTest::SetUp();
        if (HasFatalFailure()) return;
        // A program directory of our own, so its data files can be changed freely.
        fs::copy(TELVARO_PROGRAM_DIR, dir.Path(),
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        program = dir / "telvaro";
    }
    std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& arguments = {},
                                        const std::vector<std::string>& extraEnv = {}) {
        std::vector<std::string> env{"XDG_CONFIG_HOME=" + config.Path(),
                                     "XDG_CACHE_HOME=" + config.Path() + "/cache"};
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        return std::make_unique<ChildProcess>(program, arguments, env);
    }
    // The close box of the main window where it first opens (no position stored yet).
    static std::string CloseBox() {
        using namespace platform;
        FrameLayout f = ComputeFrameLayout(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, WS_EX_TOPMOST,
                                           Size{461 + 6, 389 + 6 + SystemMetrics{}.CaptionHeight},
                                           SystemMetrics{});
        int x = 419 + (f.CloseButton.Left + f.CloseButton.Right) / 2;
        int y = 123 + (f.CloseButton.Top + f.CloseButton.Bottom) / 2;
        return "mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1";
    }
};

TEST_F(ProgramTest, SecondStartEndsAtOnceAndClosingWritesThePresets) {
    auto first = Start();
    ASSERT_TRUE(WaitFor([] { return VisibleWindows("^Telvaro 2.0 FREE$") == 1; }, 20000));
    std::string size =
        Capture("xdotool search --onlyvisible --name '^Telvaro 2.0 FREE$' getwindowgeometry");
    EXPECT_NE(size.find("Geometry: 467x417"), std::string::npos) << size;

    auto second = Start();
    ASSERT_TRUE(second->Wait(10000));
    EXPECT_EQ(second->ExitCode(), 0);
    EXPECT_EQ(VisibleWindows("^Telvaro 2.0 FREE$"), 1);
    EXPECT_TRUE(first->Running());

    fs::remove(dir / "mems.txt");  // closing writes it anew from the presets read at start
    { std::ofstream(dir / "mems.txt", std::ios::binary) << "placeholder\n"; }
    ASSERT_EQ(std::system(("timeout 10 xdotool " + CloseBox()).c_str()), 0);
    ASSERT_TRUE(first->Wait(15000));
    EXPECT_EQ(first->ExitCode(), 0);
    std::ifstream in(dir / "mems.txt", std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(
        written, "1\r\n2\r\n3\r\n" + [] {
            std::string rest;
            for (int i = 0; i < 17; ++i) rest += "0\r\n";
            return rest;
        }());
}

TEST_F(ProgramTest, APlaylistOpenedWhileTheProgramRunsGoesToTheRunningWindow) {
    auto first = Start();
    ASSERT_TRUE(WaitFor([] { return VisibleWindows("^Telvaro 2.0 FREE$") == 1; }, 20000));
    const fs::path playlist = dir / "opened.m3u";
    {
        std::ofstream(playlist, std::ios::binary)
            << "#EXTM3U\n#EXTINF:-1,Opened One\nhttp://127.0.0.1:9/one\n"
               "#EXTINF:-1,Opened Two\nhttp://127.0.0.1:9/two\n";
    }

    // The second start hands the file over and ends; the running window reads it and says so.
    auto second = Start({playlist.string()});
    ASSERT_TRUE(second->Wait(10000));
    EXPECT_EQ(second->ExitCode(), 0);
    ASSERT_TRUE(WaitFor([] { return VisibleWindows("^Telvaro$") == 1; }, 10000))
        << "the running window tells how many stations it read";
    std::ifstream in(dir / "tvstations.txt", std::ios::binary);
    const std::string list((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(list.find("http://127.0.0.1:9/one\r\nOpened One\r\n"), 0u) << list;
    EXPECT_NE(list.find("http://127.0.0.1:9/two\r\nOpened Two\r\n"), std::string::npos) << list;
    EXPECT_TRUE(first->Running());
    ASSERT_EQ(std::system("timeout 10 xdotool key Return"), 0);
    ASSERT_TRUE(WaitFor([] { return VisibleWindows("^Telvaro$") == 0; }, 10000));

    // A start without a file only brings the running window forward.
    auto third = Start();
    ASSERT_TRUE(third->Wait(10000));
    EXPECT_EQ(third->ExitCode(), 0);
    EXPECT_EQ(VisibleWindows("^Telvaro 2.0 FREE$"), 1);

    ASSERT_EQ(std::system(("timeout 10 xdotool " + CloseBox()).c_str()), 0);
    ASSERT_TRUE(first->Wait(15000));
    EXPECT_EQ(first->ExitCode(), 0);
}

// Started from the desktop nobody reads stderr: a start that cannot go on says why in a box.
TEST_F(ProgramTest, AStartWithoutAUsableDataFolderSaysWhyInABox) {
    // An installed program keeps the user's files in the data folder, which cannot be made
    // under a plain file.
    { std::ofstream(dir / "installed") << ""; }
    { std::ofstream(config / "not-a-folder") << "x"; }
    auto run = Start({}, {"XDG_DATA_HOME=" + (config / "not-a-folder")});
    ASSERT_TRUE(WaitFor([] { return VisibleWindows("^Telvaro$") == 1; }, 20000))
        << "no box; exit code " << (run->Wait(0) ? run->ExitCode() : -1);
    EXPECT_TRUE(run->Running());
    ASSERT_EQ(std::system("timeout 10 xdotool key Return"), 0);
    ASSERT_TRUE(run->Wait(10000));
    EXPECT_EQ(run->ExitCode(), 1);
    EXPECT_EQ(VisibleWindows("^Telvaro 2.0 FREE$"), 0);
}

TEST_F(ProgramTest, MissingStationListShowsOneErrorBoxAndTheWindowStillOpens) {
    fs::remove(dir / "tvstations.txt");
    std::string before;
    {
        std::ifstream in(dir / "mems.txt", std::ios::binary);
        before.assign((std::istreambuf_iterator<char>(in)), {});
    }
    auto run = Start();
    ASSERT_TRUE(WaitFor([] { return VisibleWindows("^Telvaro$") == 1; }, 20000));
    EXPECT_EQ(VisibleWindows("^Telvaro 2.0 FREE$"), 0);  // the box comes while the window is made
    ASSERT_EQ(std::system("timeout 10 xdotool key Return"), 0);
    ASSERT_TRUE(WaitFor([] { return VisibleWindows("^Telvaro 2.0 FREE$") == 1; }, 10000));
    EXPECT_EQ(VisibleWindows("^Telvaro$"), 0);
    ASSERT_EQ(std::system(("timeout 10 xdotool " + CloseBox()).c_str()), 0);
    ASSERT_TRUE(run->Wait(15000));
    EXPECT_EQ(run->ExitCode(), 0);
    // The presets were never read, so the user's preset file stays as it was.
    std::ifstream in(dir / "mems.txt", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), before);
}

}  // namespace
