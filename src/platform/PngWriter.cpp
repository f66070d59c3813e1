#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "os/ErrorText.h"
#include "platform/Bitmap32.h"

namespace platform {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// libpng reports errors through a callback and then long-jumps; we keep its message here.
struct PngErrorSink {
    char Message[256] = {};
};

void OnPngError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<PngErrorSink*>(png_get_error_ptr(png));
    if (sink != nullptr) std::snprintf(sink->Message, sizeof sink->Message, "%s", message);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Owns the write structure and its info block; libpng frees both in one call.
class PngWriteHandle {
public:
    explicit PngWriteHandle(PngErrorSink& sink) {
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnPngError, OnPngWarning);
        if (png_ == nullptr) throw std::runtime_error("out of memory creating the PNG writer");
        info_ = png_create_info_struct(png_);
        if (info_ == nullptr) {
            png_destroy_write_struct(&png_, nullptr);
            throw std::runtime_error("out of memory creating the PNG writer");
        }
    }
    ~PngWriteHandle() { png_destroy_write_struct(&png_, &info_); }
    PngWriteHandle(const PngWriteHandle&) = delete;
    PngWriteHandle& operator=(const PngWriteHandle&) = delete;

    png_structp Png() const { return png_; }
    png_infop Info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// The part that libpng may long-jump out of: nothing here owns anything, so the jump skips no
// destructor. `rows` point at the RGBA rows, top row first.
bool WritePng(const PngWriteHandle& handle, std::FILE* file, int width, int height,
              std::vector<png_bytep>& rows) {
    png_structp png = handle.Png();
    png_infop info = handle.Info();
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    return true;
}

std::vector<png_byte> ToRgba(const Bitmap32& bitmap) {
    std::vector<png_byte> rgba(std::size_t(bitmap.Width()) * std::size_t(bitmap.Height()) * 4);
    png_byte* out = rgba.data();
    for (int y = 0; y < bitmap.Height(); ++y) {
        const Pixel* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            Pixel p = row[x];
            *out++ = png_byte((p >> 16) & 0xFF);
            *out++ = png_byte((p >> 8) & 0xFF);
            *out++ = png_byte(p & 0xFF);
            *out++ = png_byte(p >> 24);
        }
    }
    return rgba;
}

}  // namespace

void SavePng(const Bitmap32& bitmap, const std::string& path) {
    if (bitmap.Empty())
        throw std::runtime_error("Cannot save \"" + path + "\" as PNG: the bitmap is empty");
    std::vector<png_byte> rgba = ToRgba(bitmap);
    std::vector<png_bytep> rows(std::size_t(bitmap.Height()));
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = rgba.data() + y * std::size_t(bitmap.Width()) * 4;

    FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file)
        throw std::runtime_error("Cannot create file \"" + path + "\". " + os::ErrorText(errno));

    PngErrorSink sink;
    bool written = false;
    {
        PngWriteHandle handle(sink);
        written = WritePng(handle, file.get(), bitmap.Width(), bitmap.Height(), rows);
    }
    // A full disk shows up only when the buffered tail is flushed, so the close is checked too.
    std::string reason;
    if (!written) reason = sink.Message[0] != '\0' ? sink.Message : "PNG encoder failed";
    int closeResult = std::fclose(file.release());
    if (written && closeResult != 0) reason = os::ErrorText(errno);
    if (!reason.empty()) {
        // Leave no truncated picture behind under the requested name.
        std::remove(path.c_str());
        throw std::runtime_error("Cannot write PNG file \"" + path + "\". " + reason);
    }
}

}  // namespace platform
