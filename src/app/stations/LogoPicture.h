#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/Bitmap32.h"

namespace app {

// How large a station logo may be before it is decoded. A logo comes from whatever server the
// playlist names: a few hundred bytes of PNG can declare a picture of gigabytes, so the size is
// read from the header and refused before a pixel is allocated.
struct LogoPictureLimits {
    std::int64_t MaxSide = 4096;
    // 16 MB of pixels at most, whatever the shape.
    std::int64_t MaxPixels = std::int64_t{2048} * 2048;
};

struct DecodedLogo {
    // Straight (not premultiplied) alpha; JPEG pictures are opaque.
    std::optional<platform::Bitmap32> Picture;
    // Why there is none, for the failure note.
    std::string Error;
};

// Decodes a PNG or a JPEG, told apart by their first bytes, whatever the address or the server
// called them. Anything else, a picture over the limits, or a broken one gives an error. Never
// throws.
DecodedLogo DecodeLogoPicture(std::span<const std::uint8_t> bytes,
                              const LogoPictureLimits& limits = {});

}  // namespace app
