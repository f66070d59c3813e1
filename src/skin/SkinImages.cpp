#include "skin/SkinImages.h"

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <cstdio>  // jpeglib.h needs FILE

#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "framework/BmpDecoder.h"
#include "framework/Exceptions.h"

namespace skin {

namespace {

using platform::Bitmap32;
using platform::Pixel;

// ---- PNG ---------------------------------------------------------------------------------

// What libpng's callbacks need; plain data, as libpng leaves through longjmp.
struct PngContext {
    const std::uint8_t* Data = nullptr;
    std::size_t Size = 0;
    std::size_t Pos = 0;
    char Message[256] = {};
    char Warning[512] = {};  // the warnings so far: libpng names a bad header field only there
};

void PngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* ctx = static_cast<PngContext*>(png_get_io_ptr(png));
    if (count > ctx->Size - ctx->Pos) png_error(png, "Unexpected end of PNG data");
    std::memcpy(out, ctx->Data + ctx->Pos, count);
    ctx->Pos += count;
}

void PngError(png_structp png, png_const_charp message) {
    auto* ctx = static_cast<PngContext*>(png_get_error_ptr(png));
    std::snprintf(ctx->Message, sizeof ctx->Message, "%s", message ? message : "");
    png_longjmp(png, 1);
}

void PngWarning(png_structp png, png_const_charp message) {
    auto* ctx = static_cast<PngContext*>(png_get_error_ptr(png));
    const std::size_t used = std::strlen(ctx->Warning);
    std::snprintf(ctx->Warning + used, sizeof ctx->Warning - used, "%s; ", message ? message : "");
}

// A header field libpng refused; it says which one in the warning before its error.
std::string HeaderFailure(std::string_view warning) {
    auto has = [&](const char* word) { return warning.find(word) != std::string_view::npos; };
    if (has("Invalid bit depth in IHDR"))
        return "Color depth is invalid. Bits per sample must be 1, 2, 4, 8 or 16.";
    if (has("bit depth")) return "Cannot load image. Bit depth not supported for PNG files.";
    if (has("color type")) return "Invalid color format in PNG file.";
    if (has("interlace method"))
        return "Cannot load image. Interlace method not supported for PNG files.";
    if (has("compression method"))
        return "Cannot load image. Compression method not supported for PNG files.";
    if (has("filter method"))
        return "Cannot load image. Filter method not supported for PNG files.";
    if (has("exceeds") || has("width") || has("height"))
        return "Cannot load image. Image size not supported for PNG files.";
    return "Cannot load image. Invalid or unexpected PNG image format.";
}

// The picture format's own texts for libpng's reasons.
std::string PngFailure(std::string_view reason, std::string_view warning = {}) {
    auto has = [&](const char* word) { return reason.find(word) != std::string_view::npos; };
    if (has("CRC")) return "Cannot load image. CRC error found in PNG file.";
    if (has("Invalid IHDR data")) return HeaderFailure(warning);
    if (has("Extra compressed data") || has("Too much image data"))
        return "Cannot load image. Extra compressed data found in PNG file.";
    if (has("unknown critical chunk") || has("unhandled critical chunk"))
        return "Cannot load PNG image. Unexpected but critical chunk detected.";
    if (has("exceeds user limit") || has("Image width") || has("Image height"))
        return "Cannot load image. Image size not supported for PNG files.";
    if (has("palette") || has("PLTE")) return "Cannot load image. Palette in PNG file is invalid.";
    if (has("Invalid color format")) return "Invalid color format in PNG file.";
    // Broken deflate blocks inside a sound zlib stream are the LZ77 decoder's to report;
    // a broken stream header, checksum or a stream that ends early are compression errors.
    if (has("distance") || has("block type") || has("code lengths") || has("stored block") ||
        has("literal") || has("invalid code"))
        return "LZ77 decompression error.";
    if (has("IDAT") || has("zlib") || has("incorrect") || has("Not enough image data") ||
        has("adaptive filter") || has("window size"))
        return "Cannot load image. Compression error found in PNG file.";
    return "Cannot load image. Invalid or unexpected PNG image format.";
}

// Whether a chunk other than the picture data claims more bytes than the file still holds.
// libpng reads such a chunk whole into memory it allocates first, so a few bytes could make it
// allocate gigabytes only to find the file's end; the picture data is read piece by piece, and
// past a chunk that overruns nothing more can be found.
bool AChunkOverrunsTheFile(std::span<const std::uint8_t> data) {
    std::size_t at = 8;  // after the signature
    // Each chunk: its length, its type, the data and a checksum. libpng allocates once it has
    // read the length and the type.
    while (data.size() - at >= 8) {
        const std::uint32_t length = std::uint32_t(data[at]) << 24 |
                                     std::uint32_t(data[at + 1]) << 16 |
                                     std::uint32_t(data[at + 2]) << 8 | data[at + 3];
        const std::string_view type(reinterpret_cast<const char*>(data.data() + at + 4), 4);
        if (data.size() - at < 12 || length > data.size() - at - 12) return type != "IDAT";
        if (type == "IEND") break;
        at += 12 + std::size_t(length);
    }
    return false;
}

struct PngReadDeleter {
    png_infop Info = nullptr;
    void operator()(png_structp png) { png_destroy_read_struct(&png, &Info, nullptr); }
};

// Everything between setjmp and the end of the decode lives in the caller's frame or in
// plain variables here, so that a longjmp skips no destructor.
// The size check may throw; it runs between libpng's calls, never inside one.
bool DecodePngRows(png_structp png, png_infop info, Bitmap32& out, std::vector<png_bytep>& rows,
                   const ImageSizeCheck& check) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    check(width, height);
    int colorType = png_get_color_type(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4)
        png_error(png, "Invalid color format");
    out.Resize(int(width), int(height));
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(out.ScanLine(int(y)));
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    return true;
}

