// The real program when the session ends under it: a SIGTERM (logout, shutdown) or a lost X
// connection must not lose the presets or the window position.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "services/support/ChildProcess.h"
#include "services/support/TempDir.h"
#include "support/Xvfb.h"

namespace {

namespace fs = std::filesystem;
using servicetest::ChildProcess;

// Runs the command through the shell under a 10 s timeout with stderr discarded, and returns its
// stdout. The result is empty when the pipe cannot be opened.
std::string Capture(const std::string& command) {
    std::string out;
    if (std::FILE* p = ::popen(("timeout 10 " + command + " 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        ::pclose(p);
    }
    return out;
}

bool MainWindowVisible() {
    // xdotool prints one id per matching window, so any output means the main window is showing.
    return !Capture("xdotool search --onlyvisible --name '^Telvaro 2.0 FREE$'").empty();
}

// Polls every 50 ms. It returns true as soon as done() holds, and false only once the deadline has
// passed with done() still false.
bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

class SessionEndTest : public guitest::XvfbTest {
protected:
    servicetest::TempDir dir;
    servicetest::TempDir config;
    // The shipped preset file, read before any run, which every save must restore byte for byte.
    std::string presetsAtStart;

    void SetUp() override {
        XvfbTest::SetUp();
        if (HasFatalFailure()) return;
        fs::copy(TELVARO_PROGRAM_DIR, dir.Path(),
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        presetsAtStart = servicetest::ReadFile(dir / "mems.txt");
    }
    std::unique_ptr<ChildProcess> Start() {
        std::string program = dir / "telvaro";
        return std::make_unique<ChildProcess>(
            program, std::vector<std::string>{program},
            std::vector<std::string>{"XDG_CONFIG_HOME=" + config.Path()});
    }
    // Once the program runs, the file on disk is replaced: only a write at the end of the
    // session brings the presets read at start back.
    void SpoilPresetFile() { std::ofstream(dir / "mems.txt", std::ios::binary) << "spoilt\n"; }
    // The window is never moved, so the stored position must be the one it first opens at,
    // 419,123.
    void ExpectSessionSaved() {
        EXPECT_EQ(servicetest::ReadFile(dir / "mems.txt"), presetsAtStart);
        std::string store = servicetest::ReadFile(config / "telvaro/telvaro.INI");
        EXPECT_NE(store.find("[TFormTV]"), std::string::npos) << store;
        EXPECT_NE(store.find("NormPos=419,123,"), std::string::npos) << store;
    }
};

TEST_F(SessionEndTest, TerminationSignalsCloseTheWindowSavingEverything) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE("signal " + std::to_string(signal));
        // Each signal starts from an empty store and the shipped presets, so an earlier run's save
        // cannot satisfy a later check.
        fs::remove_all(config / "telvaro");
        std::ofstream(dir / "mems.txt", std::ios::binary) << presetsAtStart;
        auto run = Start();
        ASSERT_TRUE(WaitFor(MainWindowVisible, 20000));
        SpoilPresetFile();
        // Sent only once the window shows and the preset file is spoilt, so the program must write
        // on its way out. Exit code 0 means it ended normally.
        ASSERT_EQ(::kill(run->Pid(), signal), 0);
        ASSERT_TRUE(run->Wait(10000)) << "the program did not end";
        EXPECT_EQ(run->ExitCode(), 0);
        ExpectSessionSaved();
    }
}

TEST_F(SessionEndTest, LosingTheDisplaySavesBeforeTheProgramEnds) {
    auto display = std::make_unique<guitest::Xvfb>();  // a server of its own, to be taken away
    ASSERT_TRUE(display->Running()) << display->Error();
    auto run = Start();
    ASSERT_TRUE(WaitFor(MainWindowVisible, 20000));
    SpoilPresetFile();
    // Taking the server away while the program runs. No exit code is required here, only that it
    // ends and has saved first.
    display.reset();
    ASSERT_TRUE(run->Wait(10000)) << "the program did not end";
    ExpectSessionSaved();
}

}  // namespace
