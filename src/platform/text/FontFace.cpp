/*
 * Renders the glyphs of one face at one pixel size with FreeType, or draws them through
 * SymbolGlyphs for a symbol face. Construction opens the file, sets the pixel size, adds a shear
 * when italic must be synthesised, and reads the metrics. Glyph serves from a cache, renders on a
 * miss, or borrows from the fallback face when the character is absent here. Every FreeType call
 * on a face, destruction included, runs under the library's shared mutex, as do the cache lookups.
 */
#include "platform/text/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace platform {

namespace {

// The slant we give a face that has no italic of its own (about 11 degrees, like an oblique).
constexpr FT_Fixed kItalicShear = 0x3333;  // 0.2 in 16.16

// Only C0 controls and DEL count as controls; 0x80 to 0x9F do not.
bool IsControl(char32_t ch) { return ch < 0x20 || ch == 0x7F; }

// Copies FreeType's 8-bit or 1-bit bitmap (either row order) into our coverage image.
void CopyBitmap(const FT_Bitmap& bitmap, GlyphImage& glyph) {
    // Coverage is row-major, Width times Height, one byte per pixel.
    glyph.Width = int(bitmap.width);
    glyph.Height = int(bitmap.rows);
    glyph.Coverage.assign(std::size_t(glyph.Width) * std::size_t(glyph.Height), 0);
    if (bitmap.buffer == nullptr) return;
    const int pitch = bitmap.pitch;
    for (int y = 0; y < glyph.Height; ++y) {
        // A negative pitch stores rows bottom-up: with Height 10, output row 0 reads source row 9.
        const int sourceRow = pitch >= 0 ? y : glyph.Height - 1 - y;
        const unsigned char* row = bitmap.buffer + std::ptrdiff_t(sourceRow) * std::abs(pitch);
        std::uint8_t* out = glyph.Coverage.data() + std::size_t(y) * std::size_t(glyph.Width);
        for (int x = 0; x < glyph.Width; ++x) {
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                // Eight pixels per byte, most significant bit first: x = 10 reads byte 1, bit 5,
                // and a set pixel becomes full coverage.
                out[x] = ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0 ? 0xFF : 0;
            } else {
                out[x] = row[x];
            }
        }
    }
}

}  // namespace

FreeTypeLibrary::FreeTypeLibrary() {
    if (FT_Init_FreeType(&library_) != 0) throw std::runtime_error("Cannot initialise FreeType");
}

FreeTypeLibrary::~FreeTypeLibrary() { FT_Done_FreeType(library_); }

void FontFace::FaceDeleter::operator()(FT_FaceRec_* face) const { FT_Done_Face(face); }

FontFace::FontFace(std::shared_ptr<FreeTypeLibrary> library, const FaceLocation& location,
                   int pixelSize, bool bold, bool italic, std::shared_ptr<FontFace> fallback)
    : library_(std::move(library)),
      fallback_(std::move(fallback)),
      file_(location.File),
      pixelSize_(pixelSize),
      embolden_(bold && !location.Bold) {
    // The lock covers the whole constructor, ReadMetrics included.
    std::lock_guard lock(library_->Lock());
    FT_Face face = nullptr;
    if (FT_New_Face(library_->Handle(), file_.c_str(), location.Index, &face) != 0) {
        throw std::runtime_error("Cannot load the font file \"" + file_ + "\"");
    }
    // From here face_ owns the face, so the throw below still releases it.
    face_.reset(face);
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize_)) != 0) {
        throw std::runtime_error("The font file \"" + file_ + "\" cannot be scaled to " +
                                 std::to_string(pixelSize_) + " pixels");
    }
    if (italic && !location.Italic) {
        // The fields are xx, xy, yx, yy: x gains 0.2·y, so upper parts lean right.
        FT_Matrix shear{0x10000, kItalicShear, 0, 0x10000};
        FT_Set_Transform(face, &shear, nullptr);
    }
    ReadMetrics();
}

FontFace::FontFace(std::shared_ptr<FreeTypeLibrary> library, SymbolFace symbol, int pixelSize)
    : library_(std::move(library)),
      symbol_(symbol),
      pixelSize_(pixelSize),
      metrics_(SymbolMetrics(pixelSize)) {
    // The underline sits on the baseline, and the strike-out sits half the pixel size above it: at
    // 16 pixels the offset is -8.
    underline_ = TextLine{0, 1};
    strikeOut_ = TextLine{-pixelSize / 2, 1};
}

FontFace::~FontFace() {
    // Releasing the face is a FreeType call, so it takes the lock. A symbol face's null face_
    // calls no deleter.
    std::lock_guard lock(library_->Lock());
    face_.reset();
}

