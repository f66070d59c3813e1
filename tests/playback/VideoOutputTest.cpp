// Choosing libvlc's video output: the user's word (environment, then the INI store) before the
// machine's, and what the machine tells about its OpenGL.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "playback/VideoOutput.h"

namespace {

namespace fs = std::filesystem;
using playback::VideoOutputMode;

TEST(VideoOutputTest, TheUsersWordComesBeforeTheMachines) {
    struct Case {
        const char* Environment;
        const char* Store;
        bool HardwareGl;
        VideoOutputMode Expected;
    };
    const Case cases[] = {
        {"", "", true, VideoOutputMode::Gl},
        {"", "", false, VideoOutputMode::X11},
        {"gl", "", false, VideoOutputMode::Gl},
        {"x11", "", true, VideoOutputMode::X11},
        {"", "x11", true, VideoOutputMode::X11},
        {"", "gl", false, VideoOutputMode::Gl},
        // The environment beats the store, both ways.
        {"gl", "x11", false, VideoOutputMode::Gl},
        {"x11", "gl", true, VideoOutputMode::X11},
        // "auto" and words we do not know pass the choice on.
        {"auto", "gl", false, VideoOutputMode::Gl},
        {"opengl", "x11", true, VideoOutputMode::X11},
        {"auto", "auto", false, VideoOutputMode::X11},
        {"xv", "", true, VideoOutputMode::Gl},
        // Case and blanks do not matter.
        {" X11 ", "", true, VideoOutputMode::X11},
        {"", "\tGL", false, VideoOutputMode::Gl},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(playback::ChooseVideoOutput(c.Environment, c.Store, c.HardwareGl), c.Expected)
            << "environment \"" << c.Environment << "\", store \"" << c.Store << "\", hardware "
            << c.HardwareGl;
    }
}

TEST(VideoOutputTest, OnlyTheX11PathNeedsAnOption) {
    EXPECT_EQ(playback::VideoOutputArguments(VideoOutputMode::X11),
              std::vector<std::string>{"--no-xlib"});
    EXPECT_TRUE(playback::VideoOutputArguments(VideoOutputMode::Gl).empty());
}

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
public:
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->WasSet) {
                ::setenv(it->Name.c_str(), it->Value.c_str(), 1);
            } else {
                ::unsetenv(it->Name.c_str());
            }
        }
    }

private:
    struct Saved {
        std::string Name;
        bool WasSet;
        std::string Value;
    };
    std::vector<Saved> saved_;
};

class GraphicsFactsTest : public ::testing::Test {
protected:
    fs::path devices = fs::temp_directory_path() / ("telvaro-dev-" + std::to_string(getpid()));
    ScopedEnvironment environment;

    void SetUp() override {
        fs::remove_all(devices);
        fs::create_directories(devices / "dri");
        environment.Set("DISPLAY", ":0");
        environment.Set("LIBGL_ALWAYS_SOFTWARE", nullptr);
        environment.Set("GALLIUM_DRIVER", nullptr);
    }
    void TearDown() override { fs::remove_all(devices); }
    void Touch(const fs::path& file) { std::ofstream(devices / file).put('\n'); }
    bool Hardware() { return playback::HasHardwareGl(playback::ReadGraphicsFacts(devices)); }
};

TEST_F(GraphicsFactsTest, ARenderNodeOrAnNvidiaDeviceMeansAGpu) {
    // A machine with only the display node (card0) renders OpenGL in software.
    Touch("dri/card0");
    EXPECT_FALSE(Hardware());
    Touch("dri/renderD128");
    EXPECT_TRUE(Hardware());
    fs::remove(devices / "dri" / "renderD128");
    Touch("nvidia0");
    EXPECT_TRUE(Hardware());
    fs::remove_all(devices);
    EXPECT_FALSE(Hardware()) << "no device directory at all";
}

TEST_F(GraphicsFactsTest, ForcedSoftwareOrARemoteDisplayMeansNoGpu) {
    Touch("dri/renderD128");
    struct Case {
        const char* Name;
        const char* Value;
        bool Hardware;
    };
    const Case cases[] = {
        {"LIBGL_ALWAYS_SOFTWARE", "1", false}, {"LIBGL_ALWAYS_SOFTWARE", "true", false},
        {"LIBGL_ALWAYS_SOFTWARE", "0", true},  {"LIBGL_ALWAYS_SOFTWARE", "", true},
        {"GALLIUM_DRIVER", "llvmpipe", false}, {"GALLIUM_DRIVER", "softpipe", false},
        {"GALLIUM_DRIVER", "radeonsi", true},  {"DISPLAY", "unix:1", true},
        {"DISPLAY", "localhost:10.0", false},  {"DISPLAY", "", false},
        {"DISPLAY", nullptr, false},
    };
    for (const Case& c : cases) {
        ScopedEnvironment one;
        one.Set(c.Name, c.Value);
        EXPECT_EQ(Hardware(), c.Hardware)
            << c.Name << "=" << (c.Value != nullptr ? c.Value : "(unset)");
    }
}

// The value the owner read from the program's store counts unless the environment asks first;
// a value that chooses nothing leaves it to the machine.
TEST(VideoOutputStoreTest, TheStoredChoiceCountsAndTheEnvironmentOverridesIt) {
    ScopedEnvironment environment;
    environment.Set(playback::VideoOutputVariable, nullptr);
    EXPECT_EQ(playback::VideoOutputForThisMachine("x11"), VideoOutputMode::X11);
    EXPECT_EQ(playback::VideoOutputForThisMachine(" GL "), VideoOutputMode::Gl);
    const VideoOutputMode machine = playback::HasHardwareGl(playback::ReadGraphicsFacts())
                                        ? VideoOutputMode::Gl
                                        : VideoOutputMode::X11;
    EXPECT_EQ(playback::VideoOutputForThisMachine("auto"), machine);
    EXPECT_EQ(playback::VideoOutputForThisMachine(""), machine);
    environment.Set(playback::VideoOutputVariable, "x11");
    EXPECT_EQ(playback::VideoOutputForThisMachine("gl"), VideoOutputMode::X11);
}

}  // namespace
