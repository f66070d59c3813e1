#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// One rendered glyph: an 8-bit coverage image placed relative to the pen on the baseline.
struct GlyphImage {
    int Left = 0;  // pen x to the image's first column
    int Top = 0;   // baseline up to the image's first row (positive: above the baseline)
    int Width = 0;
    int Height = 0;
    int Advance = 0;                     // pen movement in pixels
    std::vector<std::uint8_t> Coverage;  // Width * Height, rows top-down, 0 = no ink

    bool HasInk() const {
        for (std::uint8_t c : Coverage) {
            if (c != 0) return true;
        }
        return false;
    }
};

}  // namespace platform
