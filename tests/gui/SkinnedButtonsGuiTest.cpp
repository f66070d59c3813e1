// The real program under a private X server, with real pointer moves and clicks: the skinned
// buttons change their faces as the user works them, read back from the screen.

#include <gtest/gtest.h>

#include "support/RunningProgram.h"

namespace {

using platform::Bitmap32;
using platform::Rect;

class SkinnedButtonsGuiTest : public guitest::RunningProgramTest {
protected:
    void SetUp() override {
        RunningProgramTest::SetUp();
        if (HasFatalFailure()) return;
        StartProgram();
        ASSERT_TRUE(WaitForMainWindow());
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    static bool Light(platform::Pixel p) {
        return ((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) > 150 && (p & 0xFF) > 150;
    }
};

TEST_F(SkinnedButtonsGuiTest, HoverAndMuteChangeTheFacesOnTheScreen) {
    // Preset 5, in the panel that starts 296 down the client area.
    const Rect preset = Rect::FromSize(180 + 28 * 4, 296 + 8, 25, 25);
    Pointer(100, 100);
    const Bitmap32 normal = Grab(preset);
    Pointer(preset.Left + 12, preset.Top + 12);
    const Bitmap32 hot = Grab(preset);
    EXPECT_FALSE(Same(normal, hot)) << "hovering left the preset's face as it was";
    Pointer(100, 100);
    EXPECT_TRUE(Same(normal, Grab(preset)));

    // The mute button's loudspeaker: its tip (12, 3) is drawn at (16 + 12, 2 + 3) normally and
    // one pixel right and down while muted, where the normal face shows the button behind.
    const Rect mute = Rect::FromSize(180, 296 + 64, 53, 25);
    Pointer(mute.Left + 5, mute.Top + 5, "click 1");
    Pointer(100, 100);
    Bitmap32 shot = Grab(mute);
    EXPECT_TRUE(Light(shot.GetPixel(29, 6))) << "the glyph is not drawn pressed";
    Pointer(mute.Left + 5, mute.Top + 5, "click 1");
    Pointer(100, 100);
    shot = Grab(mute);
    EXPECT_TRUE(Light(shot.GetPixel(28, 5)));
    EXPECT_FALSE(Light(shot.GetPixel(29, 6))) << "the glyph stayed pressed after unmuting";
}

// Resting on a preset shows its station's name in a hint beside the pointer; a press puts it
// away. The hint window's title is its text.
TEST_F(SkinnedButtonsGuiTest, RestingOnAPresetShowsItsStationsNameInAHint) {
    const std::string hint = "Testovac.* obraz";  // preset 1: the first station of the list
    const Rect preset = Rect::FromSize(180, 296 + 8, 25, 25);
    Pointer(100, 100);
    ASSERT_FALSE(WindowShown(hint));
    Pointer(preset.Left + 12, preset.Top + 12);
    ASSERT_TRUE(guitest::WaitFor([&] { return WindowShown(hint); }, 2000)) << "no hint came";
    const Rect shown = WindowNamed(hint);
    EXPECT_EQ(shown.Left, client.X + preset.Left + 12 + 8);
    EXPECT_EQ(shown.Top, client.Y + preset.Top + 12 + 16);
    EXPECT_GT(shown.Width(), 40);

    Pointer(preset.Left + 12, preset.Top + 12, "click 1");
    EXPECT_FALSE(WindowShown(hint)) << "the press left the hint up";
    Pointer(100, 100);
    EXPECT_FALSE(WindowShown(hint));
}

}  // namespace
