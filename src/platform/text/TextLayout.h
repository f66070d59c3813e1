#pragma once

#include <string_view>
#include <vector>

#include "platform/Geometry.h"
#include "platform/text/FontFace.h"

namespace platform {

struct LaidGlyph {
    char32_t Char = 0;
    int X = 0;  // pen position from the line's start
    int Advance = 0;
    bool Underlined = false;  // the character after a "&" prefix
};

struct LaidLine {
    std::vector<LaidGlyph> Glyphs;
    int Width = 0;
    int X = 0;  // line start from the box's left edge, after alignment
    int Y = 0;  // line top from the box's top edge
};

struct TextLayout {
    std::vector<LaidLine> Lines;
    int LineHeight = 0;
    int Height = 0;       // all lines
    int NeededWidth = 0;  // what DT_CALCRECT reports
};

// Lays out text the way DrawText does for the box of size `box` with the DT_* `flags`.
//
// - DT_SINGLELINE: CR and LF draw nothing and everything is one line; only then do DT_VCENTER
//   and DT_BOTTOM place the line vertically. Otherwise CR LF, LF and CR end a line (a break at
//   the very end adds no empty line) and lines stack down from the top.
// - DT_WORDBREAK breaks at spaces so lines fit the width; a word wider than the box stays whole
//   and overflows; the spaces at a break are dropped.
// - DT_EXPANDTABS: a tab moves to the next stop, every 8 average character widths from the
//   line's start; otherwise a tab is a blank as wide as a space.
// - Unless DT_NOPREFIX, "&x" shows x underlined and "&&" shows "&"; a final lone "&" is dropped.
// - DT_END_ELLIPSIS (and DT_WORD_ELLIPSIS): a line wider than the box is cut so it ends in
//   "..." within the box (fewer dots when even three do not fit).
// - Alignment per line: DT_CENTER, else DT_RIGHT; DT_RTLREADING aligns right unless DT_CENTER.
//   Characters are never reordered: our texts are Czech and English, so right-to-left reading
//   only needs the right alignment.
// - NeededWidth is the widest line; with DT_WORDBREAK it stays the box width unless a word is
//   wider.
TextLayout LayoutText(std::u32string_view text, unsigned flags, Size box, FontFace& face);

}  // namespace platform
