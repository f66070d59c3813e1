#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/Event.h"
#include "framework/Persistent.h"
#include "platform/Bitmap32.h"
#include "platform/Canvas.h"
#include "platform/Font.h"

namespace framework {

struct BmpImage;
using platform::ColorRef;

// Colour constants of the form descriptions.
constexpr ColorRef clBlack = 0x000000;
constexpr ColorRef clWhite = 0xFFFFFF;
constexpr ColorRef clSilver = 0xC0C0C0;
constexpr ColorRef clGray = 0x808080;
constexpr ColorRef clBtnFace = platform::SystemColor(platform::COLOR_BTNFACE);
constexpr ColorRef clWindow = platform::SystemColor(platform::COLOR_WINDOW);
constexpr ColorRef clWindowText = platform::SystemColor(platform::COLOR_WINDOWTEXT);
constexpr ColorRef clBtnText = platform::SystemColor(platform::COLOR_BTNTEXT);
constexpr ColorRef clBackground = platform::SystemColor(platform::COLOR_BACKGROUND);
constexpr ColorRef clHighlight = platform::SystemColor(platform::COLOR_HIGHLIGHT);
constexpr ColorRef clHighlightText = platform::SystemColor(platform::COLOR_HIGHLIGHTTEXT);
constexpr ColorRef clInactiveCaptionText =
    platform::SystemColor(platform::COLOR_INACTIVECAPTIONTEXT);
constexpr ColorRef clGrayText = platform::SystemColor(platform::COLOR_GRAYTEXT);
constexpr ColorRef clInfoBk = platform::SystemColor(platform::COLOR_INFOBK);
constexpr ColorRef clInfoText = platform::SystemColor(platform::COLOR_INFOTEXT);
constexpr ColorRef clBtnHighlight = platform::SystemColor(platform::COLOR_BTNHIGHLIGHT);
constexpr ColorRef clBtnShadow = platform::SystemColor(platform::COLOR_BTNSHADOW);
constexpr ColorRef cl3DDkShadow = platform::SystemColor(platform::COLOR_3DDKSHADOW);
constexpr ColorRef cl3DLight = platform::SystemColor(platform::COLOR_3DLIGHT);
constexpr ColorRef clMenu = platform::SystemColor(platform::COLOR_MENU);
constexpr ColorRef clMenuText = platform::SystemColor(platform::COLOR_MENUTEXT);
constexpr ColorRef clNone = platform::ColorNone;

// Font style bits (the TFontStyles set).
enum TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// A font as controls publish it. Height is negative for a character height in pixels, as the
// descriptions store it; Size is the point size at 96 dots per inch.
class TFont : public TPersistent {
public:
    TFont();
    std::string ClassName() const override { return "TFont"; }
    const PropertyTable& Properties() const override;
    static const PropertyTable& ClassProperties();

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name);
    int Height() const { return height_; }
    void SetHeight(int height);
    int Size() const;
    void SetSize(int points);
    ColorRef Color() const { return color_; }
    void SetColor(ColorRef color);
    std::uint8_t Style() const { return style_; }
    void SetStyle(std::uint8_t style);
    int Charset() const { return charset_; }
    void SetCharset(int charset);

    void Assign(const TFont& other);
    bool SameAs(const TFont& other) const;
    // The platform font: the character height in pixels.
    platform::FontSpec PlatformFont() const;

    TNotifyEvent OnChange;

private:
    void Changed();
    std::string name_ = "MS Sans Serif";
    int height_ = -11;
    ColorRef color_ = clWindowText;
    std::uint8_t style_ = 0;
    int charset_ = 1;
};

// Gives the font the face, height and boldness of one of the window system's own fonts.
void AssignSystemFont(TFont& font, const platform::FontSpec& systemFont);

enum class TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit };

// A bitmap picture: 32-bit pixels plus the depth it was loaded with. Pictures without their
// own alpha are drawn colour-keyed when Transparent is set.
class TBitmap : public TPersistent {
public:
    TBitmap() = default;
    std::string ClassName() const override { return "TBitmap"; }
    const PropertyTable& Properties() const override;
    static const PropertyTable& ClassProperties();

    bool Empty() const { return pixels_.Empty(); }
    // In logical pixels: a picture made for a high-density screen has more of its own.
    int Width() const { return pixels_.LogicalWidth(); }
    int Height() const { return pixels_.LogicalHeight(); }
    void SetSize(int width, int height);
    TPixelFormat PixelFormat() const { return format_; }
    void SetPixelFormat(TPixelFormat format) { format_ = format; }
    bool HasAlpha() const { return hasAlpha_; }
    void SetHasAlpha(bool hasAlpha) { hasAlpha_ = hasAlpha; }

    platform::Bitmap32& Pixels() { return pixels_; }
    const platform::Bitmap32& Pixels() const { return pixels_; }
    // Drawing on the bitmap.
    platform::Canvas Canvas() { return platform::Canvas(pixels_); }

    // Windows bitmap files; "Bitmap image is not valid" for anything else.
    void LoadFromFile(const std::string& path);
    void LoadFromBmp(const std::vector<std::uint8_t>& bytes);
    // The form descriptions store a bitmap as a 4-byte little-endian length and the file bytes.
    std::vector<std::uint8_t> Data() const { return data_; }
    void SetData(const std::vector<std::uint8_t>& data);
    void Assign(const TBitmap& other);
    void Clear();

    // The key colour of a picture without alpha: its bottom-left pixel.
    platform::Pixel TransparentPixel() const;

    TNotifyEvent OnChange;

private:
    void Changed() { OnChange(this); }
    void Take(BmpImage image, const std::vector<std::uint8_t>& fileBytes);
    platform::Bitmap32 pixels_;
    TPixelFormat format_ = TPixelFormat::pfDevice;
    bool hasAlpha_ = false;
    std::vector<std::uint8_t> data_;
};

// A picture property: holds a bitmap (the only graphic class the program uses). Stored as the
// class name in a length-prefixed string followed by the graphic's own data.
class TPicture : public TPersistent {
public:
    std::string ClassName() const override { return "TPicture"; }
    const PropertyTable& Properties() const override;
    static const PropertyTable& ClassProperties();

    TBitmap& Bitmap() const { return bitmap_; }
    bool Empty() const { return bitmap_.Empty(); }
    std::vector<std::uint8_t> Data() const { return data_; }
    void SetData(const std::vector<std::uint8_t>& data);
    void LoadFromFile(const std::string& path);

    TNotifyEvent OnChange;

private:
    mutable TBitmap bitmap_;
    std::vector<std::uint8_t> data_;
};

// Draws a picture at (x, y): with its alpha when it has one, colour-keyed by its bottom-left
// pixel when `transparent`, else copied.
void DrawBitmap(platform::Canvas& canvas, int x, int y, const TBitmap& bitmap, bool transparent);

}  // namespace framework
