// What loading one skin may spend, the images the format allows, and errors that name the
// file. The fixtures are a few hundred bytes each; the bombs among them declare gigabytes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "framework/Exceptions.h"
#include "skin/SkinFiles.h"
#include "skin/SkinLoader.h"
#include "skin/support/SkinFixtures.h"

namespace {

using skintest::Bytes;
using skintest::Entry;
using skintest::ToBytes;

// Packs the entries into one archive and loads it with the given limits; the second argument to
// LoadPackedSkin is left empty.
skin::SkinTables Load(const std::vector<Entry>& entries, skin::LoadLimits limits = {}) {
    skin::SkinLoadOptions options;
    options.Limits = limits;
    return skin::LoadPackedSkin(skintest::Pack(entries), "", options);
}

// The text of the load's failure, or "" when it loads.
std::string LoadError(const std::vector<Entry>& entries, skin::LoadLimits limits = {}) {
    // Any std::exception counts as a failure, so budget errors and image errors are both reported
    // by their text.
    try {
        Load(entries, limits);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// The description is always stored under the name Options.dat.
Entry Description(const std::string& text) { return {"Options.dat", ToBytes(text)}; }

TEST(SkinBudget, OneFileNamedByManyKeysIsDecodedOnceAndShared) {
    std::string text = "[GLOBALINFO]\nVERSION=7.5\n";
    for (int i = 0; i < 8; ++i)
        text += "[S" + std::to_string(i) + "]\nBORDERSMASK=!BTN.PNG!3!1!0\nPATTERN=BTN.BMP\n";
    const platform::Bitmap32 picture(90, 60, 0xFF204060);
    // Room for one copy of each file (5400 pixels each), not for sixteen.
    skin::SkinTables t = Load({Description(text),
                               {"BTN.PNG", skintest::EncodePng(picture)},
                               {"BTN.BMP", skintest::EncodeBmp24(picture)}},
                              skin::LoadLimits{1 << 20, 12000});
    // Two masks per section: each section's BORDERSMASK and PATTERN entries.
    ASSERT_EQ(t.Masks.size(), 16u);
    for (const skin::TsMaskData& m : t.Masks) {
        // The test assumes the first two masks are the first section's BORDERSMASK and PATTERN, in
        // that order.
        const skin::TsMaskData& first = m.PropertyName == "BORDERSMASK" ? t.Masks[0] : t.Masks[1];
        ASSERT_TRUE(m.Bmp);
        EXPECT_EQ(m.Bmp.get(), first.Bmp.get()) << m.ClassName << "/" << m.PropertyName;
    }
    // The two files are decoded separately even though they hold the same picture, so sharing is
    // by file, not by content.
    EXPECT_NE(t.Masks[0].Bmp.get(), t.Masks[1].Bmp.get());
}

TEST(SkinBudget, PixelsOfAllImagesShareOneBudgetAndTheErrorNamesTheFile) {
    // Each image is 100 x 100, which is 10000 pixels.
    const Bytes png = skintest::EncodePng(platform::Bitmap32(100, 100, 0xFF000000));
    const std::vector<Entry> skin = {
        Description("[A]\nBORDERSMASK=!A.PNG!1!0!0\n[B]\nBORDERSMASK=!B.PNG!1!0!0\n"
                    "[C]\nBORDERSMASK=!C.PNG!1!0!0\n"),
        {"A.PNG", png},
        {"B.PNG", png},
        {"C.PNG", png}};
    // Three images make 30000 pixels, which exactly fits a budget of 30000.
    EXPECT_EQ(LoadError(skin, skin::LoadLimits{1 << 20, 30000}), "");
    // With a budget of 25000, A and B use 20000 and C's 10000 goes over, so the error must name
    // C.PNG.
    const std::string error = LoadError(skin, skin::LoadLimits{1 << 20, 25000});
    EXPECT_NE(error.find("\"C.PNG\""), std::string::npos) << error;
}

TEST(SkinBudget, PicturesThatDeclareTooManyPixelsAreRefusedBeforeTheyAreAllocated) {
    // A 16384 x 16384 picture passed a limit of 16384 per side and cost a gigabyte; counted
    // by pixels it is four times what a whole skin may use. Each file is under 200 bytes.
    struct Case {
        const char* Name;
        const char* Key;
        Bytes File;
    };
    const Case cases[] = {
        {"BOMB.BMP", "!BOMB.BMP!1!0!0", skintest::RleBmp(16384, 16384)},
        {"BOMB.PNG", "!BOMB.PNG!1!0!0", skintest::PngClaiming(16384, 16384)},
        {"BOMB.BMP", "BOMB.BMP", skintest::RleBmp(8192, -16384)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Key);
        ASSERT_LT(c.File.size(), 200u);
        const std::string error = LoadError(
            {Description(std::string("[BUTTON]\nBORDERSMASK=") + c.Key + "\n"), {c.Name, c.File}});
        // rfind at position 0 checks that the message starts with this text.
        EXPECT_EQ(error.rfind("Skin image \"" + std::string(c.Name) + "\" is too large", 0), 0u)
            << error;
    }
    // The master image counts too.
    const std::string master = LoadError({Description("[GLOBALINFO]\nMASTERBITMAP=M.BMP\n"),
                                          {"M.BMP", skintest::RleBmp(9000, 9000)}});
    EXPECT_NE(master.find("\"M.BMP\""), std::string::npos) << master;
}

TEST(SkinBudget, ARunLengthBombNamedByManyKeysCostsItsPixelsOnce) {
    // 1024 x 1024 declared in 64 bytes; eight keys, room for two such pictures.
    std::string text;
    for (int i = 0; i < 8; ++i) text += "[S" + std::to_string(i) + "]\nBORDERSMASK=RLE.BMP\n";
    // 1024 x 1024 is 1048576 pixels and 2 << 20 is twice that. Decoding the file once per key
    // would need eight times that.
    skin::SkinTables t = Load({Description(text), {"RLE.BMP", skintest::RleBmp(1024, 1024)}},
                              skin::LoadLimits{1 << 20, 2 << 20});
    ASSERT_EQ(t.Masks.size(), 8u);
    EXPECT_EQ(t.Masks[0].Bmp->Width(), 1024);
    EXPECT_EQ(t.Masks[7].Bmp.get(), t.Masks[0].Bmp.get());
}

TEST(SkinBudget, SearchingCornersForTheKeyColourIsPaidForToo) {
    // Each key asks for about 3500 pixels of a grey 64 x 64 master to be searched; the
    // search may take four times the pixel budget.
    auto skin = [](int keys) {
        std::string text = "[GLOBALINFO]\nMASTERBITMAP=M.BMP\n";
        for (int i = 0; i < keys; ++i)
            text += "[S" + std::to_string(i) +
                    "]\nBORDERSMASK=^0000,0000,0064,0064,0030,0030,0030,0030,1,0,1,0\n";
        return std::vector<Entry>{
            Description(text),
            {"M.BMP", skintest::EncodeBmp24(platform::Bitmap32(64, 64, 0xFF808080))}};
    };
    // Five keys at about 3500 pixels each come to about 17500, within the search allowance of
    // 40000.
    EXPECT_EQ(LoadError(skin(5), skin::LoadLimits{1 << 20, 10000}), "");
    const std::string error = LoadError(skin(20), skin::LoadLimits{1 << 20, 10000});
    // Keys S0 to S10 come to about 38500. S11, the twelfth key, pushes the total past 40000, so
    // the error names it.
    EXPECT_EQ(error.rfind("Skin image key \"S11/BORDERSMASK\" asks for too much work", 0), 0u)
        << error;
}

TEST(SkinBudget, ImagesWithoutWidthAreSkippedAndLongThinOnesLoad) {
    const std::string text =
        "[EMPTY]\nBORDERSMASK=!ZERO.BMP!1!0!0\nIMGTOPLEFT=!ZERO.PNG!1!0!0\nIMGTOPRIGHT=NONE.BMP\n"
        "[PARENT]\nBORDERSMASK=!P.BMP!1!0!0\n"
        "[CHILD]\nPARENTCLASS=PARENT\nBORDERSMASK=!ZERO.BMP!1!0!0\n"
        "[LONG]\nBORDERSMASK=!LONG.PNG!1!0!0\nIMGTOPLEFT=!LONG.BMP!1!0!0\nPATTERN=LONG.JPG\n";
    // Images declaring zero width or zero size are skipped. The 20000 x 1 images are very long on
    // one side but small in pixels.
    skin::SkinTables t =
        Load({Description(text),
              {"ZERO.BMP", skintest::RleBmp(0, 5)},
              {"ZERO.PNG", skintest::PngClaiming(0, 0)},
              {"NONE.BMP", skintest::RleBmp(0, 0)},
              {"P.BMP", skintest::EncodeBmp24(platform::Bitmap32(6, 6, 0xFF112233))},
              {"LONG.PNG", skintest::EncodePng(platform::Bitmap32(20000, 1, 0xFF0000FF))},
              {"LONG.BMP", skintest::EncodeBmp24(platform::Bitmap32(20000, 1, 0xFF00FF00))},
              {"LONG.JPG", skintest::EncodeJpeg(20000, 1, 90)}});
    // A skipped image leaves no mask behind, so the exact lookup finds nothing.
    EXPECT_EQ(t.FindMaskExact("EMPTY", "BORDERSMASK"), -1);
    EXPECT_EQ(t.FindMaskExact("EMPTY", "IMGTOPLEFT"), -1);
    EXPECT_EQ(t.FindMaskExact("EMPTY", "IMGTOPRIGHT"), -1);
    // A skipped image makes no mask, so the section takes its parent's.
    const skin::TsGeneralData& child = t.Sections.at(std::size_t(t.FindSection("CHILD")));
    EXPECT_EQ(child.BorderMasks[0], t.FindMaskExact("PARENT", "BORDERSMASK"));
    for (const char* key : {"BORDERSMASK", "IMGTOPLEFT", "PATTERN"}) {
        int i = t.FindMaskExact("LONG", key);
        ASSERT_GE(i, 0) << key;
        // Each long image loads at its full size; being long on one side is not a reason to refuse
        // it.
        EXPECT_EQ(t.Masks[std::size_t(i)].R, (platform::Rect{0, 0, 20000, 1})) << key;
    }
}

TEST(SkinBudget, ABrokenImageFailsTheLoadWithItsName) {
    Bytes png = skintest::EncodePng(platform::Bitmap32(4, 4, 0xFF000000));
    // Flipping one byte in the middle of the PNG corrupts it while keeping the file's name and
    // size.
    png[png.size() / 2] ^= 0xFF;
    const std::string error =
        LoadError({Description("[BUTTON]\nBORDERSMASK=!BROKEN.PNG!1!0!0\n"), {"BROKEN.PNG", png}});
    EXPECT_EQ(error.rfind("Skin image \"BROKEN.PNG\": Cannot load", 0), 0u) << error;
    const std::string bmp =
        LoadError({Description("[BUTTON]\nBORDERSMASK=BAD.BMP\n"), {"BAD.BMP", ToBytes("BMxx")}});
    EXPECT_EQ(bmp, "Skin image \"BAD.BMP\": Bitmap image is not valid");
}

TEST(SkinBudget, FolderSkinsReadRegularFilesOnlyAndWithinLimits) {
    skintest::TempFolder folder;
    const std::string fifo = folder.Prefix() + "Options.dat";
    // A FIFO named Options.dat must be refused by its file type, not by trying to read it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading would wait for a writer that never comes.
    try {
        skin::LoadFolderSkin(folder.Prefix(), {});
        FAIL() << "a FIFO was read";
    } catch (const framework::EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot open file \"" + fifo + "\"", 0), 0u)
            << e.what();
    }
    try {
        // Reading a single file applies the same regular-file check and adds the reason to the
        // message.
        skin::ReadSkinFile(fifo, 1024);
        FAIL() << "a FIFO was read";
    } catch (const framework::EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + fifo + "\". Not a regular file");
    }
    // The FIFO is removed so a real description can take its place.
    std::remove(fifo.c_str());
    folder.Write("Options.dat", ToBytes("[BUTTON]\nBORDERSMASK=BIG.BMP\n"));
    // A sparse file: large on paper, nothing on disk.
    const std::string big = folder.Prefix() + "BIG.BMP";
    folder.Write("BIG.BMP", {});
    // truncate makes the file one byte over MaxSkinFileSize without writing data.
    ASSERT_EQ(truncate(big.c_str(), skin::MaxSkinFileSize + 1), 0);
    skin::SkinLoadOptions tight;
    tight.Limits.Bytes = 1 << 20;
    // With a 1 MiB byte budget, the budget check throws its own error type.
    EXPECT_THROW(skin::LoadFolderSkin(folder.Prefix(), tight), skin::ESkinBudgetError);
    try {
        // With default limits, the per-file size limit refuses the file as an open error that
        // names it.
        skin::LoadFolderSkin(folder.Prefix(), {});
        FAIL() << "an oversized file was read";
    } catch (const framework::EFOpenError& e) {
        EXPECT_NE(std::string(e.what()).find("BIG.BMP\". The file is larger than"),
                  std::string::npos)
            << e.what();
    }
    const std::string description = folder.Prefix() + "Options.dat";
    // The description has its own size limit, MaxDescriptionSize, and going one byte over it is
    // refused too.
    ASSERT_EQ(truncate(description.c_str(), skin::MaxDescriptionSize + 1), 0);
    EXPECT_THROW(skin::LoadFolderSkin(folder.Prefix(), {}), framework::EFOpenError);
}

}  // namespace
