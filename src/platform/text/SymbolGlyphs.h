#pragma once

#include <string_view>

#include "platform/Font.h"
#include "platform/text/GlyphImage.h"

namespace platform {

// The two symbol faces whose few glyphs we draw ourselves instead of looking them up: the
// program only needs caption-button and drop-down symbols, and no Linux desktop ships them.
enum class SymbolFace { None, Marlett, Webdings };

// Which symbol face a face name denotes (case-insensitive), or None for an ordinary face.
SymbolFace SymbolFaceOf(std::string_view faceName);

// Metrics of a symbol face at `height` pixels: the glyphs fill a square cell standing on the
// baseline, so the ascent is the whole height and there is no descent or leading.
FontMetrics SymbolMetrics(int height);

// The glyph for `ch`, drawn into a height x height cell with hard edges (they look like the
// crisp caption symbols at small sizes):
//   Marlett "6" and "u", Webdings "6": down arrow (a filled triangle);
//   in both faces "0" minimise (a bar at the bottom), "1" maximise (a box with a thick top),
//   "2" restore (two overlapping boxes), "r" close (an X) -- the system menu's symbols.
// Every other character of these faces has no ink and advances half the height, so that an
// unexpected character leaves a gap instead of a box or a glyph of an unrelated face.
GlyphImage RenderSymbolGlyph(SymbolFace face, char32_t ch, int height);

}  // namespace platform
