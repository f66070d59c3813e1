#include "framework/BmpDecoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "framework/Exceptions.h"

namespace {

using framework::BmpImage;
using platform::Pixel;

// The fixtures come from tools/make_bmp_fixtures.py; they all hold one 5x3 picture.
const std::string DataDir = TELVARO_TEST_DATA_DIR "/bmp/";

std::vector<std::uint8_t> ReadFixture(const std::string& name) {
    std::ifstream in(DataDir + name, std::ios::binary);
    EXPECT_TRUE(in) << "missing fixture " << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr Pixel K = 0xFF000000;  // black
constexpr Pixel R = 0xFFFF0000;
constexpr Pixel G = 0xFF00FF00;
constexpr Pixel B = 0xFF0000FF;
constexpr Pixel Y = 0xFFFFFF00;
constexpr Pixel C = 0xFF00FFFF;
constexpr Pixel M = 0xFFFF00FF;
constexpr Pixel W = 0xFFFFFFFF;
constexpr Pixel O = 0x00000000;  // left alone by a run-length stream

using Grid = std::vector<Pixel>;  // top row first

const Grid Picture = {R, G, B, Y, C,  //
                      M, W, K, R, G,  //
                      B, B, B, Y, Y};
// The 1-bit files: odd palette indexes yellow, even ones blue.
const Grid Mono = {Y, B, Y, B, Y,  //
                   B, Y, B, Y, B,  //
                   Y, Y, Y, B, B};
const std::array<std::uint8_t, 15> Alpha = {0x00, 0x40, 0x80, 0xC0, 0xFF,  //
                                            0x10, 0x20, 0x30, 0x40, 0x50,  //
                                            0xFF, 0xFF, 0xFF, 0xFF, 0x01};

Grid WithAlpha(const Grid& grid) {
    Grid out = grid;
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = (out[i] & 0x00FFFFFF) | (Pixel(Alpha[i]) << 24);
    return out;
}

// Indexes 8 and 200 lie past the eight colours the file provides.
Grid BeyondPalette() {
    Grid out = Picture;
    out[0] = K;
    out[14] = K;
    return out;
}

// Hex text, so that a failing comparison shows which pixel went wrong.
std::string Describe(const Grid& grid, int width) {
    std::string text;
    char cell[12];
    for (std::size_t i = 0; i < grid.size(); ++i) {
        std::snprintf(cell, sizeof cell, "%08X%c", grid[i], (int(i) + 1) % width == 0 ? '\n' : ' ');
        text += cell;
    }
    return text;
}

Grid PixelsOf(const platform::Bitmap32& bitmap) {
    Grid out;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) out.push_back(bitmap.GetPixel(x, y));
    return out;
}

struct GoodCase {
    std::string File;
    Grid Expected;
    int Bits;
    bool HasAlpha;
};

const std::vector<GoodCase>& GoodCases() {
    static const std::vector<GoodCase> cases = {
        {"rgb1.bmp", Mono, 1, false},
        {"rgb1_topdown.bmp", Mono, 1, false},
        {"rgb4.bmp", Picture, 4, false},
        {"rgb4_topdown.bmp", Picture, 4, false},
        {"rgb8.bmp", Picture, 8, false},
        {"rgb8_topdown.bmp", Picture, 8, false},
        {"rgb16.bmp", Picture, 16, false},
        {"rgb16_topdown.bmp", Picture, 16, false},
        {"rgb24.bmp", Picture, 24, false},
        {"rgb24_topdown.bmp", Picture, 24, false},
        {"rgb32.bmp", Picture, 32, false},
        {"rgb32_topdown.bmp", Picture, 32, false},
        {"rgb32_alpha.bmp", WithAlpha(Picture), 32, true},
        {"rle8.bmp", Picture, 8, false},
        {"rle8_topdown.bmp", Picture, 8, false},
        {"rle4.bmp", Picture, 4, false},
        {"rle4_topdown.bmp", Picture, 4, false},
        {"bitfields16_565.bmp", Picture, 16, false},
        {"bitfields32_swapped.bmp", Picture, 32, false},
        {"header52_bitfields16.bmp", Picture, 16, false},
        {"header56_bitfields32_alpha.bmp", WithAlpha(Picture), 32, true},
        {"v4_rgb24.bmp", Picture, 24, false},
        {"v5_bitfields16.bmp", Picture, 16, false},
        {"v5_bitfields32_alpha.bmp", WithAlpha(Picture), 32, true},
        {"v5_bitfields32_zero_alpha.bmp", Picture, 32, false},
        {"core8.bmp", Picture, 8, false},
        {"core24.bmp", Picture, 24, false},
        {"palette_index_beyond.bmp", BeyondPalette(), 8, false},
        {"palette_capped_by_offset.bmp", BeyondPalette(), 8, false},
        // Bottom row: a run of seven clipped to the width. Middle: a delta to x=2, two blue.
        // Top: one yellow, then a delta and a run above the picture, and no end marker.
        {"rle8_delta.bmp", {Y, O, O, O, O, O, O, B, B, O, R, R, R, R, R}, 8, true},
    };
    return cases;
}

TEST(BmpDecoder, GoodFilesDecodeToTheKnownPicture) {
    for (const auto& c : GoodCases()) {
        SCOPED_TRACE(c.File);
        const BmpImage image = framework::LoadBmpFile(DataDir + c.File);
        ASSERT_EQ(image.Pixels.Width(), 5);
        ASSERT_EQ(image.Pixels.Height(), 3);
        EXPECT_EQ(image.BitsPerPixel, c.Bits);
        EXPECT_EQ(image.HasAlpha, c.HasAlpha);
        EXPECT_EQ(Describe(PixelsOf(image.Pixels), 5), Describe(c.Expected, 5));
    }
}

TEST(BmpDecoder, SixteenBitLevelsScaleToTheFullRange) {
    // 5-bit 1, 16 and 30: the low bits repeat the high ones, so 31 would be 255.
    const BmpImage image = framework::LoadBmpFile(DataDir + "rgb16_levels.bmp");
    EXPECT_EQ(Describe(PixelsOf(image.Pixels), 3),
              Describe({0xFF080808, 0xFF848484, 0xFFF7F7F7}, 3));
}

TEST(BmpDecoder, PackedBitmapDecodesLikeTheFileItCameFrom) {
    // These files put the pixels right after the full palette they declare, which is what a
    // packed bitmap needs; the core and capped files rely on the file header's offset.
    for (const auto& c : GoodCases()) {
        if (c.File == "core8.bmp" || c.File == "palette_capped_by_offset.bmp") continue;
        SCOPED_TRACE(c.File);
        const auto file = ReadFixture(c.File);
        const BmpImage fromFile = framework::DecodeBmp(file);
        const BmpImage packed = framework::DecodeDib(std::span(file).subspan(14));
        EXPECT_TRUE(packed.Pixels == fromFile.Pixels);
        EXPECT_EQ(packed.BitsPerPixel, fromFile.BitsPerPixel);
        EXPECT_EQ(packed.HasAlpha, fromFile.HasAlpha);
    }
}

void ExpectNotValid(const std::function<void()>& decode) {
    try {
        decode();
        ADD_FAILURE() << "decoded without complaint";
    } catch (const framework::EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "Bitmap image is not valid");
    }
}

