#pragma once

#include "framework/Controls.h"

namespace skinctl {

// The look of what lies over the video (the stream's message, the programme banner): the skin's
// section face behind it, or a dark grey without a skin, and a thin frame. Paints the whole
// `width` × `height` and gives the text colour that goes on it.
framework::ColorRef PaintOverlayFace(platform::Canvas& canvas, int width, int height,
                                     const char* section);

// The two weights of an overlay's font: the bold of its first line, the plain of the rest.
struct OverlayFonts {
    platform::FontSpec Bold;
    platform::FontSpec Plain;
};
OverlayFonts OverlayFontsOf(const framework::TFont& font);

}  // namespace skinctl
