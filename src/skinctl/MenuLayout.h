#pragma once

#include "platform/Geometry.h"

namespace skinctl {

// Where the parts of a skinned pop-up menu lie: the painter's spacing and the skin's border.
struct MenuLayout {
    int Margin = 2;
    int Spacing = 8;
    platform::Size Glyph{16, 16};
    int SkinBorder = 3;  // the width of the skin's menu border image

    // The strip behind the entries' glyphs and check marks.
    int IconColumnWidth() const { return Margin + Glyph.Width + Spacing; }
    // Where an entry's caption starts, from the entry's left edge.
    int TextLeft() const { return Glyph.Width + 2 * Margin + Spacing; }
};

// The pop-up window's frame: the pop-up menu window of the window system has a 3-pixel
// border on every side, and the skin draws into exactly that.
constexpr int PopupFrameWidth = 3;

}  // namespace skinctl
