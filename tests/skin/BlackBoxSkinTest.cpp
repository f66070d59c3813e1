/*
 * Loads the BlackBox skin twice, once from its folder and once from the packed .tsr file, and
 * expects equal sections, masks, patterns, indexes and master bitmap. It then checks that the
 * folder form holds every section and lookup index the windows need.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "skin/SkinLoader.h"

namespace {

const std::string DataDir = TELVARO_TEST_DATA_DIR;
// The skin folder lies two levels above the test data directory.
const std::string SkinFolder = DataDir + "/../../data/Skins/BlackBox/";

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty byte vector, and that empty vector is passed on
    // to LoadPackedSkin.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(BlackBoxSkinTest, FolderAndPackedFormsLoadToIdenticalTables) {
    skin::SkinTables folder = skin::LoadFolderSkin(SkinFolder, {});
    skin::SkinTables packed =
        skin::LoadPackedSkin(ReadFile(DataDir + "/skin/BlackBox.tsr"), "", {});
    EXPECT_EQ(folder.Sections, packed.Sections);
    EXPECT_EQ(folder.Masks, packed.Masks);
    EXPECT_EQ(folder.Patterns, packed.Patterns);
    EXPECT_EQ(folder.Indexes, packed.Indexes);
    EXPECT_EQ(folder.MasterBitmap, packed.MasterBitmap);
    // SkinData is not among the compared tables, so its version is checked on each form
    // separately.
    EXPECT_DOUBLE_EQ(folder.SkinData.Version, 7.5);
    EXPECT_DOUBLE_EQ(packed.SkinData.Version, 7.5);
}

TEST(BlackBoxSkinTest, HasEverySectionAndKeyOurWindowsUse) {
    skin::SkinTables t = skin::LoadFolderSkin(SkinFolder, {});
    for (const char* name : {"GLOBALINFO", "FORM", "FORMTITLE", "BUTTON", "PANEL", "GAUGE",
                             "PROGRESSH", "PROGRESSV", "COMBOBOX", "COMBOBTN", "EDIT", "SELECTION",
                             "MAINMENU", "MENUITEM", "ICOLINE", "DIVIDERV", "WEBBUTTON"})
        EXPECT_GE(t.FindSection(name), 0) << name;
    // A negative index would mean the title button was not found in the skin.
    for (int index : t.Indexes.TitleButtons) EXPECT_GE(index, 0);
    EXPECT_GE(t.Indexes.ComboGlyph, 0);
    EXPECT_GE(t.Indexes.ComboBtnBorder, 0);
    EXPECT_GE(t.Indexes.WebButton, 0);
    EXPECT_TRUE(t.Sections[std::size_t(t.FindSection("BUTTON"))].FadingEnabled);
    // The panel frame is cut from the master image, the others are images of their own.
    const int panelMask = t.FindMaskExact("PANEL", "BORDERSMASK");
    ASSERT_GE(panelMask, 0);
    // An empty Bmp marks a mask that is cut from MasterBitmap, so the master image must have a
    // width.
    EXPECT_FALSE(t.Masks[std::size_t(panelMask)].Bmp);
    EXPECT_GT(t.MasterBitmap.Width(), 0);
    EXPECT_GE(t.FindMask(t.FindSection("PROGRESSV"), "PROGRESSV", "BORDERSMASK"), 0);
}

}  // namespace