void FontFace::ReadMetrics() {
    FT_Face face = face_.get();
    // Clamped to 1 so that an em size of 0 cannot divide by zero.
    const long unitsPerEm = std::max<long>(1, face->units_per_EM);
    // Rounds to nearest: 1854 units, em 2048, at 16 pixels gives 14.48, so 14.
    const auto scale = [&](long units) {
        return int(std::lround(double(units) * pixelSize_ / double(unitsPerEm)));
    };
    // Rounds up and treats negative values as 0: the same 1854 units give (29664 + 2047) / 2048 =
    // 15.
    const auto scaleUp = [&](long units) {
        return int((std::max(0L, units) * pixelSize_ + unitsPerEm - 1) / unitsPerEm);
    };

    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const bool useOs2 =
        os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0;
    if (useOs2) {
        metrics_.Ascent = scaleUp(os2->usWinAscent);
        metrics_.Descent = scaleUp(os2->usWinDescent);
        metrics_.AverageCharWidth = scale(os2->xAvgCharWidth);
        // The font's strike-out position counts upward, so it is negated into an offset below the
        // baseline.
        strikeOut_ =
            TextLine{-scale(os2->yStrikeoutPosition), std::max(1, scale(os2->yStrikeoutSize))};
    } else {
        // The values are 26.6 fixed point; adding 63 before the shift rounds up, e.g. 900 gives
        // 15. The descender is negative, hence the negation.
        metrics_.Ascent = int((face->size->metrics.ascender + 63) >> 6);
        metrics_.Descent = int((-face->size->metrics.descender + 63) >> 6);
        // With an ascent of 15, the line sits 4 rows above the baseline.
        strikeOut_ = TextLine{-(metrics_.Ascent * 3 / 10), std::max(1, pixelSize_ / 12)};
    }
    metrics_.Ascent = std::max(1, metrics_.Ascent);
    metrics_.Descent = std::max(0, metrics_.Descent);
    metrics_.Height = metrics_.Ascent + metrics_.Descent;
    // For example, a Height of 19 at pixel size 16 leaves 3 rows of leading.
    metrics_.InternalLeading = std::max(0, metrics_.Height - pixelSize_);
    if (metrics_.AverageCharWidth <= 0) {
        // Without a usable average width, the advance of 'x' stands in.
        metrics_.AverageCharWidth = RenderOutline(FT_Get_Char_Index(face, 'x')).Advance;
    }
    metrics_.AverageCharWidth = std::max(1, metrics_.AverageCharWidth);

    // The underline stays inside the cell, at least one row under the baseline.
    const int thickness =
        std::clamp(scale(face->underline_thickness), 1, std::max(1, metrics_.Descent));
    // The font's underline position is negative below the baseline, hence the negation; half the
    // thickness is then subtracted so the line is centred there. With Descent 4, thickness 1 and a
    // scaled position of 2, the offset is 2, inside [1, 3].
    const int offset = scale(-face->underline_position) - thickness / 2;
    underline_ =
        TextLine{std::clamp(offset, 1, std::max(1, metrics_.Descent - thickness)), thickness};
}

const GlyphImage& FontFace::Glyph(char32_t ch) {
    {
        std::lock_guard lock(library_->Lock());
        if (auto it = glyphs_.find(ch); it != glyphs_.end()) return it->second;
        // Controls are never missing, because Render handles them itself.
        const bool missing =
            !IsSymbol() && !IsControl(ch) && FT_Get_Char_Index(face_.get(), FT_ULong(ch)) == 0;
        // Rendering happens under the lock, because the face's single glyph slot is shared by
        // every render.
        if (!missing || !fallback_) return glyphs_.try_emplace(ch, Render(ch)).first->second;
    }
    // Borrowed from the fallback face outside our lock: it takes the same lock itself.
    GlyphImage borrowed = fallback_->Glyph(ch);
    // Another thread may have stored `ch` meanwhile; try_emplace then keeps that entry, so every
    // caller gets the stored one.
    std::lock_guard lock(library_->Lock());
    return glyphs_.try_emplace(ch, std::move(borrowed)).first->second;
}

GlyphImage FontFace::Render(char32_t ch) {
    // Tab is blank but takes the advance of a space.
    if (ch == U'\t') {
        GlyphImage blank;
        blank.Advance = IsSymbol() ? RenderSymbolGlyph(symbol_, U' ', pixelSize_).Advance
                                   : RenderOutline(FT_Get_Char_Index(face_.get(), ' ')).Advance;
        return blank;
    }
    if (IsControl(ch)) return GlyphImage{};
    if (IsSymbol()) return RenderSymbolGlyph(symbol_, ch, pixelSize_);
    return RenderOutline(FT_Get_Char_Index(face_.get(), FT_ULong(ch)));
}

GlyphImage FontFace::RenderOutline(unsigned glyphIndex) {
    GlyphImage glyph;
    FT_Face face = face_.get();
    // Turning off bitmaps forces an outline, so emboldening and the shear can apply. A load
    // failure gives an empty glyph.
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return glyph;
    FT_GlyphSlot slot = face->glyph;
    // Emboldening comes before the advance is read, so the advance includes the added width.
    if (embolden_) FT_GlyphSlot_Embolden(slot);
    // The advance is 26.6 rounded to nearest: 600 gives 632 >> 6 = 9.
    glyph.Advance = int((slot->advance.x + 32) >> 6);
    // A failed render keeps the advance without any ink.
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return glyph;
    // Left and Top place the bitmap from the pen position and the baseline, with Top counting
    // upward.
    glyph.Left = slot->bitmap_left;
    glyph.Top = slot->bitmap_top;
    CopyBitmap(slot->bitmap, glyph);
    return glyph;
}

}  // namespace platform
