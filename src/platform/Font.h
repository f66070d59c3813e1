#pragma once

#include <cstdint>
#include <string>

#include "platform/Color.h"

namespace platform {

enum class FontCharset : std::uint8_t { Default = 1, Ansi = 0, EastEurope = 238, Symbol = 2 };

// A logical font as controls describe it. `Height` is the character height in pixels
// (internal leading excluded), the way the form descriptions give it as a negative number.
struct FontSpec {
    std::string Face = "MS Sans Serif";
    int Height = 11;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    FontCharset Charset = FontCharset::Default;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// Metrics of a font as loaded (pixels).
struct FontMetrics {
    int Ascent = 0;
    int Descent = 0;
    int Height = 0;           // Ascent + Descent: the line height
    int InternalLeading = 0;  // Height - character height
    int AverageCharWidth = 0;
};

}  // namespace platform
