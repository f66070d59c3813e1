// The stream's information over the video on the headless display, with the real player panel
// and libvlc: Ctrl+I shows and hides it, Escape closes it before it leaves full screen, and
// while it shows it follows the shipped test card as it plays.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/form/Shortcuts.h"
#include "app/form/StreamInfoText.h"
#include "platform/Backend.h"
#include "playback/LibvlcRuntime.h"
#include "skinctl/TsBitBtn.h"
#include "skinctl/TsGuideBanner.h"
#include "skinctl/TsStreamInfo.h"
#include "support/FormTVFixture.h"

namespace {

using platform::ModControl;
using platform::VK_ESCAPE;

class StreamInfoViewTest : public apptest::FormTVFixture {
protected:
    std::optional<playback::LibvlcRuntime> playbackServices;

    void SetUp() override {
        FormTVFixture::SetUp();
        // The picture goes nowhere on the headless display (libvlc draws it as text, nowhere).
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("CACA_DRIVER", "null", 1);
        playbackServices.emplace(playback::PlaybackServices{dir.string()});
        WriteData("tvstations.txt", (dir / "testcard.avi").string() +
                                        "\r\nTest card\r\ntestcard\r\n" +
                                        (dir / "missing.avi").string() + "\r\nNone\r\nnologo\r\n");
        StartProgram();
        ASSERT_TRUE(errorBoxes.empty()) << errorBoxes.front();
    }
    void TearDown() override {
        FormTVFixture::TearDown();
        playbackServices.reset();
    }

    const skinctl::TsStreamInfo& Panel() const { return *form->StreamInfoPanel(); }
    void Press(std::uint32_t key, unsigned modifiers = 0) {
        backend->PressKey(key, {}, modifiers);
        Pump();
    }
    std::string Row(const std::string& name) const {
        for (const auto& [label, value] : Panel().Rows())
            if (label == name) return value;
        return "(no row " + name + ")";
    }
    // Keeps the window's clock and libvlc's time going until `done`, a bounded time.
    bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Advance(50, 50);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
};

TEST_F(StreamInfoViewTest, CtrlIShowsAndHidesItAndEscapeClosesItBeforeFullScreen) {
    ASSERT_NE(form->StreamInfoPanel(), nullptr);
    EXPECT_FALSE(Panel().Visible());

    Press('I', ModControl);
    ASSERT_TRUE(Panel().Visible());
    EXPECT_EQ(Panel().Message(), app::StreamInfoTitle);
    EXPECT_EQ(Row("State"), "Stopped");
    EXPECT_EQ(Row("Resolution"), app::UnknownValue);
    EXPECT_EQ(Row("Video"), app::UnknownValue);
    // Over the top of the video, clear of the stream's message and the guide's banner above it
    // at the video's bottom.
    const playback::TVlcPlayer& video = *form->Player;
    EXPECT_EQ(Panel().Left(), video.Left() + 8);
    EXPECT_EQ(Panel().Top(), video.Top() + 8);
    EXPECT_EQ(Panel().Height(), Panel().PreferredHeight());
    EXPECT_LE(Panel().Left() + Panel().Width(), video.Left() + video.Width());
    const int messageTop = video.Top() + video.Height() - 8 - 24;
    EXPECT_LE(Panel().Top() + Panel().Height(),
              messageTop - 4 - skinctl::TsGuideBanner::PreferredHeight);

    Press('I', ModControl);
    EXPECT_FALSE(Panel().Visible()) << "Ctrl+I again hides it";
    Press('I');
    EXPECT_FALSE(Panel().Visible()) << "I alone is not its key";

    // Escape closes it, whichever control has the keyboard; then Escape is nobody's again.
    form->btnNext->SetFocus();
    Pump();
    Press('I', ModControl);
    ASSERT_TRUE(Panel().Visible());
    Press(VK_ESCAPE);
    EXPECT_FALSE(Panel().Visible());
    EXPECT_FALSE(form->FullScreen());

    // In full screen it sits at the top of the whole screen; the first Escape closes it, the
    // second leaves full screen. Both with the window and with a control holding the keyboard.
    for (framework::TWinControl* focused : {static_cast<framework::TWinControl*>(form),
                                            static_cast<framework::TWinControl*>(form->btnNext)}) {
        SCOPED_TRACE(focused == form ? "the window has the keyboard" : "a button has it");
        Press('F');
        ASSERT_TRUE(form->FullScreen());
        focused->SetFocus();
        Pump();
        Press('I', ModControl);
        ASSERT_TRUE(Panel().Visible());
        EXPECT_EQ(Panel().Left(), 8);
        EXPECT_EQ(Panel().Top(), 8);
        Press(VK_ESCAPE);
        EXPECT_FALSE(Panel().Visible());
        EXPECT_TRUE(form->FullScreen());
        Press(VK_ESCAPE);
        EXPECT_FALSE(form->FullScreen());
    }

    // Shown in full screen, it follows the video back into the window.
    Press('F');
    Press('I', ModControl);
    Press('F');
    ASSERT_FALSE(form->FullScreen());
    EXPECT_TRUE(Panel().Visible());
    EXPECT_EQ(Panel().Left(), video.Left() + 8);
    EXPECT_EQ(Panel().Top(), video.Top() + 8);
}

TEST_F(StreamInfoViewTest, WhileShownItFollowsTheTestCardAndForgetsItWhenStopped) {
    Press('I', ModControl);
    ASSERT_TRUE(Panel().Visible());
    Press(platform::VK_SPACE);
    ASSERT_TRUE(form->Model.Playing());
    EXPECT_TRUE(RunUntil(
        [&] {
            return Row("State") == "Playing" && Row("Resolution") == "320\u00d7240" &&
                   Row("Video") == "MPNG" && Row("Demux") != app::UnknownValue;
        },
        15000))
        << "State " << Row("State") << ", resolution " << Row("Resolution") << ", video "
        << Row("Video") << ", demux " << Row("Demux");
    EXPECT_EQ(Row("Frame rate"), "10 fps");
    EXPECT_EQ(Row("Audio").rfind("s16l", 0), 0u) << Row("Audio");

    // Refreshed each second: the counts go on while the clip plays.
    const std::string pictures = Row("Pictures");
    const std::string demux = Row("Demux");
    EXPECT_TRUE(
        RunUntil([&] { return Row("Pictures") != pictures || Row("Demux") != demux; }, 5000))
        << pictures;

    Press(platform::VK_SPACE);
    ASSERT_FALSE(form->Model.Playing());
    EXPECT_EQ(Row("State"), "Stopped");
    EXPECT_EQ(Row("Resolution"), app::UnknownValue);
    EXPECT_EQ(Row("Pictures"), app::UnknownValue);
    RunUntil([] { return false; }, 1500);
    EXPECT_EQ(Row("Video"), app::UnknownValue) << "a stopped stream is asked nothing";
}

}  // namespace
