/*
 * Implements fonts, bitmaps and pictures as persistent objects with property tables, and draws
 * bitmaps onto a canvas. TFont's setters change a field only when the value differs and then fire
 * OnChange, and PlatformFont turns the fields into the platform's font description. A bitmap holds
 * its decoded pixels plus its file bytes behind a 4-byte little-endian length, which is the layout
 * form descriptions store in Data. A picture puts a length-prefixed class name before that layout
 * and accepts only TBitmap. Loading decodes first, so a failed decode throws before any field
 * changes.
 */
#include "framework/Graphics.h"

#include <cmath>
#include <fstream>

#include "framework/BmpDecoder.h"
#include "framework/ColorIdents.h"
#include "framework/Exceptions.h"
#include "framework/PropertyTable.h"

namespace framework {

// Copies the face and size from the system font; its height is a character height, so it is stored
// negated. Only the bold bit comes from the system font, and italic, underline and strike-out stay
// as they were.
void AssignSystemFont(TFont& font, const platform::FontSpec& systemFont) {
    font.SetName(systemFont.Face);
    font.SetHeight(-systemFont.Height);
    const std::uint8_t others = std::uint8_t(font.Style() & ~fsBold);
    font.SetStyle(systemFont.Bold ? std::uint8_t(others | fsBold) : others);
}

namespace {
const char* kInvalidBitmap = "Bitmap image is not valid";

// Depths other than 1, 4, 8, 16, 24 and 32 map to pfDevice.
TPixelFormat FormatOfDepth(int bits) {
    switch (bits) {
        case 1: return TPixelFormat::pf1bit;
        case 4: return TPixelFormat::pf4bit;
        case 8: return TPixelFormat::pf8bit;
        case 16: return TPixelFormat::pf16bit;
        case 24: return TPixelFormat::pf24bit;
        case 32: return TPixelFormat::pf32bit;
        default: return TPixelFormat::pfDevice;
    }
}
}  // namespace

// --- TFont ---------------------------------------------------------------------------------

TFont::TFont() = default;

const PropertyTable& TFont::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(TPersistent::ClassProperties());
        // Charset defaults to 1, DEFAULT_CHARSET. The Style names map to bit positions 0 to 3 of
        // the style set.
        t.Int("Charset", &TFont::Charset, &TFont::SetCharset, 1,
              IdentMap{{"ANSI_CHARSET", 0},
                       {"DEFAULT_CHARSET", 1},
                       {"SYMBOL_CHARSET", 2},
                       {"EASTEUROPE_CHARSET", 238},
                       {"RUSSIAN_CHARSET", 204}});
        t.Int("Color", &TFont::Color, &TFont::SetColor, std::int64_t(clWindowText), ColorIdents());
        t.Int("Height", &TFont::Height, &TFont::SetHeight, -11);
        t.String("Name", &TFont::Name, &TFont::SetName, std::string("MS Sans Serif"));
        t.Set("Style", &TFont::Style, &TFont::SetStyle, std::uint8_t(0),
              IdentMap{{"fsBold", 0}, {"fsItalic", 1}, {"fsUnderline", 2}, {"fsStrikeOut", 3}});
        return t;
    }();
    return table;
}
const PropertyTable& TFont::Properties() const { return ClassProperties(); }

void TFont::Changed() { OnChange(this); }

// Each setter fires OnChange only on a real change, so setting the same value twice notifies once.
void TFont::SetName(const std::string& name) {
    if (name_ == name) return;
    name_ = name;
    Changed();
}

void TFont::SetHeight(int height) {
    if (height_ == height) return;
    height_ = height;
    Changed();
}

// Converts between the negative pixel height and points at 96 pixels per inch. The default -11
// gives lround(8.25) = 8 points, and SetSize(8) gives -lround(10.67) = -11 back.
int TFont::Size() const { return int(std::lround(-height_ * 72.0 / 96.0)); }
void TFont::SetSize(int points) { SetHeight(-int(std::lround(points * 96.0 / 72.0))); }

void TFont::SetColor(ColorRef color) {
    if (color_ == color) return;
    color_ = color;
    Changed();
}

void TFont::SetStyle(std::uint8_t style) {
    if (style_ == style) return;
    style_ = style;
    Changed();
}

void TFont::SetCharset(int charset) {
    if (charset_ == charset) return;
    charset_ = charset;
    Changed();
}

// Copies every field and fires one OnChange rather than one per field; an equal font fires none.
void TFont::Assign(const TFont& o) {
    if (SameAs(o)) return;
    name_ = o.name_;
    height_ = o.height_;
    color_ = o.color_;
    style_ = o.style_;
    charset_ = o.charset_;
    Changed();
}

bool TFont::SameAs(const TFont& o) const {
    return name_ == o.name_ && height_ == o.height_ && color_ == o.color_ && style_ == o.style_ &&
           charset_ == o.charset_;
}

platform::FontSpec TFont::PlatformFont() const {
    platform::FontSpec s;
    s.Face = name_;
    // A positive height is a cell height; the character height is about 80 % of it.
    s.Height = height_ < 0 ? -height_ : std::max(1, int(std::lround(height_ * 0.8)));
    s.Bold = style_ & fsBold;
    s.Italic = style_ & fsItalic;
    s.Underline = style_ & fsUnderline;
    s.StrikeOut = style_ & fsStrikeOut;
    s.Charset = platform::FontCharset(charset_);
    return s;
}

// --- TBitmap -------------------------------------------------------------------------------