// ---- JPEG --------------------------------------------------------------------------------

struct JpegError {
    jpeg_error_mgr Manager{};
    std::jmp_buf Jump{};
};

void JpegExit(j_common_ptr cinfo) {
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    std::longjmp(error->Jump, 1);
}

void JpegQuiet(j_common_ptr, int) {}

struct JpegDestroy {
    void operator()(jpeg_decompress_struct* cinfo) const { jpeg_destroy_decompress(cinfo); }
};

bool DecodeJpegRows(jpeg_decompress_struct* cinfo, JpegError* error,
                    std::span<const std::uint8_t> data, Bitmap32& out,
                    const ImageSizeCheck& check) {
    if (setjmp(error->Jump)) return false;
    jpeg_mem_src(cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(cinfo, TRUE);
    check(cinfo->image_width, cinfo->image_height);
    // libjpeg-turbo writes straight into our pixel layout: blue, green, red, alpha 255.
    cinfo->out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(cinfo);
    out.Resize(int(cinfo->output_width), int(cinfo->output_height));
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(out.ScanLine(int(cinfo->output_scanline)));
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

}  // namespace

Bitmap32 DecodePng(std::span<const std::uint8_t> data) {
    return DecodePng(data, [](std::int64_t width, std::int64_t height) {
        if (width * height > MaxImagePixels)
            throw framework::EInvalidGraphic(
                "Cannot load image. Image size not supported for PNG files.");
    });
}

std::optional<ImageSize> PeekPngSize(std::span<const std::uint8_t> data) {
    // Signature, then the header chunk: length, "IHDR", width and height big-endian.
    if (data.size() < 24 || png_sig_cmp(data.data(), 0, 8) != 0 ||
        std::memcmp(data.data() + 12, "IHDR", 4) != 0)
        return std::nullopt;
    auto be32 = [&](std::size_t at) {
        return std::int64_t(data[at]) << 24 | std::int64_t(data[at + 1]) << 16 |
               std::int64_t(data[at + 2]) << 8 | std::int64_t(data[at + 3]);
    };
    return ImageSize{be32(16), be32(20)};
}

Bitmap32 DecodePng(std::span<const std::uint8_t> data, const ImageSizeCheck& check) {
    PngContext ctx;
    ctx.Data = data.data();
    ctx.Size = data.size();
    if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0)
        throw framework::EInvalidGraphic(PngFailure("not a PNG file"));
    // What libpng would report once it reached the end, without the allocation before it.
    if (AChunkOverrunsTheFile(data))
        throw framework::EInvalidGraphic(PngFailure("Unexpected end of PNG data"));
    png_structp raw = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ctx, PngError, PngWarning);
    if (!raw) throw framework::EInvalidGraphic(PngFailure("out of memory"));
    PngReadDeleter deleter;
    deleter.Info = png_create_info_struct(raw);
    std::unique_ptr<png_struct, PngReadDeleter&> png(raw, deleter);
    if (!deleter.Info) throw framework::EInvalidGraphic(PngFailure("out of memory"));
    png_set_read_fn(raw, &ctx, PngRead);
    // Any side the format allows; the size check counts the pixels instead.
    png_set_user_limits(raw, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    Bitmap32 out;
    std::vector<png_bytep> rows;
    if (!DecodePngRows(raw, deleter.Info, out, rows, check))
        throw framework::EInvalidGraphic(PngFailure(ctx.Message, ctx.Warning));
    // libpng lets a file with more compressed data than its rows need pass with a warning;
    // such a file is not what it claims to be, and the picture format refuses it.
    if (std::strstr(ctx.Warning, "Extra compressed data") ||
        std::strstr(ctx.Warning, "Too much image data"))
        throw framework::EInvalidGraphic(PngFailure("Extra compressed data"));
    return out;
}

