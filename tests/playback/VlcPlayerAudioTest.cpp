// The player panel with a real audio output: a PulseAudio server of its own with a null sink,
// started here. libvlc 3 drops its audio output at every Play and makes a new one when the new
// stream has sound; the level and mute state asked of the panel must reach each new output.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "framework/support/HeadlessApp.h"
#include "playback/LibvlcRuntime.h"
#include "playback/VlcLibrary.h"
#include "playback/VlcPlayerPanel.h"
#include "playback/support/SystemLibvlc.h"
#include "services/support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using playback::PlayerState;
using playback::TVlcPlayer;

using playbacktest::SystemLibvlcPath;

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return "";
}

class VlcPlayerAudioTest : public testsupport::HeadlessApp {
protected:
    // This test's libvlc runtime: where libvlc comes from and who hears of the panels' calls.
    std::optional<playback::LibvlcRuntime> libvlc;
    fs::path root;
    std::unique_ptr<servicetest::ChildProcess> pulse;
    TVlcPlayer* player = nullptr;

    void SetUp() override {
        HeadlessApp::SetUp();
        root = fs::temp_directory_path() / ("telvaro-audio-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "program");
        fs::create_directories(root / "runtime" / "pulse");
        StartPulse();
        std::string systemLibvlc = SystemLibvlcPath();
        ASSERT_FALSE(systemLibvlc.empty()) << "libvlc is not installed";
        fs::create_symlink(systemLibvlc, root / "program" / playback::LibvlcFileName);
        // Two stations: the shipped test card (it has a tone) and a copy of it.
        fs::copy_file(fs::path(TELVARO_PROGRAM_DIR) / "testcard.avi", root / "one.avi");
        fs::copy_file(fs::path(TELVARO_PROGRAM_DIR) / "testcard.avi", root / "two.avi");
        libvlc.emplace(playback::PlaybackServices{(root / "program").string()});
    }

    void TearDown() override {
        HeadlessApp::TearDown();  // frees the player before its sound server goes
        libvlc.reset();
        pulse.reset();
        fs::remove_all(root);
    }

    void StartPulse() {
        std::string program = FindProgram("pulseaudio");
        ASSERT_FALSE(program.empty())
            << "pulseaudio is not installed: this test needs a real audio output "
               "(scripts/install-deps.sh installs it)";
        std::string runtime = (root / "runtime").string();
        std::string socket = (root / "runtime" / "pulse" / "native").string();
        // libvlc in this process finds the server through these.
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("PULSE_RUNTIME_PATH", (root / "runtime" / "pulse").c_str(), 1);
        ::setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        // No picture here: the video goes nowhere, the sound to the null sink.
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        // With no display libvlc falls back to drawing the picture as text; it draws nowhere.
        ::setenv("CACA_DRIVER", "null", 1);
        pulse = std::make_unique<servicetest::ChildProcess>(
            program,
            std::vector<std::string>{"--daemonize=no", "--exit-idle-time=-1", "-n",
                                     "--system=false", "--use-pid-file=no",
                                     "--load=module-null-sink",
                                     "--load=module-native-protocol-unix"},
            std::vector<std::string>{
                "HOME=" + runtime, "XDG_RUNTIME_DIR=" + runtime,
                "PULSE_RUNTIME_PATH=" + (root / "runtime" / "pulse").string()});
        ASSERT_TRUE(pulse->Started()) << "pulseaudio could not be started";
        bool ready = WaitFor([&] { return fs::exists(socket) || !pulse->Running(); }, 10000);
        ASSERT_TRUE(ready && pulse->Running()) << "pulseaudio did not open " << socket;
    }

    // Waits a bounded time, keeping the window thread and its timers going.
    bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (ws) Advance(20, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    void PlayFor(int ms) {
        WaitFor([] { return false; }, ms);
    }

    TVlcPlayer* PlayerOnForm() {
        auto* form = new framework::TForm(app.get());
        form->SetBounds(10, 10, 400, 300);
        auto* panel = new TVlcPlayer(form);
        EXPECT_NE(panel->MediaPlayer(), nullptr) << panel->Caption();
        panel->SetParent(form);
        form->Show();
        Pump();
        return panel;
    }

    int Get(void* function) {
        using GetInt = int (*)(playback::LibvlcMediaPlayer*);
        return reinterpret_cast<GetInt>(function)(player->MediaPlayer());
    }
    int Volume() { return Get(playback::Libvlc().libvlc_audio_get_volume); }
    int Mute() { return Get(playback::Libvlc().libvlc_audio_get_mute); }

    // Plays `file` until it has played for a second.
    void PlayStation(const fs::path& file) {
        player->Play(file.string());
        ASSERT_TRUE(WaitFor([&] { return player->GetState() == PlayerState::Playing; }, 15000))
            << file << " never played";
        PlayFor(1000);
        ASSERT_EQ(player->GetState(), PlayerState::Playing);
    }
};

// The window hands the level over only when a stream opens, exactly as the main window does:
// the panel has to carry it to the output that comes later.
TEST_F(VlcPlayerAudioTest, LevelAndMuteReachEveryNewOutput) {
    player = PlayerOnForm();
    ASSERT_NE(player->MediaPlayer(), nullptr);
    std::atomic<int> gaugeVolume{30};
    std::atomic<int> openings{0};
    player->OnMediaPlayerOpening = [&](framework::TObject*) {
        ++openings;
        player->SetVolume(2 * gaugeVolume);
    };

    PlayStation(root / "one.avi");
    EXPECT_GE(openings.load(), 1);
    EXPECT_EQ(Volume(), 60) << "the first stream of the run";
    EXPECT_EQ(Mute(), 0);

    // A click while playing takes effect at once; the sound server confirms it a moment later.
    player->SetMute(true);
    EXPECT_TRUE(WaitFor([&] { return Mute() == 1; }, 1000));
    EXPECT_TRUE(WaitFor([&] { return !player->AudioSettingsPending(); }, 1000));

    PlayStation(root / "two.avi");
    EXPECT_EQ(Volume(), 60) << "after a station change";
    EXPECT_EQ(Mute(), 1) << "muted stays muted across a station change";

    // A gauge click while playing: at once, and kept for the next station too.
    gaugeVolume = 42;
    player->SetVolume(84);
    EXPECT_TRUE(WaitFor([&] { return Volume() == 84; }, 1000));
    player->SetMute(false);
    EXPECT_TRUE(WaitFor([&] { return Mute() == 0; }, 1000));
    PlayStation(root / "one.avi");
    EXPECT_EQ(Volume(), 84);
    EXPECT_EQ(Mute(), 0);
}

}  // namespace
