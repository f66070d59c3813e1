#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/Exceptions.h"
#include "skin/SkinImages.h"
#include "support/SkinFixtures.h"

namespace {

using platform::Bitmap32;
using skintest::Bytes;

// PNG files put together chunk by chunk, so that each can be broken on purpose.
struct PngFile {
    std::uint32_t Width = 2, Height = 1;
    std::uint8_t Depth = 8, ColorType = 6, Compression = 0, Filter = 0, Interlace = 0;
    Bytes Palette;     // PLTE contents; written when not empty
    Bytes Rows;        // the raw scan lines, filter bytes included
    Bytes Idat;        // when set, written instead of the compressed rows
    Bytes ExtraChunk;  // a whole chunk (type and data) put before IDAT
    bool BreakHeaderCrc = false;

    static void Put32(Bytes& out, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
    }
    static void Chunk(Bytes& out, const std::string& type, const Bytes& data,
                      bool breakCrc = false) {
        Put32(out, std::uint32_t(data.size()));
        Bytes body(type.begin(), type.end());
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        Put32(out, std::uint32_t(crc32(0, body.data(), uInt(body.size()))) ^ (breakCrc ? 1u : 0u));
    }
    Bytes Build() const {
        Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        Bytes ihdr;
        Put32(ihdr, Width);
        Put32(ihdr, Height);
        ihdr.insert(ihdr.end(), {Depth, ColorType, Compression, Filter, Interlace});
        Chunk(out, "IHDR", ihdr, BreakHeaderCrc);
        if (!Palette.empty()) Chunk(out, "PLTE", Palette);
        if (!ExtraChunk.empty())
            Chunk(out, std::string(ExtraChunk.begin(), ExtraChunk.begin() + 4),
                  Bytes(ExtraChunk.begin() + 4, ExtraChunk.end()));
        Chunk(out, "IDAT", Idat.empty() ? skintest::Compress(Rows) : Idat);
        Chunk(out, "IEND", {});
        return out;
    }
};

// Two RGBA pixels: an opaque dark one (red 0x10, green 0x20, blue 0x30), and a half-transparent grey.
PngFile Rgba() {
    PngFile f;
    f.Rows = {0, 0x10, 0x20, 0x30, 0xFF, 0x80, 0x80, 0x80, 0x80};
    return f;
}

std::string FailureOf(const PngFile& f) {
    try {
        skin::DecodePng(f.Build());
    } catch (const framework::EInvalidGraphic& e) {
        return e.Message();
    }
    return "(decoded)";
}

TEST(PaintPngTest, StandardColourTypesAndDepthsDecodeToStraightAlpha) {
    struct Case {
        const char* Name;
        PngFile File;
        std::vector<platform::Pixel> Pixels;
    };
    PngFile gray1;
    gray1.ColorType = 0, gray1.Depth = 1, gray1.Width = 3, gray1.Rows = {0, 0b10100000};
    PngFile gray16;
    gray16.ColorType = 0, gray16.Depth = 16, gray16.Width = 1, gray16.Rows = {0, 0x7F, 0xFF};
    PngFile indexed4;
    indexed4.ColorType = 3, indexed4.Depth = 4, indexed4.Palette = {1, 2, 3, 4, 5, 6},
    indexed4.Rows = {0, 0x10};
    PngFile grayAlpha;
    grayAlpha.ColorType = 4, grayAlpha.Width = 1, grayAlpha.Rows = {0, 0x40, 0x00};
    PngFile rgb16;
    rgb16.ColorType = 2, rgb16.Depth = 16, rgb16.Width = 1,
    rgb16.Rows = {0, 0x11, 0, 0x22, 0, 0x33, 0};
    const Case cases[] = {
        {"RGBA 8", Rgba(), {0xFF102030u, 0x80808080u}},
        {"grey 1", gray1, {0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu}},
        {"grey 16", gray16, {0xFF7F7F7Fu}},
        {"palette 4", indexed4, {0xFF040506u, 0xFF010203u}},
        {"grey + alpha", grayAlpha, {0x00404040u}},  // alpha 0 keeps its colour: not premultiplied
        {"RGB 16", rgb16, {0xFF112233u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Bitmap32 image = skin::DecodePng(c.File.Build());
        ASSERT_EQ(image.Width(), int(c.Pixels.size()));
        for (int x = 0; x < image.Width(); ++x)
            EXPECT_EQ(image.GetPixel(x, 0), c.Pixels[std::size_t(x)]);
    }
}

TEST(PaintPngTest, EachKindOfBrokenFileGetsItsOwnMessage) {
    struct Case {
        const char* Name;
        PngFile File;
        std::string Message;
    };
    PngFile crc = Rgba();
    crc.BreakHeaderCrc = true;
    PngFile badHeader = Rgba();
    badHeader.Idat = {0x00, 0x00, 0x01, 0x02, 0x03};  // no zlib stream header
    PngFile badBlock = Rgba();
    badBlock.Idat = {0x78, 0x9C, 0x07, 0x00, 0x00, 0x00, 0x00};  // final block of type 3
    PngFile badDistance = Rgba();
    // A fixed-code block whose first code is a match: it reaches back before the start.
    badDistance.Idat = {0x78, 0x9C, 0x03, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00};
    PngFile extra = Rgba();
    extra.Rows.insert(extra.Rows.end(), 64, 0);  // rows of an image twice as tall and more
    PngFile shortPalette;
    shortPalette.ColorType = 3, shortPalette.Palette = {1, 2, 3, 4}, shortPalette.Rows = {0, 0, 0};
    PngFile noPalette;
    noPalette.ColorType = 3, noPalette.Rows = {0, 0, 0};
    PngFile critical = Rgba();
    critical.ExtraChunk = {'Z', 'Z', 'Z', 'Z', 1, 2};
    PngFile depth3 = Rgba();
    depth3.Depth = 3;
    PngFile rgb4 = Rgba();
    rgb4.ColorType = 2, rgb4.Depth = 4;
    PngFile colorType5 = Rgba();
    colorType5.ColorType = 5;
    PngFile interlace2 = Rgba();
    interlace2.Interlace = 2;
    // Counted by pixels, not by side: this one has more than a picture may have on its own.
    PngFile huge = Rgba();
    huge.Width = std::uint32_t(skin::MaxImagePixels);
    huge.Height = 2;
    const Case cases[] = {
        {"CRC", crc, "Cannot load image. CRC error found in PNG file."},
        {"zlib header", badHeader, "Cannot load image. Compression error found in PNG file."},
        {"block type", badBlock, "LZ77 decompression error."},
        {"distance", badDistance, "LZ77 decompression error."},
        {"extra data", extra, "Cannot load image. Extra compressed data found in PNG file."},
        {"short palette", shortPalette, "Cannot load image. Palette in PNG file is invalid."},
        {"no palette", noPalette, "Cannot load image. Palette in PNG file is invalid."},
        {"critical chunk", critical,
         "Cannot load PNG image. Unexpected but critical chunk detected."},
        {"depth 3", depth3, "Color depth is invalid. Bits per sample must be 1, 2, 4, 8 or 16."},
        {"RGB at 4 bits", rgb4, "Cannot load image. Bit depth not supported for PNG files."},
        {"colour type 5", colorType5, "Invalid color format in PNG file."},
        {"interlace 2", interlace2,
         "Cannot load image. Interlace method not supported for PNG files."},
        {"too many pixels", huge, "Cannot load image. Image size not supported for PNG files."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FailureOf(c.File), c.Message);
    }
    EXPECT_THROW(skin::DecodePng(skintest::ToBytes("GIF89a")), framework::EInvalidGraphic);
    Bytes truncated = Rgba().Build();
    truncated.resize(40);
    EXPECT_THROW(skin::DecodePng(truncated), framework::EInvalidGraphic);
    // A text chunk that claims a gigabyte the file does not hold ends as a file cut short does,
    // before libpng allocates what it claims (LogoPictureFuzz runs under a memory limit).
    // The same where the file ends right after the chunk's length and type.
    Bytes claiming = Rgba().Build();
    const Bytes header = {0x40, 0x00, 0x00, 0x00, 't', 'E', 'X', 't'};
    claiming.insert(claiming.end() - 12, header.begin(), header.end());
    Bytes endingAtTheClaim(claiming.begin(), claiming.end() - 12);
    for (const Bytes& file : {claiming, endingAtTheClaim}) {
        try {
            skin::DecodePng(file);
            ADD_FAILURE() << "decoded";
        } catch (const framework::EInvalidGraphic& e) {
            EXPECT_STREQ(e.what(), "Cannot load image. Invalid or unexpected PNG image format.");
        }
    }
}

TEST(PaintPngTest, PngIsRegisteredUnderItsExtensionWithItsDescription) {
    for (const char* ext : {"png", ".PNG", "Png"}) {
        const skin::PictureFormat* f = skin::FindPictureFormat(ext);
        ASSERT_NE(f, nullptr) << ext;
        EXPECT_EQ(f->Description, "Portable network graphics (Vellum)");
        EXPECT_EQ(f->Decode(Rgba().Build()).GetPixel(0, 0), 0xFF102030u);
    }
    EXPECT_EQ(skin::FindPictureFormat("pn"), nullptr);
    EXPECT_EQ(skin::FindPictureFormat("jpg"), nullptr);
}

TEST(PaintPngTest, ShadowTemplatesLoseOnlyWhiteWithoutAlpha) {
    PngFile f;
    f.Width = 4;
    f.Rows = {0,    0xFF, 0xFF, 0xFF, 0x00,  // white, alpha 0: becomes 0
              0xFF, 0xFF, 0xFF, 0x01,        // white, nearly transparent: stays
              0x00, 0x00, 0x00, 0x00,        // already 0
              0xFF, 0xFE, 0xFF, 0x00};       // not quite white: stays
    Bitmap32 image = skin::DecodeShadowTemplate(f.Build());
    EXPECT_EQ(image.GetPixel(0, 0), 0u);
    EXPECT_EQ(image.GetPixel(1, 0), 0x01FFFFFFu);
    EXPECT_EQ(image.GetPixel(2, 0), 0u);
    EXPECT_EQ(image.GetPixel(3, 0), 0x00FFFEFFu);
}

}  // namespace
