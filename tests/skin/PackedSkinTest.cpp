/*
 * Checks UnpackSkin on packed skin containers. These hold the magic "Tsrf", a 32-bit entry count,
 * then for each entry a name, a claimed size and a compressed stream. The entry named Options.dat,
 * in any case, becomes the description, and every other entry becomes an item flagged by whether
 * it is a bitmap. Entries shorter or longer than their claimed size, a shared inflation budget and
 * each kind of malformed container are covered, the errors compared by their text.
 */
#include "skin/PackedSkin.h"

#include <gtest/gtest.h>

#include "skin/support/SkinFixtures.h"

using skintest::Bytes;
using skintest::Entry;
using skintest::Pack;
using skintest::ToBytes;

namespace {

// Turns an EPackedSkinError into its message, or "no error" when unpacking succeeds; exceptions of
// other types pass through.
std::string UnpackError(const Bytes& data) {
    try {
        skin::UnpackSkin(data);
    } catch (const skin::EPackedSkinError& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

// Items keep the order they were packed in, with the description removed from among them. IsBitmap
// follows the extension in any case, so BTN.bmp and Empty.BMP count and glyph.png does not. An
// empty entry is kept with no bytes.
TEST(PackedSkin, ReadsDescriptionAndImagesAndKeepsTheirBytes) {
    Bytes image = {1, 2, 3, 4, 5};
    Bytes packed = Pack({{"BTN.bmp", image},
                         {"Options.dat", ToBytes("[GLOBALINFO]\nVERSION=7.5\n")},
                         {"glyph.png", Bytes(3000, 7)},
                         {"Empty.BMP", {}}});
    skin::PackedSkin skin = skin::UnpackSkin(packed);
    ASSERT_TRUE(skin.Description);
    EXPECT_EQ(*skin.Description, "[GLOBALINFO]\nVERSION=7.5\n");
    ASSERT_EQ(skin.Items.size(), 3u);
    EXPECT_EQ(skin.Items[0].Name, "BTN.bmp");
    EXPECT_TRUE(skin.Items[0].IsBitmap);
    EXPECT_EQ(skin.Items[0].Data, image);
    EXPECT_FALSE(skin.Items[1].IsBitmap);
    EXPECT_EQ(skin.Items[1].Data, Bytes(3000, 7));
    EXPECT_TRUE(skin.Items[2].IsBitmap);
    EXPECT_TRUE(skin.Items[2].Data.empty());
    // Lookups compare the item's upper-cased name with the name as the description spells it.
    EXPECT_EQ(skin::FindImageItem(skin.Items, "GLYPH.PNG"), &skin.Items[1]);
    EXPECT_EQ(skin::FindImageItem(skin.Items, "glyph.png"), nullptr);
}

TEST(PackedSkin, OnlyEntryNamedInAnyCaseIsTheDescription) {
    skin::PackedSkin skin = skin::UnpackSkin(Pack({{"options.DAT", ToBytes("[A]")}}));
    ASSERT_TRUE(skin.Description);
    EXPECT_EQ(*skin.Description, "[A]");
    EXPECT_TRUE(skin.Items.empty());

    skin::PackedSkin none = skin::UnpackSkin(Pack({{"a.bmp", {1}}}));
    EXPECT_FALSE(none.Description);
    EXPECT_TRUE(skin::UnpackSkin(Pack({})).Items.empty());
}

TEST(PackedSkin, WrongMagicFailsWithTheProgramsText) {
    // The magic is case-sensitive, so "TSRF" and "tsrf" fail just as an empty or short start does,
    // all with the same message.
    for (std::string start : {"", "Tsr", "TSRF", "tsrf", "Xsrf\1\0\0\0"}) {
        SCOPED_TRACE(start);
        EXPECT_EQ(UnpackError(ToBytes(start)), "Loaded data is not a packed Tessera file");
    }
}

TEST(PackedSkin, ShortStreamEndsTheEntryAndTheNextOneFollowsIt) {
    // A stream that ends before the claimed size is taken as it is; the reader must still
    // find the next entry right behind it (the read-ahead bytes given back).
    Bytes packed = Pack({{"a.bmp", {9, 8, 7}, 10}, {"Options.dat", ToBytes("x")}});
    skin::PackedSkin skin = skin::UnpackSkin(packed);
    ASSERT_EQ(skin.Items.size(), 1u);
    EXPECT_EQ(skin.Items[0].Data, (Bytes{9, 8, 7}));
    EXPECT_EQ(skin.Description, "x");
}

TEST(PackedSkin, LongStreamKeepsTheFirstDeclaredBytesAndTheNextEntryFollowsIt) {
    Bytes data(100);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = std::uint8_t(i);
    // 50 of the 100 bytes are claimed, so only bytes 0 to 49 are kept and the remainder is skipped
    // before the next entry.
    Bytes packed = Pack({{"a.bmp", data, 50}, {"Options.dat", ToBytes("x")}});
    skin::PackedSkin skin = skin::UnpackSkin(packed);
    ASSERT_EQ(skin.Items.size(), 1u);
    EXPECT_EQ(skin.Items[0].Data, Bytes(data.begin(), data.begin() + 50));
    EXPECT_EQ(skin.Description, "x");
}

TEST(PackedSkin, InflatedBytesOfAllEntriesShareOneBudget) {
    // Each entry alone is far below the per-entry cap; together they pass the budget. The
    // file is a few kilobytes: deflate packs a run of zeros about a thousand to one.
    const Bytes zeros(1024 * 1024, 0);
    std::vector<skintest::Entry> entries;
    for (int i = 0; i < 5; ++i) entries.push_back({"Z" + std::to_string(i) + ".BMP", zeros});
    Bytes packed = Pack(entries);
    ASSERT_LT(packed.size(), 8u * 1024);
    // With a 4 MiB budget, the first four 1 MiB entries use it up exactly and the fifth, Z4.BMP,
    // passes it, so the error names that entry.
    skin::LoadBudget budget(skin::LoadLimits{4 * 1024 * 1024, 1});
    try {
        skin::UnpackSkin(packed, budget);
        FAIL() << "the budget was not enforced";
    } catch (const skin::ESkinBudgetError& e) {
        EXPECT_NE(std::string(e.what()).find("\"Z4.BMP\""), std::string::npos) << e.what();
    }
    // Bytes dropped past the declared size cost as much as kept ones.
    skin::LoadBudget small(skin::LoadLimits{512 * 1024, 1});
    // Only 16 bytes are claimed, but the whole 1 MiB stream is inflated and exceeds the 512 KiB
    // budget.
    EXPECT_THROW(skin::UnpackSkin(Pack({{"A.BMP", zeros, 16}}), small), skin::ESkinBudgetError);
}

TEST(PackedSkin, MalformedContainersFailWithAClearError) {
    Bytes good = Pack({{"Options.dat", ToBytes("[GLOBALINFO]\nAUTHOR=somebody\n")}});
    // Cutting the last 6 bytes leaves a stream that ends early; flipping a byte 10 from the end
    // below corrupts its content instead.
    Bytes truncatedStream(good.begin(), good.end() - 6);
    Bytes corrupt = good;
    corrupt[good.size() - 10] ^= 0xFF;
    Bytes negativeCount = ToBytes("Tsrf");
    // A count of 0xFFFFFFFF is read as -1.
    negativeCount.insert(negativeCount.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    Bytes tooMany = good;
    // Byte 4 is the low byte of the count. Claiming 2 entries where the data holds 1 runs out
    // while reading the second name's length.
    tooMany[4] = 2;
    Bytes hugeName = ToBytes("Tsrf");
    // One entry whose name length claims 0x7FFFFFF0 bytes while a single name byte follows.
    hugeName.insert(hugeName.end(), {1, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0x7F, 'a'});
    struct Case {
        const char* Name;
        Bytes Data;
        const char* Expected;
    };
    const Case cases[] = {
        {"truncated zlib stream", truncatedStream,
         "Packed skin entry \"Options.dat\" is corrupt: the compressed data ends early"},
        {"corrupt zlib stream", corrupt, "Packed skin entry \"Options.dat\" is corrupt"},
        {"negative count", negativeCount, "Packed skin has a negative entry count"},
        {"count beyond the data", tooMany, "Packed skin is truncated (name length)"},
        {"name longer than the data", hugeName, "Packed skin entry 1 has an invalid name length"},
        {"huge claimed size", Pack({{"a.bmp", {1, 2}, 0x7FFFFFFF}}),
         "Packed skin entry \"a.bmp\" claims an invalid size (2147483647 bytes)"},
        {"negative size", Pack({{"a.bmp", {1, 2}, 0xFFFFFFFF}}),
         "Packed skin entry \"a.bmp\" claims an invalid size (-1 bytes)"},
        {"size beyond what the stream can give", Pack({{"a.bmp", {1, 2}, 60 * 1024 * 1024}}),
         "Packed skin entry \"a.bmp\" claims an invalid size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // rfind with position 0 only tests for a prefix, so a message may carry more detail after
        // the expected text.
        EXPECT_EQ(UnpackError(c.Data).rfind(c.Expected, 0), 0u) << UnpackError(c.Data);
    }
}
