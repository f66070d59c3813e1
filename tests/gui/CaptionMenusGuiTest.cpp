// The two caption items of the real program under a private X server, worked with real pointer
// moves and clicks: each opens its menu directly under itself drawn pressed, the entries run what
// they say, and Escape puts everything back.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "../os/support/HttpTestServer.h"
#include "support/RunningProgram.h"

namespace {

namespace fs = std::filesystem;
using platform::Bitmap32;
using platform::Point;
using platform::Rect;

// The items with the shipped skin on a first start (screen coordinates): "Poměr stran" and
// "Možnosti" side by side on the caption, "Možnosti" ending 6 pixels left of minimise.
constexpr Rect FormatItem = Rect::FromSize(419 + 246, 123 + 1, 92, 18);
constexpr Rect OptionsItem = Rect::FromSize(419 + 338, 123 + 1, 77, 18);

Point Centre(const Rect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
// The middle of an entry of a menu open under an item: entries 22 pixels high from 14 below the
// caption's lower edge, a separator 2 pixels more.
Point Entry(const Rect& item, int index, int separatorsAbove = 0) {
    return {item.Left + 40, 123 + 20 + 14 + index * 22 + separatorsAbove * 2};
}

class CaptionMenusGuiTest : public guitest::RunningProgramTest {
protected:
    void StartAndWait(const std::function<void(const fs::path&)>& prepare = {}) {
        StartProgram(prepare);
        ASSERT_TRUE(WaitForMainWindow());
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    // Somewhere on the caption away from the items, where nothing lights up.
    void PointerAway() { PointerAt({419 + 150, 123 + 12}, {}, 500); }
    // The test card in the video panel: its colour bars, and the dark band below them in which
    // a white block sweeps from left to right (client coordinates).
    Bitmap32 Bars() { return Grab(Rect::FromSize(40, 130, 380, 40)); }
    Bitmap32 Band() { return Grab(Rect::FromSize(35, 210, 390, 85)); }
    static bool AllDark(const Bitmap32& b) {
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) {
                const platform::Pixel p = b.GetPixel(x, y);
                if (((p >> 16) & 0xFF) > 40 || ((p >> 8) & 0xFF) > 40 || (p & 0xFF) > 40)
                    return false;
            }
        return true;
    }
};

TEST_F(CaptionMenusGuiTest, OptionsOpensItsMenuUnderItselfPressedAndEscapeRestoresIt) {
    StartAndWait();
    PointerAway();
    const Rect below = Rect::FromSize(OptionsItem.Left + 4, OptionsItem.Bottom + 4, 60, 60);
    const Bitmap32 item = GrabScreen(OptionsItem);
    const Bitmap32 under = GrabScreen(below);

    // The menu's left edge lies on the item's left edge.
    const Rect leftOfItem = Rect::FromSize(OptionsItem.Left - 3, below.Top, 2, 60);
    const Rect itemsLeftEdge = Rect::FromSize(OptionsItem.Left, below.Top, 2, 60);
    const Bitmap32 leftBefore = GrabScreen(leftOfItem);
    const Bitmap32 edgeBefore = GrabScreen(itemsLeftEdge);

    PointerAt(Centre(OptionsItem), "click 1", 600);
    EXPECT_FALSE(Same(under, GrabScreen(below))) << "no menu under the item";
    EXPECT_FALSE(Same(item, GrabScreen(OptionsItem))) << "the item is not drawn pressed";
    EXPECT_TRUE(Same(leftBefore, GrabScreen(leftOfItem))) << "the menu starts left of the item";
    EXPECT_FALSE(Same(edgeBefore, GrabScreen(itemsLeftEdge))) << "the menu starts right of it";

    ASSERT_TRUE(guitest::RunCommand("xdotool key Escape"));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(Same(under, GrabScreen(below))) << "the menu is still there";
    PointerAway();
    EXPECT_TRUE(Same(item, GrabScreen(OptionsItem))) << "the item did not come back";
    EXPECT_TRUE(program->Running());
}

TEST_F(CaptionMenusGuiTest, AboutFromTheOptionsMenuOpensTheSkinnedAboutBox) {
    StartAndWait();
    PointerAt(Centre(OptionsItem), "click 1", 600);
    PointerAt(Entry(OptionsItem, 5), "click 1", 600);  // "O programu"
    ExpectSkinnedBoxThatEnterCloses(10000);
    EXPECT_TRUE(program->Running());
}

TEST_F(CaptionMenusGuiTest, QuitFromTheOptionsMenuEndsTheProgramAndWritesThePresets) {
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
    StartAndWait([&](const fs::path& copy) { fs::last_write_time(copy / "mems.txt", longAgo); });
    PointerAt(Centre(OptionsItem), "click 1", 600);
    PointerAt(Entry(OptionsItem, 6, 1), "click 1", 200);  // "Ukončit program"
    ASSERT_TRUE(program->Wait(10000)) << "the program is still running";
    EXPECT_EQ(program->ExitCode(), 0);
    EXPECT_GT(fs::last_write_time(dir / "mems.txt"), longAgo) << "the presets were not written";
}

// The station list is fetched from the program's server while the test card plays on.
TEST_F(CaptionMenusGuiTest, UpdatingTheStationsFromTheMenuLeavesTheStreamPlaying) {
    const int port = guitest::BuiltInLoopbackPort();
    if (port == 0) GTEST_SKIP() << "the program was built for a server a test cannot play";
    testsupport::HttpTestServer server(port);
    const std::string stations =
        servicetest::ReadFile(fs::path(TELVARO_PROGRAM_DIR) / "tvstations.txt");
    server.Serve("/files/update.txt",
                 servicetest::ReadFile(fs::path(TELVARO_PROGRAM_DIR) / "update.txt"));
    server.Serve("/files/info.txt", "news\r\n");
    server.Serve("/files/tvstations.txt", stations);
    StartAndWait();
    Pointer(318, 372, "click 1");  // play the first station, the test card
    ASSERT_TRUE(guitest::WaitFor([&] { return !AllDark(Bars()); }, 10000)) << "nothing plays";

    PointerAt(Centre(OptionsItem), "click 1", 500);
    PointerAt(Entry(OptionsItem, 2), "click 1", 200);  // "Aktualizace stanic"
    ASSERT_TRUE(guitest::WaitFor([] { return WindowShown("Telvaro"); }, 10000));
    const auto requests = server.Requests();
    EXPECT_NE(std::find(requests.begin(), requests.end(), "/files/tvstations.txt"), requests.end());
    // Still playing: the sweeping block moves on.
    const Bitmap32 first = Band();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const Bitmap32 later = Band();
    EXPECT_FALSE(AllDark(Bars()));
    EXPECT_FALSE(Same(first, later)) << "the picture stands still";
    ASSERT_TRUE(guitest::RunCommand("xdotool key Return"));
    EXPECT_TRUE(program->Running());
}

TEST_F(CaptionMenusGuiTest, ThePictureFormatMenuOpensUnderItsItemAndChoosingClosesIt) {
    StartAndWait();
    PointerAway();
    const Rect below = Rect::FromSize(FormatItem.Left + 2, FormatItem.Bottom + 4, 40, 40);
    const Bitmap32 under = GrabScreen(below);
    const Bitmap32 item = GrabScreen(FormatItem);
    PointerAt(Centre(FormatItem), "click 1", 600);
    EXPECT_FALSE(Same(under, GrabScreen(below)));
    EXPECT_FALSE(Same(item, GrabScreen(FormatItem)));
    PointerAt(Entry(FormatItem, 1), "click 1", 500);  // "16:9"
    EXPECT_TRUE(Same(under, GrabScreen(below))) << "the menu stayed open";
    PointerAway();
    EXPECT_TRUE(Same(item, GrabScreen(FormatItem)));
    EXPECT_TRUE(program->Running());
}

// Escape closes the options menu with the pointer resting over it; the first move onto the
// other item lights that item up (a leave queued while the menu was open must not put it out).
TEST_F(CaptionMenusGuiTest, AfterAMenuClosesTheFirstMoveOntoAnItemLightsIt) {
    StartAndWait();
    PointerAway();
    const Bitmap32 normal = GrabScreen(FormatItem);
    for (int attempt = 0; attempt < 4; ++attempt) {
        SCOPED_TRACE(testing::Message() << "attempt " << attempt);
        PointerAt(Centre(OptionsItem), "click 1", 600);
        PointerAt(Entry(OptionsItem, 1), {}, 300);
        ASSERT_TRUE(guitest::RunCommand("xdotool key Escape"));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        PointerAt(Centre(FormatItem), {}, 700);
        EXPECT_FALSE(Same(normal, GrabScreen(FormatItem))) << "the item under the pointer is dark";
        PointerAway();
    }
    EXPECT_TRUE(program->Running());
}

// With the window at the bottom of the screen a caption menu has no room below its item: it
// opens above it, its lower edge on the item's upper edge, and leaves the item uncovered.
TEST_F(CaptionMenusGuiTest, AMenuWithNoRoomBelowItsItemOpensAboveIt) {
    StartAndWait();
    // The item drawn pressed, as it shows with its menu open below it.
    PointerAt(Centre(OptionsItem), "click 1", 600);
    const Bitmap32 pressedItem = GrabScreen(OptionsItem);
    ASSERT_TRUE(guitest::RunCommand("xdotool key Escape"));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));

