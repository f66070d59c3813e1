// The keyboard shortcuts of the real program under a private X server, typed as real key
// presses (xdotool) and read back from the screen.

#include <gtest/gtest.h>

#include <fstream>

#include "support/RunningProgram.h"

namespace {

namespace fs = std::filesystem;
using platform::Bitmap32;
using platform::Rect;

class ShortcutsGuiTest : public guitest::RunningProgramTest {
protected:
    void SetUp() override {
        RunningProgramTest::SetUp();
        if (HasFatalFailure()) return;
        // Station 1 is the shipped test card, station 2 a file that is not there; preset 1
        // holds station 2 and preset 2 station 1.
        StartProgram([](const fs::path& copy) {
            std::ofstream(copy / "tvstations.txt", std::ios::binary)
                << "testcard.avi\r\nTest\r\ntestcard\r\nnothing-here.avi\r\nNic\r\nnone\r\n";
            std::ofstream mems(copy / "mems.txt", std::ios::binary);
            mems << "2\r\n1\r\n";
            for (int k = 3; k <= 20; ++k) mems << "0\r\n";
        });
        ASSERT_TRUE(WaitForMainWindow());
        // The keyboard goes where the pointer is: over the video area, away from any control.
        Pointer(100, 60);
    }
    static void Key(const std::string& name) {
        ASSERT_TRUE(guitest::RunCommand("xdotool key " + name));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    // The test card's colour bars in the video area, and the station list's text.
    Bitmap32 Bars() { return Grab(Rect::FromSize(40, 130, 380, 40)); }
    Bitmap32 StationText() { return Grab(Rect::FromSize(8, 296 + 68, 120, 18)); }
    // The mute button's loudspeaker tip: drawn one pixel right and down while pressed.
    bool MuteDrawnPressed() {
        const Bitmap32 shot = Grab(Rect::FromSize(180, 296 + 64, 53, 25));
        const platform::Pixel p = shot.GetPixel(29, 6);
        return ((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) > 150 && (p & 0xFF) > 150;
    }
};

TEST_F(ShortcutsGuiTest, SpacePlaysMMutesDigitsPickPresetsFAndDoubleClickSwitchFullScreen) {
    const Bitmap32 infoPanel = Bars();
    Key("space");
    EXPECT_TRUE(guitest::WaitFor([&] { return !Same(infoPanel, Bars()); }, 15000))
        << "Space did not start the test card";

    EXPECT_FALSE(MuteDrawnPressed());
    Key("m");
    EXPECT_TRUE(MuteDrawnPressed()) << "M did not mute";
    Key("m");
    EXPECT_FALSE(MuteDrawnPressed()) << "M again did not bring the sound back";

    const Bitmap32 test = StationText();
    Key("1");  // preset 1: station 2
    const Bitmap32 nothing = StationText();
    EXPECT_FALSE(Same(test, nothing)) << "1 did not pick preset 1's station";
    Key("2");  // preset 2: station 1 again
    EXPECT_TRUE(Same(test, StationText())) << "2 did not pick preset 2's station";
    Key("Right");
    EXPECT_TRUE(Same(nothing, StationText())) << "Right did not go to the next station";
    Key("Left");
    EXPECT_TRUE(Same(test, StationText())) << "Left did not go to the previous station";

    const Rect windowed = WindowNamed(Title);
    Key("f");
    EXPECT_TRUE(guitest::WaitFor([] { return WindowNamed(Title).Width() == 1280; }, 5000))
        << "F did not fill the screen";
    Key("Escape");
    EXPECT_TRUE(guitest::WaitFor([&] { return WindowNamed(Title) == windowed; }, 5000))
        << "Escape did not bring the window back";
    Pointer(200, 150, "click --repeat 2 --delay 80 1");  // on the playing video
    EXPECT_TRUE(guitest::WaitFor([] { return WindowNamed(Title).Width() == 1280; }, 5000))
        << "a double click on the video did not fill the screen";
    Key("Escape");
    EXPECT_TRUE(guitest::WaitFor([&] { return WindowNamed(Title) == windowed; }, 5000));
    EXPECT_TRUE(program->Running());
}

}  // namespace
