// The skinned look of the real program under a private X server, read back from the screen and
// held against the pictures of the shipped skin: the open station list's frame, the entries of
// an open menu, and the rounded corners of the button faces.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "skin/PaintPixels.h"
#include "skin/PaintTexture.h"
#include "skin/SkinLoader.h"
#include "support/RunningProgram.h"

namespace {

namespace fs = std::filesystem;
using platform::Bitmap32;
using platform::Pixel;
using platform::Point;
using platform::Rect;

// The "Možnosti" caption item with the shipped skin on a first start (screen coordinates); its
// menu opens with its top-left corner just under the item's left end.
constexpr Rect OptionsItem = Rect::FromSize(419 + 338, 123 + 1, 77, 18);
constexpr Point MenuOrigin{OptionsItem.Left, OptionsItem.Bottom + 1};

Pixel Rgb(Pixel p) { return p & 0xFFFFFFu; }

class SkinnedLookGuiTest : public guitest::RunningProgramTest {
protected:
    skin::SkinTables tables;

    // Starts the program; `prepare` may change its copy of the skin first. The test reads the
    // skin the program runs with.
    void StartAndWait(const std::function<void(const fs::path&)>& prepare = {}) {
        StartProgram(prepare);
        tables = skin::LoadFolderSkin(dir.Path() + "/Skins/BlackBox/", {});
        ASSERT_TRUE(WaitForMainWindow());
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    Pixel ScreenPixel(Point p) {
        return Rgb(GrabScreen(Rect::FromSize(p.X, p.Y, 1, 1)).GetPixel(0, 0));
    }
    // A pixel of state 0 of the section's border image.
    Pixel BorderImagePixel(const char* section, Point p) {
        const int index = tables.FindSection(section);
        EXPECT_GE(index, 0) << section;
        if (index < 0) return 0;
        const skin::TsMaskData& mask =
            tables.Masks.at(std::size_t(tables.Sections[std::size_t(index)].BorderMasks[0]));
        return Rgb(skin::MaskImage(tables, mask).GetPixel(mask.R.Left + p.X, mask.R.Top + p.Y));
    }
    Pixel SectionColour(const char* section) {
        const int index = tables.FindSection(section);
        EXPECT_GE(index, 0) << section;
        return index < 0 ? 0 : Rgb(skin::ColorAsPixel(tables.Sections[std::size_t(index)].Color));
    }
    void OpenOptionsMenu() {
        PointerAt({OptionsItem.Left + OptionsItem.Width() / 2, OptionsItem.Top + 9}, "click 1",
                  800);
    }
};

// The list opens right under the combo, as wide as the combo; its frame is the edit section's
// border image, every ring of it, where the plain list has a one-pixel grey line.
TEST_F(SkinnedLookGuiTest, TheOpenStationListIsFramedWithTheEditSectionsBorder) {
    StartAndWait();
    const Rect combo = Rect::FromSize(client.X + 4, client.Y + 296 + 65, 153, 24);
    Pointer(4 + 140, 296 + 65 + 12, "click 1");
    PointerAt({900, 300});
    const int edit = tables.FindSection("EDIT");
    ASSERT_GE(edit, 0);
    const int maskIndex = tables.Sections[std::size_t(edit)].BorderMasks[0];
    ASSERT_TRUE(tables.ValidMask(maskIndex));
    const skin::TsMaskData& mask = tables.Masks[std::size_t(maskIndex)];
    ASSERT_GT(mask.WL, 1);
    const int stateWidth = tables.MaskStateWidth(maskIndex);
    const int stateHeight = tables.MaskStateHeight(maskIndex);
    const Rect list = Rect::FromSize(combo.Left, combo.Bottom, combo.Width(), 40);
    const int middle = list.Left + list.Width() / 2;
    for (int ring = 0; ring < mask.WL; ++ring) {
        SCOPED_TRACE("ring " + std::to_string(ring));
        EXPECT_EQ(ScreenPixel({list.Left + ring, list.Top + 20}),
                  BorderImagePixel("EDIT", {ring, stateHeight / 2}));
        EXPECT_EQ(ScreenPixel({list.Right - 1 - ring, list.Top + 20}),
                  BorderImagePixel("EDIT", {stateWidth - 1 - ring, stateHeight / 2}));
        EXPECT_EQ(ScreenPixel({middle, list.Top + ring}),
                  BorderImagePixel("EDIT", {stateWidth / 2, ring}));
    }
    EXPECT_NE(ScreenPixel({list.Left, list.Top + 20}), 0x646464u) << "the plain grey frame";
    ASSERT_TRUE(guitest::RunCommand("xdotool key Escape"));
    EXPECT_TRUE(program->Running());
}

// With the entries' normal look made opaque in the program's copy of the skin, a normal entry
// shows that look over the icon column, at (8, 36) of the menu as everywhere else.
TEST_F(SkinnedLookGuiTest, NormalMenuEntriesAreDrawnWithTheMenuItemSectionsNormalLook) {
    StartAndWait([](const fs::path& copy) {
        const fs::path description = copy / "Skins" / "BlackBox" / "Options.dat";
        std::ifstream in(description, std::ios::binary);
        std::string text(std::istreambuf_iterator<char>(in), {});
        in.close();
        const std::string see =
            "[MENUITEM]\r\nCOLOR=$262322\r\nFONTCOLOR=$E2DEDC\r\n"
            "TRANSPARENCY=100\r\n";
        const std::size_t at = text.find(see);
        ASSERT_NE(at, std::string::npos) << "the shipped menu entries changed";
        text.replace(at, see.size(), "[MENUITEM]\r\nCOLOR=$262322\r\nFONTCOLOR=$E2DEDC\r\n");
        const std::string skipNormal = "MENUITEM.PNG!2!0!0!3!3!3!3!7";
        const std::size_t mode = text.find(skipNormal);
        ASSERT_NE(mode, std::string::npos);
        text.replace(mode, skipNormal.size(), "MENUITEM.PNG!2!0!0!3!3!3!3!5");
        std::ofstream(description, std::ios::binary) << text;
    });
    OpenOptionsMenu();
    const Pixel normal = BorderImagePixel("MENUITEM", {6, 6});
    ASSERT_NE(normal, SectionColour("ICOLINE"));
    EXPECT_EQ(ScreenPixel({MenuOrigin.X + 8, MenuOrigin.Y + 36}), normal)
        << "the icon column shows through a normal entry";
    EXPECT_EQ(ScreenPixel({MenuOrigin.X + 24, MenuOrigin.Y + 36}), normal);
    ASSERT_TRUE(guitest::RunCommand("xdotool key Escape"));
    EXPECT_TRUE(program->Running());
}

// The shipped skin's normal entries are see-through: the icon column runs down the menu,
// through the entries and the separator alike; the entry under the pointer has its own face.
TEST_F(SkinnedLookGuiTest, TheShippedMenuShowsItsIconColumnThroughNormalEntries) {
    StartAndWait();
    OpenOptionsMenu();
    const Pixel column = SectionColour("ICOLINE");
    // Entries 22 pixels high inside a 3-pixel border; the separator after the fifth entry.
    for (int y : {3 + 11, 36, 3 + 4 * 22 + 11, 3 + 5 * 22, 3 + 5 * 22 + 2 + 11})
        EXPECT_EQ(ScreenPixel({MenuOrigin.X + 8, MenuOrigin.Y + y}), column) << y;
    PointerAt({MenuOrigin.X + 60, MenuOrigin.Y + 36});
    const Pixel hot = ScreenPixel({MenuOrigin.X + 8, MenuOrigin.Y + 36});
    EXPECT_NE(hot, column) << "the entry under the pointer is not lit";
    EXPECT_EQ(ScreenPixel({MenuOrigin.X + 20, MenuOrigin.Y + 36}), hot);
    ASSERT_TRUE(guitest::RunCommand("xdotool key Escape"));
    EXPECT_TRUE(program->Running());
}

// The rounded corners of button faces show what lies behind the button: the control panel's
// face behind a preset and the play row, the combo's face behind its drop button.
TEST_F(SkinnedLookGuiTest, RoundedCornersOfButtonFacesShowWhatLiesBehindThem) {
    StartAndWait();
    PointerAt({900, 300});
    const Pixel panel = SectionColour("PANEL");
    const Rect buttons[] = {
        Rect::FromSize(292, 296 + 8, 25, 25),   // a preset
        Rect::FromSize(288, 296 + 64, 61, 25),  // play
        Rect::FromSize(180, 296 + 64, 53, 25),  // mute
    };
    for (const Rect& b : buttons) {
        SCOPED_TRACE(std::to_string(b.Left) + "," + std::to_string(b.Top));
        const Bitmap32 shot = Grab(b);
        for (Point corner : {Point{0, 0}, Point{b.Width() - 1, 0}, Point{0, b.Height() - 1},
                             Point{b.Width() - 1, b.Height() - 1}})
            EXPECT_EQ(Rgb(shot.GetPixel(corner.X, corner.Y)), panel) << corner.X << "," << corner.Y;
        // Inside the rounding the button's edge begins.
        EXPECT_NE(Rgb(shot.GetPixel(1, 1)), panel);
    }
    // The drop button: a scroll bar wide and one more, 2 pixels inside the combo's right end,
    // top and bottom; the face goes on unchanged to its left.
    const Rect combo = Rect::FromSize(4, 296 + 65, 153, 24);
    const Rect drop = Rect::FromSize(combo.Right - 2 - 17, combo.Top + 2, 17, 20);
    const Bitmap32 shot = Grab(drop.Inflate(1, 0));
    for (int y : {0, drop.Height() - 1}) {
        EXPECT_EQ(Rgb(shot.GetPixel(1, y)), Rgb(shot.GetPixel(0, y))) << y;
        EXPECT_EQ(Rgb(shot.GetPixel(drop.Width(), y)), Rgb(shot.GetPixel(drop.Width() + 1, y)))
            << y;
    }
    EXPECT_TRUE(program->Running());
}

}  // namespace
