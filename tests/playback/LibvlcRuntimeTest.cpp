// libvlc's runtime on its own, with the real libvlc from a Program directory made for each test:
// the shared instance's references, the preparation ahead of the first player, and the threads
// the runtime owns. How the panels use it is in VlcPlayerPanelTest.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "playback/LibvlcRuntime.h"
#include "playback/VlcLibrary.h"
#include "playback/support/SystemLibvlc.h"

namespace {

namespace fs = std::filesystem;
using playback::LibvlcReference;
using playback::LibvlcRuntime;

class LibvlcRuntimeTest : public ::testing::Test {
protected:
    fs::path programDir;
    std::vector<std::string> calls;
    std::optional<LibvlcRuntime> runtime;

    void SetUp() override {
        programDir = fs::temp_directory_path() / ("telvaro-runtime-" + std::to_string(getpid()));
        fs::remove_all(programDir);
        fs::create_directories(programDir);
        const std::string systemLibvlc = playbacktest::SystemLibvlcPath();
        ASSERT_FALSE(systemLibvlc.empty()) << "libvlc is not installed";
        fs::create_symlink(systemLibvlc, programDir / playback::LibvlcFileName);
        runtime.emplace(playback::PlaybackServices{programDir.string(), &calls});
    }
    void TearDown() override {
        runtime.reset();
        fs::remove_all(programDir);
    }

    long Count(const char* call) const { return std::count(calls.begin(), calls.end(), call); }
};

// The instance made ahead on the preparing thread becomes the first reference, with the media
// player made for it; the next one retains the instance. The last reference given back forgets
// it, so that the next one makes a fresh instance instead of retaining a freed one.
TEST_F(LibvlcRuntimeTest, TheInstanceMadeAheadIsSharedAndTheLastReleaseForgetsIt) {
    runtime->StartPreparing();
    runtime->WaitForPreparation();
    EXPECT_EQ(Count("libvlc_new"), 1);
    EXPECT_EQ(Count("libvlc_media_player_new"), 1) << "the first player's, made ahead too";

    LibvlcReference first = runtime->Acquire();
    ASSERT_NE(first.Instance, nullptr);
    EXPECT_NE(first.MediaPlayer, nullptr);
    EXPECT_FALSE(first.NewInstanceError) << "made ahead, not for this call";
    EXPECT_EQ(Count("libvlc_retain"), 0);
    LibvlcReference second = runtime->Acquire();
    EXPECT_EQ(second.Instance, first.Instance);
    EXPECT_EQ(second.MediaPlayer, nullptr) << "only the first gets the one made ahead";
    EXPECT_EQ(Count("libvlc_retain"), 1);

    using ReleasePlayer = void (*)(playback::LibvlcMediaPlayer*);
    reinterpret_cast<ReleasePlayer>(playback::Libvlc().libvlc_media_player_release)(
        first.MediaPlayer);
    runtime->Release(second.Instance);
    runtime->Release(first.Instance);
    EXPECT_EQ(Count("libvlc_release"), 2);

    LibvlcReference fresh = runtime->Acquire();
    EXPECT_NE(fresh.Instance, nullptr);
    EXPECT_EQ(Count("libvlc_new"), 2) << "a released instance must not be used again";
    EXPECT_EQ(fresh.NewInstanceError, std::optional<std::string>(""));
    runtime->Release(fresh.Instance);
}

TEST_F(LibvlcRuntimeTest, WithoutLibvlcNoReferenceIsGivenAndNothingIsCalled) {
    fs::remove(programDir / playback::LibvlcFileName);
    runtime.emplace(playback::PlaybackServices{programDir.string(), &calls});
    runtime->StartPreparing();
    runtime->WaitForPreparation();
    LibvlcReference reference = runtime->Acquire();
    EXPECT_TRUE(reference.LibraryMissing);
    EXPECT_EQ(reference.Instance, nullptr);
    EXPECT_FALSE(playback::LibvlcLoadError().empty());
    EXPECT_TRUE(calls.empty()) << calls.front();
}

// The runtime in force is the newest one that lives; when it goes, the one before it is back.
// A runtime that goes while its module loader still waits for a first player stops the loader
// rather than waiting for a player that will never come.
TEST_F(LibvlcRuntimeTest, AGoingRuntimeStopsItsLoaderAndPutsTheOneBeforeBack) {
    EXPECT_EQ(LibvlcRuntime::Current(), &*runtime);
    const auto started = std::chrono::steady_clock::now();
    {
        LibvlcRuntime inner(playback::PlaybackServices{programDir.string()});
        EXPECT_EQ(LibvlcRuntime::Current(), &inner);
        inner.StartPreparing();
        inner.StartLoadingModulesAhead();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(LibvlcRuntime::Current(), &*runtime);
    runtime.reset();
    EXPECT_EQ(LibvlcRuntime::Current(), nullptr);
}

}  // namespace
