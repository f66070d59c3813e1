#pragma once

#include <cstdint>

namespace platform {

// A colour as the skins and the controls keep it: red in the lowest byte (0x00BBGGRR).
// Values with the high byte 0xFF are system colours (0xFF000000 | index), as the form
// descriptions write them (clBtnFace and friends).
using ColorRef = std::uint32_t;

// A pixel of a 32-bit surface: 0xAARRGGBB, in memory blue, green, red, alpha.
using Pixel = std::uint32_t;

constexpr ColorRef RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return ColorRef(r) | (ColorRef(g) << 8) | (ColorRef(b) << 16);
}
constexpr std::uint8_t GetRValue(ColorRef c) { return std::uint8_t(c & 0xFF); }
constexpr std::uint8_t GetGValue(ColorRef c) { return std::uint8_t((c >> 8) & 0xFF); }
constexpr std::uint8_t GetBValue(ColorRef c) { return std::uint8_t((c >> 16) & 0xFF); }

constexpr ColorRef ColorNone = 0x1FFFFFFF;     // clNone
constexpr ColorRef ColorDefault = 0x20000000;  // clDefault
constexpr ColorRef ColorKeyMagenta = 0xFF00FF;

// System colour indexes (the usual COLOR_* numbering).
enum SystemColorIndex : int {
    COLOR_SCROLLBAR = 0,
    COLOR_BACKGROUND = 1,  // desktop
    COLOR_ACTIVECAPTION = 2,
    COLOR_INACTIVECAPTION = 3,
    COLOR_MENU = 4,
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_MENUTEXT = 7,
    COLOR_WINDOWTEXT = 8,
    COLOR_CAPTIONTEXT = 9,
    COLOR_ACTIVEBORDER = 10,
    COLOR_INACTIVEBORDER = 11,
    COLOR_APPWORKSPACE = 12,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_INACTIVECAPTIONTEXT = 19,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
    COLOR_INFOTEXT = 23,
    COLOR_INFOBK = 24,
    COLOR_HOTLIGHT = 26,
    COLOR_GRADIENTACTIVECAPTION = 27,
    COLOR_GRADIENTINACTIVECAPTION = 28,
    COLOR_MENUHILIGHT = 29,
    COLOR_MENUBAR = 30,
    COLOR_COUNT = 31
};

constexpr ColorRef SystemColor(int index) { return 0xFF000000u | ColorRef(index); }
constexpr bool IsSystemColor(ColorRef c) { return (c & 0xFF000000u) == 0xFF000000u; }

// The RGB value of a system colour index (fixed palette, the classic grey scheme).
ColorRef GetSysColor(int index);

// Resolves a system colour to its RGB value; other colours pass unchanged (high byte cleared).
ColorRef ResolveColor(ColorRef c);

// Colour (0x00BBGGRR) to pixel (0xAARRGGBB) with the given alpha, and back.
constexpr Pixel ColorToPixel(ColorRef c, std::uint8_t alpha = 0xFF) {
    return (Pixel(alpha) << 24) | (Pixel(GetRValue(c)) << 16) | (Pixel(GetGValue(c)) << 8) |
           Pixel(GetBValue(c));
}
constexpr ColorRef PixelToColor(Pixel p) {
    return RGB(std::uint8_t((p >> 16) & 0xFF), std::uint8_t((p >> 8) & 0xFF),
               std::uint8_t(p & 0xFF));
}

}  // namespace platform