const PropertyTable& TBitmap::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(TPersistent::ClassProperties());
        t.Binary("Data", &TBitmap::Data, &TBitmap::SetData);
        return t;
    }();
    return table;
}
const PropertyTable& TBitmap::Properties() const { return ClassProperties(); }

// Any stored file bytes no longer match the new pixels, so they are dropped.
void TBitmap::SetSize(int width, int height) {
    pixels_.Resize(width, height, 0xFF000000u);
    data_.clear();
    Changed();
}

void TBitmap::Take(BmpImage image, const std::vector<std::uint8_t>& fileBytes) {
    pixels_ = std::move(image.Pixels);
    format_ = FormatOfDepth(image.BitsPerPixel);
    hasAlpha_ = image.HasAlpha;
    // Kept in the form descriptions' layout: a 4-byte length, then the file.
    std::uint32_t n = std::uint32_t(fileBytes.size());
    // The least significant byte comes first: a 1000-byte file gets the prefix E8 03 00 00.
    data_ = {std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(n >> 16), std::uint8_t(n >> 24)};
    data_.insert(data_.end(), fileBytes.begin(), fileBytes.end());
    Changed();
}

void TBitmap::LoadFromBmp(const std::vector<std::uint8_t>& bytes) { Take(DecodeBmp(bytes), bytes); }

void TBitmap::LoadFromFile(const std::string& path) {
    BmpImage image = LoadBmpFile(path);  // the file's errors come from here
    // The file is read a second time for its raw bytes, and only after the decode has succeeded.
    std::ifstream in(path, std::ios::binary);
    Take(std::move(image), std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), {}));
}

// Empty data clears the bitmap. Otherwise the 4-byte prefix must equal the number of bytes after
// it: 1004 bytes with a prefix of 1000 pass, and anything else throws EInvalidGraphic. Take then
// rebuilds the stored data from the file bytes.
void TBitmap::SetData(const std::vector<std::uint8_t>& data) {
    if (data.empty()) {
        Clear();
        return;
    }
    if (data.size() < 4) throw EInvalidGraphic(kInvalidBitmap);
    std::uint32_t n = std::uint32_t(data[0]) | (std::uint32_t(data[1]) << 8) |
                      (std::uint32_t(data[2]) << 16) | (std::uint32_t(data[3]) << 24);
    if (n != data.size() - 4) throw EInvalidGraphic(kInvalidBitmap);
    LoadFromBmp(std::vector<std::uint8_t>(data.begin() + 4, data.end()));
}

void TBitmap::Assign(const TBitmap& other) {
    pixels_ = other.pixels_;
    format_ = other.format_;
    hasAlpha_ = other.hasAlpha_;
    data_ = other.data_;
    Changed();
}

void TBitmap::Clear() {
    pixels_ = platform::Bitmap32();
    data_.clear();
    hasAlpha_ = false;
    Changed();
}

// The pixel in column 0 of the last row is the colour treated as transparent; an empty bitmap
// gives 0.
platform::Pixel TBitmap::TransparentPixel() const {
    if (pixels_.Empty()) return 0;
    return pixels_.GetPixel(0, pixels_.Height() - 1);
}

// --- TPicture ------------------------------------------------------------------------------

const PropertyTable& TPicture::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(TPersistent::ClassProperties());
        t.Binary("Data", &TPicture::Data, &TPicture::SetData);
        return t;
    }();
    return table;
}
const PropertyTable& TPicture::Properties() const { return ClassProperties(); }

// The layout is one byte with the class name's length, then the name, then the bitmap's own Data.
// data_ is replaced only after the bitmap has taken its part, so a rejected input leaves data_ as
// it was.
void TPicture::SetData(const std::vector<std::uint8_t>& data) {
    if (data.empty()) {
        bitmap_.Clear();
        data_.clear();
        OnChange(this);
        return;
    }
    std::size_t nameLength = data[0];
    if (data.size() < 1 + nameLength) throw EInvalidGraphic(kInvalidBitmap);
    std::string className(data.begin() + 1, data.begin() + 1 + std::ptrdiff_t(nameLength));
    if (className != "TBitmap") throw EInvalidGraphic("Unsupported picture class " + className);
    bitmap_.SetData(
        std::vector<std::uint8_t>(data.begin() + 1 + std::ptrdiff_t(nameLength), data.end()));
    data_ = data;
    OnChange(this);
}

void TPicture::LoadFromFile(const std::string& path) {
    bitmap_.LoadFromFile(path);
    // Writes the same layout that SetData reads: length 7, the class name, then the bitmap's Data.
    std::vector<std::uint8_t> d{7, 'T', 'B', 'i', 't', 'm', 'a', 'p'};
    auto bits = bitmap_.Data();
    d.insert(d.end(), bits.begin(), bits.end());
    data_ = std::move(d);
    OnChange(this);
}

// Bitmaps with alpha are blended whatever transparent says. Otherwise transparent draws with
// TransparentPixel as the key colour, and plain drawing copies the pixels. The logical size sets
// the target rectangle.
void DrawBitmap(platform::Canvas& canvas, int x, int y, const TBitmap& bitmap, bool transparent) {
    if (bitmap.Empty()) return;
    const platform::Bitmap32& px = bitmap.Pixels();
    platform::Rect dest = platform::Rect::FromSize(x, y, px.LogicalWidth(), px.LogicalHeight());
    if (bitmap.HasAlpha())
        canvas.AlphaBlend(dest, px, px.LogicalBounds());
    else if (transparent)
        canvas.TransparentBlt(dest, px, platform::Point{0, 0}, bitmap.TransparentPixel());
    else
        canvas.BitBlt(dest, px, platform::Point{0, 0});
}

}  // namespace framework
