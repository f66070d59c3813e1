// The real program under a private X server, with real pointer moves and clicks: the skinned
// frame's buttons light up and press as the user works them, the caption answers the mouse,
// message boxes wear the skin and the start-up error box keeps the plain look.

#include <gtest/gtest.h>

#include <fstream>

#include "../os/support/HttpTestServer.h"
#include "platform/CaptionTracker.h"
#include "platform/Color.h"
#include "support/RunningProgram.h"

namespace {

namespace fs = std::filesystem;
using platform::Bitmap32;
using platform::Point;
using platform::Rect;

// The main window's frame with the shipped skin, in screen coordinates of a first start:
// 467 wide, close 18 x 18 at 7 from the right, minimise 2 left of it, the icon 7 from the left.
constexpr Rect CloseButton = Rect::FromSize(419 + 467 - 25, 123 + 3, 18, 18);
constexpr Rect MinimiseButton = Rect::FromSize(419 + 467 - 45, 123 + 3, 18, 18);
constexpr Point Icon{419 + 7 + 8, 123 + 12};
constexpr Point CaptionMiddle{419 + 230, 123 + 12};

Point Centre(const Rect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

class SkinnedFrameGuiTest : public guitest::RunningProgramTest {
protected:
    void StartAndWait(const std::function<void(const fs::path&)>& prepare = {}) {
        StartProgram(prepare);
        ASSERT_TRUE(WaitForMainWindow());
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
};

TEST_F(SkinnedFrameGuiTest, CloseLightsUpPressesAndLetsGoWhenThePointerLeavesIt) {
    StartAndWait();
    PointerAt(CaptionMiddle);
    const Bitmap32 normal = GrabScreen(CloseButton);
    EXPECT_NE(normal.GetPixel(9, 9) & 0xFFFFFF, PlainCaption());
    PointerAt(Centre(CloseButton));
    const Bitmap32 hot = GrabScreen(CloseButton);
    EXPECT_FALSE(Same(normal, hot)) << "hovering left the close button as it was";
    PointerAt(Centre(CloseButton), "mousedown 1");
    const Bitmap32 pressed = GrabScreen(CloseButton);
    EXPECT_FALSE(Same(hot, pressed)) << "pressing showed no pressed face";
    // Off the button while held: it lets go of its pressed look, and the release closes nothing.
    PointerAt(CaptionMiddle);
    EXPECT_TRUE(Same(normal, GrabScreen(CloseButton)));
    PointerAt(CaptionMiddle, "mouseup 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(program->Running());
    EXPECT_TRUE(WindowShown(Title));

    // Minimise lights up too.
    const Bitmap32 minimise = GrabScreen(MinimiseButton);
    PointerAt(Centre(MinimiseButton));
    EXPECT_FALSE(Same(minimise, GrabScreen(MinimiseButton)));
}

TEST_F(SkinnedFrameGuiTest, MinimiseTakesTheWindowAwayAndMappingItBringsItBackSkinned) {
    StartAndWait();
    // The caption strip between the icon and the caption items, as a first start shows it.
    const Rect strip = Rect::FromSize(419 + 30, 123 + 4, 150, 16);
    PointerAt(CaptionMiddle);
    const Bitmap32 before = GrabScreen(strip);
    PointerAt(Centre(MinimiseButton), "click 1");
    ASSERT_TRUE(guitest::WaitFor([] { return !WindowShown(Title); }, 5000))
        << "the main window is still on the screen";
    EXPECT_TRUE(program->Running());

    // No window manager runs: mapping the window again is the user bringing it back.
    ASSERT_TRUE(
        guitest::RunCommand("xdotool search --name '^" + std::string(Title) + "$' windowmap"));
    ASSERT_TRUE(guitest::WaitFor([] { return WindowShown(Title); }, 5000))
        << "it did not come back";
    PointerAt(CaptionMiddle, {}, 600);
    EXPECT_NE(GrabScreen(Rect::FromSize(CaptionMiddle.X, CaptionMiddle.Y, 1, 1)).GetPixel(0, 0) &
                  0xFFFFFF,
              PlainCaption())
        << "the restored window shows the plain caption";
    EXPECT_TRUE(Same(before, GrabScreen(strip)))
        << "the restored caption differs from the first one";
}

TEST_F(SkinnedFrameGuiTest, ADoubleClickOnTheIconEndsTheProgramAndKeepsThePresets) {
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
    StartAndWait([&](const fs::path& copy) { fs::last_write_time(copy / "mems.txt", longAgo); });
    PointerAt(Icon, "click --repeat 2 --delay 120 1", 200);
    ASSERT_TRUE(program->Wait(10000)) << "the program is still running";
    EXPECT_EQ(program->ExitCode(), 0);
    EXPECT_GT(fs::last_write_time(dir / "mems.txt"), longAgo) << "the presets were not written";
}

TEST_F(SkinnedFrameGuiTest, ARightClickOnTheCaptionOpensTheSystemMenuAtThePointer) {
    StartAndWait();
    const Rect below = Rect::FromSize(CaptionMiddle.X + 4, CaptionMiddle.Y + 30, 60, 40);
    PointerAt(CaptionMiddle);
    const Bitmap32 before = GrabScreen(below);
    PointerAt(CaptionMiddle, "click 3");
    EXPECT_FALSE(Same(before, GrabScreen(below))) << "no menu appeared under the pointer";
    ASSERT_TRUE(guitest::RunCommand("xdotool key Escape"));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(Same(before, GrabScreen(below)));
    EXPECT_TRUE(program->Running());
}

// "Move" from the system menu: the window follows the pointer until Escape puts it back where
// it was; the arrow keys step it and Return leaves it there, and the pointer no longer moves it.
TEST_F(SkinnedFrameGuiTest, MoveFromTheSystemMenuAnswersEscapeArrowsAndReturn) {
    StartProgram({}, {"LC_ALL=C.UTF-8"});  // the English system menu: "m" is "&Move"
    ASSERT_TRUE(WaitForMainWindow());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Rect start = WindowNamed(Title);
    ASSERT_EQ(start.TopLeft(), (Point{419, 123}));
    auto chooseMove = [&] {
        PointerAt(CaptionMiddle, "click 3", 500);
        ASSERT_TRUE(guitest::RunCommand("xdotool key m"));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };

    chooseMove();
    PointerAt({CaptionMiddle.X + 100, CaptionMiddle.Y + 80});
    EXPECT_EQ(WindowNamed(Title).TopLeft(), (Point{519, 203})) << "the window did not follow";
    ASSERT_TRUE(guitest::RunCommand("xdotool key Escape"));
    EXPECT_TRUE(guitest::WaitFor([&] { return WindowNamed(Title) == start; }, 3000))
        << "Escape did not put the window back";
    PointerAt({CaptionMiddle.X + 200, CaptionMiddle.Y + 100});
    EXPECT_EQ(WindowNamed(Title), start) << "the move went on after Escape";

    chooseMove();
    ASSERT_TRUE(guitest::RunCommand("xdotool key Right Right Down Return"));
    const int step = platform::CaptionTracker::KeyStep;
    const Rect stepped = start.Offset(2 * step, step);
    EXPECT_TRUE(guitest::WaitFor([&] { return WindowNamed(Title) == stepped; }, 3000))
        << "the arrows did not step the window";
    PointerAt({CaptionMiddle.X - 150, CaptionMiddle.Y + 150});
    EXPECT_EQ(WindowNamed(Title), stepped) << "the move went on after Return";
    EXPECT_TRUE(program->Running());
}

TEST_F(SkinnedFrameGuiTest, AnUpdateNoticeIsSkinnedAndEnterClosesIt) {
    const int port = guitest::BuiltInLoopbackPort();
    if (port == 0) GTEST_SKIP() << "the program was built for a server a test cannot play";
    // A new marker and no station list: the check ends with a notice that it failed.
    testsupport::HttpTestServer server(port);
    server.Serve("/files/update.txt", "a marker the program has never seen\r\n");
    server.Serve("/files/info.txt", "news\r\n");
    StartAndWait();
    // "Zkontrolovat novou aktualizaci".
    Pointer(340, 50, "click 1");
    ExpectSkinnedBoxThatEnterCloses(15000);
    EXPECT_TRUE(program->Running());
}

TEST_F(SkinnedFrameGuiTest, AStartWithoutTheStationListShowsThePlainErrorBox) {
    StartProgram([](const fs::path& copy) { fs::remove(copy / "tvstations.txt"); });
    ASSERT_TRUE(guitest::WaitFor([] { return WindowShown("Telvaro"); }, 20000));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Rect box = WindowNamed("Telvaro");
    ASSERT_GT(box.Width(), 0);
    // The plain caption begins with the active-caption colour at its left.
    EXPECT_EQ(
        GrabScreen(Rect::FromSize(box.Left + 3, box.Top + 10, 1, 1)).GetPixel(0, 0) & 0xFFFFFF,
        PlainCaption());
    ASSERT_TRUE(guitest::RunCommand("xdotool key Return"));
}

}  // namespace
