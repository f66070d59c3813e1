/*
 * Builds test inputs in memory: packed skin archives, zlib streams, hand-made BMP and PNG files
 * whose headers declare sizes their data does not hold, real PNG, 24-bit BMP and JPEG encodings,
 * and temporary folders to put files in. Every integer in the archive and BMP formats goes through
 * the little-endian writers, while the PNG builder writes big-endian as that format requires.
 * EncodePng needs a TempFolder because the platform's PNG saver writes to a path, so the bytes are
 * read back before the folder is removed.
 */
#include "skin/support/SkinFixtures.h"

#include <jpeglib.h>
#include <zlib.h>

#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace skintest {

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Compress(const Bytes& data) {
    // compressBound gives the worst-case output size; compress2, at its highest level 9, lowers
    // size to the bytes actually written, and the resize keeps only those.
    uLongf size = compressBound(uLong(data.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, data.data(), uLong(data.size()), 9) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(size);
    return out;
}

namespace {
// Least significant byte first; the value is cut to 32 bits, so -1 becomes FF FF FF FF.
void PutInt32(Bytes& out, std::int64_t value) {
    auto v = std::uint32_t(value);
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}
// The same little-endian order for a 16-bit field.
void PutInt16(Bytes& out, int value) {
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}
}  // namespace

Bytes Pack(const std::vector<Entry>& entries) {
    Bytes out = ToBytes("Tsrf");
    PutInt32(out, std::int64_t(entries.size()));
    for (const Entry& e : entries) {
        PutInt32(out, std::int64_t(e.Name.size()));
        out.insert(out.end(), e.Name.begin(), e.Name.end());
        // A negative ClaimedSize writes the true uncompressed length; any other value lets a test
        // state a size the data does not have. No length is written for the compressed stream,
        // which follows at once.
        PutInt32(out, e.ClaimedSize >= 0 ? e.ClaimedSize : std::int64_t(e.Data.size()));
        Bytes z = Compress(e.Data);
        out.insert(out.end(), z.begin(), z.end());
    }
    return out;
}

Bytes RleBmp(std::int32_t width, std::int32_t height) {
    Bytes out = ToBytes("BM");
    // A 14-byte file header, a 40-byte info header and two 4-byte palette entries put the pixels
    // at 62, and the two pixel bytes make the file 64.
    const std::int64_t pixelsAt = 14 + 40 + 2 * 4;
    PutInt32(out, pixelsAt + 2);  // file size
    PutInt32(out, 0);
    PutInt32(out, pixelsAt);
    PutInt32(out, 40);
    PutInt32(out, width);
    PutInt32(out, height);
    PutInt16(out, 1);
    PutInt16(out, 8);
    PutInt32(out, 1);  // RLE8
    PutInt32(out, 2);  // data size
    PutInt32(out, 0);
    PutInt32(out, 0);
    PutInt32(out, 2);  // two palette entries
    PutInt32(out, 0);
    PutInt32(out, 0x000000FF);
    PutInt32(out, 0x0000FF00);
    // The RLE8 escape 0, 1 ends the bitmap, so no row is filled whatever width and height say.
    out.insert(out.end(), {0, 1});  // end of bitmap
    return out;
}

// IHDR holds width, height, bit depth 8, colour type 6 and three zero method bytes, 13 bytes in
// all; its length is written before the chunk and its CRC after.
Bytes PngClaiming(std::uint32_t width, std::uint32_t height) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto put32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
    };
    Bytes chunk = ToBytes("IHDR");
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(std::uint8_t(v >> shift));
    chunk.insert(chunk.end(), {8, 6, 0, 0, 0});
    put32(13);
    out.insert(out.end(), chunk.begin(), chunk.end());
    // The CRC covers the chunk type and data but not the length, as PNG defines.
    put32(std::uint32_t(crc32(0, chunk.data(), uInt(chunk.size()))));
    // An IDAT with a little data and the end; the header is what matters.
    Bytes idat = ToBytes("IDAT");
    // The same 64 zero bytes go in whatever size the header declares.
    Bytes rows = Compress(Bytes(64, 0));
    idat.insert(idat.end(), rows.begin(), rows.end());
    put32(std::uint32_t(rows.size()));
    out.insert(out.end(), idat.begin(), idat.end());
    put32(std::uint32_t(crc32(0, idat.data(), uInt(idat.size()))));
    Bytes end = ToBytes("IEND");
    put32(0);
    out.insert(out.end(), end.begin(), end.end());
    put32(std::uint32_t(crc32(0, end.data(), uInt(end.size()))));
    return out;
}

Bytes EncodePng(const platform::Bitmap32& bitmap) {
    // The folder lives until the function returns, after the file has been read into the result.
    TempFolder folder;
    std::string path = folder.Prefix() + "x.png";
    platform::SavePng(bitmap, path);
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes EncodeBmp24(const platform::Bitmap32& bitmap) {
    int w = bitmap.Width(), h = bitmap.Height();
    // Rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes of pixels and a
    // stride of 16.
    int stride = (w * 3 + 3) & ~3;
    Bytes out = ToBytes("BM");
    // 54 is the two headers with no palette.
    PutInt32(out, 54 + stride * h);
    PutInt32(out, 0);
    PutInt32(out, 54);
    PutInt32(out, 40);
    PutInt32(out, w);
    PutInt32(out, h);
    PutInt16(out, 1);
    PutInt16(out, 24);
    // Compression 0 (none), image size, both resolutions, colours used and colours important, all
    // zero.
    for (int i = 0; i < 6; ++i) PutInt32(out, 0);
    // A positive height means bottom-up rows, so the last bitmap row is written first.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            platform::Pixel p = bitmap.GetPixel(x, y);
            // Bits 0-7, 8-15 and 16-23 go out in that order, read by BMP as blue, green, red; the
            // top byte is dropped.
            out.push_back(std::uint8_t(p));
            out.push_back(std::uint8_t(p >> 8));
            out.push_back(std::uint8_t(p >> 16));
        }
        for (int pad = w * 3; pad < stride; ++pad) out.push_back(0);
    }
    return out;
}

Bytes EncodeJpeg(int width, int height, std::uint8_t grey) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows the buffer itself and sets size when compression finishes, so it
    // is copied and freed with std::free only after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // One row of the grey value is fed for every scanline.
    std::vector<JSAMPLE> row(std::size_t(width), grey);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

TempFolder::TempFolder() {
    // Shared by every TempFolder in the process; with the process id it gives each folder its own
    // name.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("telvaro-skin-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // Clears anything left under the same name before creating the folder afresh.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

void TempFolder::Write(const std::string& name, const Bytes& data) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

}  // namespace skintest
