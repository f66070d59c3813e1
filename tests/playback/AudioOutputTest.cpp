// Whether the player may have sound: only a machine with no sound server and no sound device
// gets none, so that libvlc does not try to open an output for every block of sound.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "playback/AudioOutput.h"

namespace {

namespace fs = std::filesystem;

class AudioOutputTest : public ::testing::Test {
protected:
    fs::path root = fs::temp_directory_path() / ("telvaro-snd-" + std::to_string(getpid()));
    playback::SoundPlaces places{root / "dev", root / "run", root / "etc"};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;

    void SetUp() override {
        fs::remove_all(root);
        for (const char* dir : {"dev/snd", "run", "etc", "home", "runtime"})
            fs::create_directories(root / dir);
        Set("PULSE_SERVER", nullptr);
        Set("XDG_RUNTIME_DIR", (root / "runtime").c_str());
        Set("HOME", (root / "home").c_str());
    }
    void TearDown() override {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->second) {
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                ::unsetenv(it->first.c_str());
            }
        }
        fs::remove_all(root);
    }
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    void Touch(const fs::path& file) {
        fs::create_directories((root / file).parent_path());
        std::ofstream(root / file).put('\n');
    }
};

TEST_F(AudioOutputTest, AMachineWithNothingGetsNoAudio) {
    // A capture device and a mixer are no way to play sound.
    Touch("dev/snd/pcmC0D0c");
    Touch("dev/snd/controlC0");
    EXPECT_FALSE(playback::SoundReachable(places));
    EXPECT_EQ(playback::AudioOutputArguments(false),
              (std::vector<std::string>{"--no-audio", "--aout=adummy"}));
    EXPECT_TRUE(playback::AudioOutputArguments(true).empty());
}

TEST_F(AudioOutputTest, AnyServerDeviceOrConfigurationKeepsTheSound) {
    const char* const files[] = {
        "runtime/pulse/native",  // the user's server, or the socket that starts it
        "run/pulse/native",      // a system-wide server
        "dev/snd/pcmC1D3p",      // a playback device
        "etc/asound.conf",       // ALSA routed by the system
        "home/.asoundrc",        // ALSA routed by the user
    };
    for (const char* file : files) {
        Touch(file);
        EXPECT_TRUE(playback::SoundReachable(places)) << file;
        fs::remove(root / file);
        EXPECT_FALSE(playback::SoundReachable(places)) << "after removing " << file;
    }
    Set("PULSE_SERVER", "tcp:speakers.lan");
    EXPECT_TRUE(playback::SoundReachable(places)) << "a server named by the user";
}

// Without XDG_RUNTIME_DIR the server's socket is looked for where the login manager puts it.
TEST_F(AudioOutputTest, TheRuntimeDirectoryDefaultsToTheUsersOwn) {
    Set("XDG_RUNTIME_DIR", nullptr);
    Touch("run/user/" + std::to_string(::getuid()) + "/pulse/native");
    EXPECT_TRUE(playback::SoundReachable(places));
}

}  // namespace
