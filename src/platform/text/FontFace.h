#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/Font.h"
#include "platform/text/FaceLocator.h"
#include "platform/text/GlyphImage.h"
#include "platform/text/SymbolGlyphs.h"

struct FT_FaceRec_;
struct FT_LibraryRec_;

namespace platform {

// The FreeType library object and the lock that serialises every FreeType call and every
// glyph cache. Faces share it, so it lives as long as the last face that uses it.
class FreeTypeLibrary {
public:
    FreeTypeLibrary();
    ~FreeTypeLibrary();
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;

    FT_LibraryRec_* Handle() const { return library_; }
    std::mutex& Lock() { return lock_; }

private:
    FT_LibraryRec_* library_ = nullptr;
    std::mutex lock_;
};

// A line drawn with the text (underline, strike-out): `Offset` pixels below the baseline
// (negative: above it) to the line's top row, `Thickness` rows.
struct TextLine {
    int Offset = 0;
    int Thickness = 1;
};

// One face at one pixel size, with its rendered glyphs cached.
//
// Size rule: FontSpec.Height is the character height, leading excluded, which is the em
// height; so the face is set to a pixel size of exactly Height (FT_Set_Pixel_Sizes(0, Height)).
// The cell above and below the baseline comes from the face's Windows ascent and descent
// (OS/2 usWinAscent/usWinDescent, rounded up so no glyph sticks out of its cell), falling back
// to FreeType's ascender and descender. Line height = Ascent + Descent; internal leading is
// whatever that adds to Height.
class FontFace {
public:
    // An outline face from `location` at `pixelSize`; the bold or italic the file lacks is
    // synthesised. `fallback` (may be null) supplies glyphs this face does not have.
    FontFace(std::shared_ptr<FreeTypeLibrary> library, const FaceLocation& location, int pixelSize,
             bool bold, bool italic, std::shared_ptr<FontFace> fallback);
    // One of the symbol faces we draw ourselves.
    FontFace(std::shared_ptr<FreeTypeLibrary> library, SymbolFace symbol, int pixelSize);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const FontMetrics& Metrics() const { return metrics_; }
    TextLine Underline() const { return underline_; }
    TextLine StrikeOut() const { return strikeOut_; }
    const std::string& File() const { return file_; }
    bool IsSymbol() const { return symbol_ != SymbolFace::None; }

    // The glyph for `ch`. Control characters have no ink and no width, except the tab,
    // which is blank and as wide as a space. The reference stays valid as long as the face.
    const GlyphImage& Glyph(char32_t ch);
    int Advance(char32_t ch) { return Glyph(ch).Advance; }

private:
    struct FaceDeleter {
        void operator()(FT_FaceRec_* face) const;
    };

    void ReadMetrics();
    GlyphImage Render(char32_t ch);
    GlyphImage RenderOutline(unsigned glyphIndex);

    std::shared_ptr<FreeTypeLibrary> library_;
    std::unique_ptr<FT_FaceRec_, FaceDeleter> face_;
    std::shared_ptr<FontFace> fallback_;
    SymbolFace symbol_ = SymbolFace::None;
    std::string file_;
    int pixelSize_ = 0;
    bool embolden_ = false;
    FontMetrics metrics_;
    TextLine underline_;
    TextLine strikeOut_;
    std::unordered_map<char32_t, GlyphImage> glyphs_;  // nodes never move: references stay valid
};

}  // namespace platform
