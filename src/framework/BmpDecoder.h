#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/Bitmap32.h"

namespace framework {

// A decoded Windows bitmap. Pixels are top-down 0xAARRGGBB whatever the file's row order.
// Pictures are opaque (alpha 0xFF) except in two cases, both flagged by HasAlpha:
//  - a 32-bit picture whose alpha bytes are not all zero keeps them as they are (a 32-bit
//    picture with an all-zero alpha channel was written by a program that ignores alpha, so
//    it becomes opaque);
//  - a run-length picture whose stream skips pixels (delta, early end of line or of the
//    bitmap) leaves those pixels 0, transparent black, as the system paints nothing there.
struct BmpImage {
    platform::Bitmap32 Pixels;
    int BitsPerPixel = 0;
    bool HasAlpha = false;
};

// The size a .bmp file's header declares (the height as a row count), read without decoding
// anything, so that a caller can refuse a picture before its pixels are allocated. Nothing
// when the data does not begin with a bitmap file header and a known info header.
struct BmpSize {
    std::int64_t Width = 0;
    std::int64_t Height = 0;
};
std::optional<BmpSize> PeekBmpSize(std::span<const std::uint8_t> data);

// Decodes a whole .bmp file (starting with the "BM" file header). Anything that is not a
// valid bitmap raises EInvalidGraphic("Bitmap image is not valid").
BmpImage DecodeBmp(std::span<const std::uint8_t> data);

// Decodes a packed device-independent bitmap: the info header, the colour masks or palette,
// then the pixels, with no file header in front (as on the clipboard or inside resources).
BmpImage DecodeDib(std::span<const std::uint8_t> data);

// Reads and decodes a .bmp file. A file that cannot be read raises EFOpenError
// ("Cannot open file "<path>". <reason>").
BmpImage LoadBmpFile(const std::string& path);

}  // namespace framework