Bitmap32 DecodeJpeg(std::span<const std::uint8_t> data) {
    return DecodeJpeg(data, [](std::int64_t width, std::int64_t height) {
        if (width * height > MaxImagePixels)
            throw framework::EInvalidGraphic("JPEG error #" + std::to_string(JERR_IMAGE_TOO_BIG));
    });
}

Bitmap32 DecodeJpeg(std::span<const std::uint8_t> data, const ImageSizeCheck& check) {
    auto picture = DecodeJpegUnlessEmpty(data, check);
    if (!picture)
        throw framework::EInvalidGraphic("JPEG error #" + std::to_string(JERR_EMPTY_IMAGE));
    return std::move(*picture);
}

std::optional<Bitmap32> DecodeJpegUnlessEmpty(std::span<const std::uint8_t> data,
                                              const ImageSizeCheck& check) {
    if (data.empty())
        throw framework::EInvalidGraphic("JPEG error #" + std::to_string(JERR_INPUT_EMPTY));
    jpeg_decompress_struct cinfo{};
    JpegError error;
    cinfo.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = JpegExit;
    error.Manager.emit_message = JpegQuiet;
    jpeg_create_decompress(&cinfo);
    std::unique_ptr<jpeg_decompress_struct, JpegDestroy> guard(&cinfo);
    Bitmap32 out;
    if (!DecodeJpegRows(&cinfo, &error, data, out, check)) {
        if (error.Manager.msg_code == JERR_EMPTY_IMAGE) return std::nullopt;
        throw framework::EInvalidGraphic("JPEG error #" + std::to_string(error.Manager.msg_code));
    }
    if (out.Empty()) return std::nullopt;
    return out;
}

const PictureFormat* FindPictureFormat(std::string_view extension) {
    static constexpr PictureFormat formats[] = {
        {"png", "Portable network graphics (Vellum)", &DecodePng},
    };
    if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
    for (const PictureFormat& format : formats) {
        if (format.Extension.size() != extension.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < extension.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(extension[i])) == format.Extension[i];
        if (same) return &format;
    }
    return nullptr;
}

Bitmap32 DecodeShadowTemplate(std::span<const std::uint8_t> data) {
    Bitmap32 image = DecodePng(data);
    for (int y = 0; y < image.Height(); ++y) {
        Pixel* row = image.ScanLine(y);
        for (int x = 0; x < image.Width(); ++x)
            if (row[x] == 0x00FFFFFF) row[x] = 0;
    }
    return image;
}

}  // namespace skin