    ASSERT_TRUE(guitest::RunCommand("xdotool search --onlyvisible --name '^" + std::string(Title) +
                                    "$' windowmove 419 953"));
    ASSERT_TRUE(guitest::WaitFor([] { return WindowNamed(Title).Top == 953; }, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Rect item = OptionsItem.Offset(0, 953 - 123);
    const Rect aboveItem = Rect::FromSize(item.Left + 4, item.Top - 60, 60, 56);
    PointerAt({419 + 150, 953 + 12}, {}, 500);
    const Bitmap32 above = GrabScreen(aboveItem);

    PointerAt(Centre(item), "click 1", 600);
    EXPECT_FALSE(Same(above, GrabScreen(aboveItem))) << "no menu above the item";
    EXPECT_TRUE(Same(pressedItem, GrabScreen(item))) << "the menu covers its item";
    ASSERT_TRUE(guitest::RunCommand("xdotool key Escape"));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(Same(above, GrabScreen(aboveItem))) << "the menu is still there";

    // The system menu at a pointer near the bottom: above the pointer too.
    const Point pointer{419 + 150, 953 + 12};
    const Rect abovePointer = Rect::FromSize(pointer.X + 4, pointer.Y - 50, 60, 40);
    const Rect belowPointer = Rect::FromSize(pointer.X + 4, pointer.Y + 14, 60, 30);
    const Bitmap32 beforeAbove = GrabScreen(abovePointer);
    const Bitmap32 beforeBelow = GrabScreen(belowPointer);
    PointerAt(pointer, "click 3", 600);
    EXPECT_FALSE(Same(beforeAbove, GrabScreen(abovePointer))) << "no system menu above";
    EXPECT_TRUE(Same(beforeBelow, GrabScreen(belowPointer))) << "the system menu covers the window";
    ASSERT_TRUE(guitest::RunCommand("xdotool key Escape"));
    EXPECT_TRUE(program->Running());
}

}  // namespace