TEST(BmpDecoder, MalformedFilesAreNotValidBitmaps) {
    const char* const files[] = {
        "empty.bmp",
        "magic_only.bmp",
        "truncated_header.bmp",
        "truncated_pixels.bmp",
        "bad_magic.bmp",
        "offset_beyond_end.bmp",
        "offset_inside_header.bmp",
        "zero_width.bmp",
        "negative_width.bmp",
        "zero_height.bmp",
        "huge_dimensions.bmp",
        "huge_dimensions_rle.bmp",
        "huge_height_topdown.bmp",
        "planes2.bmp",
        "depth2.bmp",
        "depth0_jpeg.bmp",
        "jpeg_compression.bmp",
        "png_compression.bmp",
        "bad_header_size.bmp",
        "bitfields24.bmp",
        "rle8_on_4bit.bmp",
        "rle8_truncated_absolute.bmp",
        "rle4_truncated_absolute.bmp",
        "rle8_truncated_delta.bmp",
        "bitfields_masks_missing.bmp",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        ExpectNotValid([&] { framework::LoadBmpFile(DataDir + file); });
    }
}

TEST(BmpDecoder, EveryCutOfAnUncompressedFileIsRefused) {
    // Whatever the cut, the decoder must notice the missing bytes and never read past them.
    for (const char* name : {"rgb8.bmp", "rgb24.bmp", "v5_bitfields32_alpha.bmp", "core8.bmp"}) {
        const auto file = ReadFixture(name);
        for (std::size_t size = 0; size < file.size(); ++size) {
            SCOPED_TRACE(std::string(name) + " cut to " + std::to_string(size));
            ExpectNotValid([&] { framework::DecodeBmp(std::span(file).first(size)); });
        }
    }
}

TEST(BmpDecoder, RunLengthStreamCutBetweenInstructionsKeepsThePixelsSoFar) {
    // rle8.bmp's stream starts with the bottom row "03 03 02 04" and an end of line.
    const auto file = ReadFixture("rle8.bmp");
    const std::size_t streamStart = 14 + 40 + 8 * 4;
    const BmpImage image = framework::DecodeBmp(std::span(file).first(streamStart + 6));
    EXPECT_TRUE(image.HasAlpha);
    EXPECT_EQ(Describe(PixelsOf(image.Pixels), 5),
              Describe({O, O, O, O, O, O, O, O, O, O, B, B, B, Y, Y}, 5));
    // Cut inside the absolute run of the next row: that run is damaged.
    ExpectNotValid([&] { framework::DecodeBmp(std::span(file).first(streamStart + 9)); });
}

TEST(BmpDecoder, PackedBitmapErrors) {
    const auto file = ReadFixture("core8.bmp");
    // A core header promises 256 three-byte colours before the pixels; this one holds 8.
    ExpectNotValid([&] { framework::DecodeDib(std::span(file).subspan(14)); });
    ExpectNotValid([&] { framework::DecodeDib({}); });
    const auto rgb24 = ReadFixture("rgb24.bmp");
    ExpectNotValid([&] { framework::DecodeDib(std::span(rgb24).subspan(14, 40)); });
}

TEST(BmpDecoder, FilesThatCannotBeReadRaiseTheOpenError) {
    struct Case {
        std::string Path;
        std::string Expected;
    } const cases[] = {
        {DataDir + "no_such_picture.bmp",
         "Cannot open file \"" + DataDir + "no_such_picture.bmp\". No such file or directory"},
        {DataDir, "Cannot open file \"" + DataDir + "\". Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        try {
            framework::LoadBmpFile(c.Path);
            ADD_FAILURE() << "loaded without complaint";
        } catch (const framework::EFOpenError& e) {
            EXPECT_EQ(e.Message(), c.Expected);
        }
    }
}

}  // namespace
