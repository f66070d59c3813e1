// A logo's bytes as a picture: PNG and JPEG told apart by their first bytes, and everything else
// refused with a reason, above all a picture whose header declares more pixels than the limit,
// before its pixels are decoded.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../skin/support/SkinFixtures.h"
#include "app/stations/LogoPicture.h"

namespace {

using skintest::Bytes;

TEST(LogoPicture, DecodesPngWithItsAlphaAndJpegOpaque) {
    platform::Bitmap32 source(3, 2, 0xFF00C000u);
    source.SetPixel(0, 0, 0x00000000u);
    source.SetPixel(2, 1, 0x80FF0000u);
    const app::DecodedLogo png = app::DecodeLogoPicture(skintest::EncodePng(source));
    ASSERT_TRUE(png.Picture) << png.Error;
    EXPECT_EQ(*png.Picture, source);

    const app::DecodedLogo jpeg = app::DecodeLogoPicture(skintest::EncodeJpeg(16, 8, 200));
    ASSERT_TRUE(jpeg.Picture) << jpeg.Error;
    EXPECT_EQ(jpeg.Picture->Width(), 16);
    EXPECT_EQ(jpeg.Picture->Height(), 8);
    EXPECT_EQ(jpeg.Picture->GetPixel(5, 5), 0xFFC8C8C8u);
}

// A sound PNG with a chunk header before its end that declares `length` bytes it does not hold
// (libpng would allocate them before finding out: the decoder refuses it first).
Bytes PngWithAChunkClaiming(std::uint32_t length) {
    Bytes png = skintest::EncodePng(platform::Bitmap32(8, 8, 0xFF102030u));
    const Bytes header = {std::uint8_t(length >> 24),
                          std::uint8_t(length >> 16),
                          std::uint8_t(length >> 8),
                          std::uint8_t(length),
                          't',
                          'E',
                          'X',
                          't'};
    png.insert(png.end() - 12, header.begin(), header.end());  // before IEND
    return png;
}

TEST(LogoPicture, RefusesWhatIsNoPictureOrTooLargeWithAReason) {
    const Bytes png = skintest::EncodePng(platform::Bitmap32(8, 8, 0xFF102030u));
    const Bytes jpeg = skintest::EncodeJpeg(8, 8, 10);
    struct Case {
        const char* Name;
        Bytes Data;
        const char* Reason;  // a part of the error
    };
    const std::vector<Case> cases = {
        {"nothing", {}, "not a PNG or JPEG"},
        {"a server's error page", skintest::ToBytes("<html><body>404</body></html>"),
         "not a PNG or JPEG"},
        {"a picture format not read here", skintest::ToBytes("GIF89a\x01\x00\x01\x00"),
         "not a PNG or JPEG"},
        {"a side over the limit", skintest::PngClaiming(100000, 8), "over the limit"},
        {"a square of too many pixels", skintest::PngClaiming(3000, 3000), "over the limit"},
        {"a declared size of gigapixels", skintest::PngClaiming(65535, 65535), "over the limit"},
        {"a chunk claiming a gigabyte", PngWithAChunkClaiming(0x40000000), "PNG"},
        {"a chunk claiming a byte past the end", PngWithAChunkClaiming(13), "PNG"},
        {"a PNG cut short", Bytes(png.begin(), png.begin() + 40), ""},
        {"a JPEG cut short after its header", Bytes(jpeg.begin(), jpeg.begin() + 30), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const app::DecodedLogo decoded = app::DecodeLogoPicture(c.Data);
        EXPECT_FALSE(decoded.Picture);
        EXPECT_FALSE(decoded.Error.empty());
        EXPECT_NE(decoded.Error.find(c.Reason), std::string::npos) << decoded.Error;
    }
}

TEST(LogoPicture, TheLimitsAreTheCallers) {
    const Bytes png = skintest::EncodePng(platform::Bitmap32(40, 10, 0xFF102030u));
    EXPECT_TRUE(app::DecodeLogoPicture(png, {40, 400}).Picture);
    EXPECT_FALSE(app::DecodeLogoPicture(png, {39, 400}).Picture);
    EXPECT_FALSE(app::DecodeLogoPicture(png, {40, 399}).Picture);
}

}  // namespace
