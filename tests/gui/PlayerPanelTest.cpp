// The video panel with everything real: a private Xvfb, the X11 backend, libvlc from the
// Program directory, and the shipped test card played into the panel's native window.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "framework/Forms.h"
#include "gui/support/GuiApp.h"
#include "platform/Bitmap32.h"
#include "playback/LibvlcRuntime.h"
#include "playback/VideoOutput.h"
#include "playback/VlcLibrary.h"
#include "playback/VlcPlayerPanel.h"

namespace {

namespace fs = std::filesystem;
using playback::PlayerState;
using playback::TVlcPlayer;

struct Rgb {
    int R, G, B;
};
Rgb ColorOf(platform::Pixel p) {
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}
bool IsDark(platform::Pixel p) {
    Rgb c = ColorOf(p);
    return c.R < 0x30 && c.G < 0x30 && c.B < 0x30;
}

class PlayerPanelTest : public guitest::GuiApp {
protected:
    // Where this test's libvlc comes from and who hears of the panels' calls to it.
    std::optional<playback::LibvlcRuntime> playbackServices;
    fs::path programDir = TELVARO_PROGRAM_DIR;

    void SetUp() override {
        GuiApp::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(fs::exists(programDir / playback::LibvlcFileName))
            << "build the telvaro_data target first: " << programDir;
        ASSERT_TRUE(fs::exists(programDir / "testcard.avi"));
        playbackServices.emplace(playback::PlaybackServices{programDir.string()});
    }
    void TearDown() override {
        GuiApp::TearDown();
        playbackServices.reset();
    }

    platform::Bitmap32 PanelPixels(TVlcPlayer& player) {
        return ws->GetBackend().GrabScreen(ws->GetWindowRect(player.Handle()));
    }

    // The colour bars fill the top two thirds; the yellow one is the second of seven.
    bool YellowBarShows(TVlcPlayer& player) {
        platform::Bitmap32 shot = PanelPixels(player);
        Rgb c = ColorOf(shot.GetPixel(shot.Width() * 3 / 14, 60));
        return c.R > 0x90 && c.G > 0x90 && c.B < 0x50;
    }
};

// Threads of this process whose name starts with `prefix`.
int ThreadsNamed(const std::string& prefix) {
    int count = 0;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name.rfind(prefix, 0) == 0) ++count;
    }
    return count;
}

// Sets the video output the user asks for, for one test.
class AskedVideoOutput {
public:
    explicit AskedVideoOutput(const char* mode) {
        ::setenv(playback::VideoOutputVariable, mode, 1);
    }
    ~AskedVideoOutput() { ::unsetenv(playback::VideoOutputVariable); }
};

TEST_F(PlayerPanelTest, PlaysTheTestCardIntoThePanelsOwnWindow) {
    auto* form = new framework::TForm(app.get());
    form->SetBounds(100, 100, 360, 300);
    auto* player = new TVlcPlayer(form);
    player->SetParent(form);
    std::atomic<int> timeReports{0};
    player->OnMediaPlayerTimeChanged = [&](framework::TObject*, std::int64_t) { ++timeReports; };
    form->Show();
    ASSERT_TRUE(PumpUntil(
        [&] { return player->HandleAllocated() && ws->IsWindowVisible(player->Handle()); }));
    ASSERT_NE(player->VideoWindow(), 0u);
    EXPECT_EQ(player->VideoWindow(), ws->NativeHandle(player->Handle()));
    EXPECT_EQ(player->Caption(), playback::Libvlc().libvlc_get_version());

    // Before playing, the panel is its own black.
    platform::Bitmap32 before = PanelPixels(*player);
    ASSERT_EQ(before.Width(), 320);
    EXPECT_TRUE(IsDark(before.GetPixel(160, 60)));

    player->Play((programDir / "testcard.avi").string());
    ASSERT_TRUE(PumpUntil([&] { return YellowBarShows(*player); }, 15000))
        << "no video in the panel's area";
    EXPECT_EQ(player->GetState(), PlayerState::Playing);

    // The block in the band below the bars moves: the band changes from frame to frame.
    auto band = [&] {
        platform::Bitmap32 shot = PanelPixels(*player);
        std::string row;
        for (int x = 0; x < 320; x += 4) row += IsDark(shot.GetPixel(x, 200)) ? '.' : '#';
        return row;
    };
    std::string first = band();
    EXPECT_TRUE(PumpUntil([&] { return band() != first; }, 15000)) << first;
    EXPECT_TRUE(PumpUntil([&] { return timeReports >= 3; }, 15000));

    // Pausing holds the picture where it is.
    player->Pause();
    ASSERT_TRUE(PumpUntil([&] { return player->GetState() == PlayerState::Paused; }, 5000));
    PumpFor(300);
    std::string held = band();
    PumpFor(500);
    EXPECT_EQ(band(), held);
    EXPECT_TRUE(errorBoxes.empty());
}

TEST_F(PlayerPanelTest, LosingItsWindowStopsThePlayerForGood) {
    auto* form = new framework::TForm(app.get());
    form->SetBounds(100, 100, 360, 300);
    auto* player = new TVlcPlayer(form);
    player->SetParent(form);
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return player->HandleAllocated(); }));
    std::string clip = (programDir / "testcard.avi").string();
    player->Play(clip);
    ASSERT_TRUE(PumpUntil([&] { return player->GetState() == PlayerState::Playing; }, 15000));
    // What a form does to its children's windows as it closes, before it frees them: libvlc
    // must not go on drawing into a window that is gone.
    std::atomic<int> stoppedReports{0};
    player->OnMediaPlayerStopped = [&](framework::TObject*) { ++stoppedReports; };
    player->DestroyHandle();
    EXPECT_NE(player->GetState(), PlayerState::Playing);
    // The stop is not reported: the events went first, as the form may be half gone.
    EXPECT_EQ(player->EventManager(), nullptr);
    EXPECT_EQ(stoppedReports, 0);
    playback::LibvlcMedia* media = player->Media();
    player->Play(clip);
    EXPECT_EQ(player->Media(), media) << "played with no window of its own to draw into";
    PumpFor(300);
    EXPECT_NE(player->GetState(), PlayerState::Playing);
    delete form;
    EXPECT_TRUE(errorBoxes.empty());
}

// Both of libvlc's paths draw the test card into the panel. The X11 path must really be the X11
// output: OpenGL rendered in software (Mesa's llvmpipe) runs threads of its own, named after it.
TEST_F(PlayerPanelTest, EitherVideoOutputShowsTheTestCard) {
    for (const char* mode : {"x11", "gl"}) {
        SCOPED_TRACE(mode);
        AskedVideoOutput asked(mode);
        auto* form = new framework::TForm(app.get());
        form->SetBounds(100, 100, 360, 300);
        auto* player = new TVlcPlayer(form);
        player->SetParent(form);
        form->Show();
        ASSERT_TRUE(PumpUntil([&] { return player->HandleAllocated(); }));
        player->Play((programDir / "testcard.avi").string());
        EXPECT_TRUE(PumpUntil([&] { return YellowBarShows(*player); }, 15000))
            << "no video in the panel's area";
        if (std::string(mode) == "x11") {
            EXPECT_EQ(ThreadsNamed("llvmpipe"), 0);
        }
        delete form;
    }
    EXPECT_TRUE(errorBoxes.empty());
}

}  // namespace
