// What the player panel tells of the stream it plays, asked of the real libvlc on the player
// thread: the shipped test card (320×240 motion PNG at 10 pictures a second, with a tone) is
// played headless, the picture going nowhere.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/Forms.h"
#include "framework/support/HeadlessApp.h"
#include "playback/LibvlcRuntime.h"
#include "playback/StreamInfo.h"
#include "playback/VlcLibrary.h"
#include "playback/VlcPlayerPanel.h"
#include "playback/support/SystemLibvlc.h"

namespace {

namespace fs = std::filesystem;
using playback::PlayerState;
using playback::StreamInfo;
using playback::TVlcPlayer;

class StreamInfoQueryTest : public testsupport::HeadlessApp {
protected:
    std::optional<playback::LibvlcRuntime> libvlc;
    fs::path root;
    TVlcPlayer* player = nullptr;
    std::vector<StreamInfo> answers;

    void SetUp() override {
        HeadlessApp::SetUp();
        root = fs::temp_directory_path() / ("telvaro-streaminfo-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "program");
        const std::string systemLibvlc = playbacktest::SystemLibvlcPath();
        ASSERT_FALSE(systemLibvlc.empty()) << "libvlc is not installed";
        fs::create_symlink(systemLibvlc, root / "program" / playback::LibvlcFileName);
        fs::copy_file(fs::path(TELVARO_PROGRAM_DIR) / "testcard.avi", root / "testcard.avi");
        // No picture on the headless display: libvlc falls back to drawing it as text, nowhere.
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("CACA_DRIVER", "null", 1);
        libvlc.emplace(playback::PlaybackServices{(root / "program").string()});

        auto* form = new framework::TForm(app.get());
        form->SetBounds(10, 10, 400, 300);
        player = new TVlcPlayer(form);
        ASSERT_NE(player->MediaPlayer(), nullptr) << player->Caption();
        player->SetParent(form);
        form->Show();
        Pump();
        player->OnStreamInfo = [this](framework::TObject*, const StreamInfo& info) {
            answers.push_back(info);
        };
    }

    void TearDown() override {
        HeadlessApp::TearDown();
        libvlc.reset();
        fs::remove_all(root);
    }

    bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Advance(20, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // Asks, and waits a bounded time for the answer to reach the window thread.
    std::optional<StreamInfo> Ask() {
        const std::size_t before = answers.size();
        player->QueryStreamInfo();
        player->WaitForCommands();
        if (!WaitFor([&] { return answers.size() > before; }, 2000)) return std::nullopt;
        return answers.back();
    }
};

TEST_F(StreamInfoQueryTest, TheTestCardsPictureCodecsAndStatisticsAreReported) {
    // Nothing was played: there is nothing to ask about, and no answer comes.
    player->QueryStreamInfo();
    player->WaitForCommands();
    Advance(100, 20);
    EXPECT_TRUE(answers.empty());

    player->Play((root / "testcard.avi").string());
    ASSERT_TRUE(WaitFor([&] { return player->GetState() == PlayerState::Playing; }, 15000));
    std::optional<StreamInfo> info;
    // libvlc learns the tracks as the input opens them; a few questions may come too early.
    ASSERT_TRUE(WaitFor(
        [&] {
            info = Ask();
            return info && info->VideoCodec != 0 && info->Width != 0 && info->AudioCodec != 0;
        },
        10000))
        << "answers: " << answers.size();
    EXPECT_EQ(info->Media, player->Media());
    EXPECT_EQ(info->Width, 320u);
    EXPECT_EQ(info->Height, 240u);
    EXPECT_NEAR(info->FrameRate, 10.0, 0.01);
    EXPECT_EQ(playback::FourccText(info->VideoCodec), "MPNG");
    EXPECT_EQ(playback::FourccText(info->AudioCodec), "s16l");
    EXPECT_EQ(info->AudioChannels, 1u);
    EXPECT_EQ(info->AudioRate, 8000u);

    const StreamInfo opening = *info;

    // The demuxer reads at the pace of the clip: its pictures alone are about 55 kbit/s, with
    // the sound (when there is an output for it) about 180. A wrong unit for libvlc's rate
    // would be off by a thousand.
    ASSERT_TRUE(WaitFor(
        [&] {
            info = Ask();
            return info && info->HasStats && info->DemuxKbps > 0;
        },
        5000));
    EXPECT_GT(info->DemuxKbps, 20.0);
    EXPECT_LT(info->DemuxKbps, 1000.0);
    EXPECT_GT(info->InputKbps, 20.0);
    EXPECT_LT(info->InputKbps, 5000.0);
    // Once the decoder describes the track, what the container told stays known.
    playback::KeepEarlierFacts(*info, opening);
    EXPECT_NEAR(info->FrameRate, 10.0, 0.01);
    EXPECT_EQ(info->Width, 320u);

    // After a station change the answer is the new stream's.
    const playback::LibvlcMedia* first = player->Media();
    player->Play((root / "testcard.avi").string());
    info = Ask();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Media, player->Media());
    EXPECT_NE(info->Media, first);
    player->Stop();
}

// Asked first a few seconds in, long after libvlc's decoder replaced the container's
// description of the track with its own, which tells no frame rate: the container's is kept.
TEST_F(StreamInfoQueryTest, TheFrameRateIsKnownWhenAskedLateInTheStream) {
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        player->Play((root / "testcard.avi").string());
        ASSERT_TRUE(WaitFor([&] { return player->GetState() == PlayerState::Playing; }, 15000));
        WaitFor([] { return false; }, 1500);
        const std::optional<StreamInfo> info = Ask();
        ASSERT_TRUE(info);
        EXPECT_EQ(info->Media, player->Media());
        EXPECT_NEAR(info->FrameRate, 10.0, 0.01);
    }
    player->Stop();
}

}  // namespace
