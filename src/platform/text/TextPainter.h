#pragma once

#include "platform/Bitmap32.h"
#include "platform/Color.h"
#include "platform/Region.h"
#include "platform/text/FontFace.h"
#include "platform/text/TextLayout.h"

namespace platform {

struct TextPaint {
    ColorRef TextColor = 0;  // resolved RGB
    ColorRef BkColor = 0;    // resolved RGB, used when Opaque
    bool Opaque = false;
    bool Underline = false;
    bool StrikeOut = false;
};

// Paints one laid-out line whose cell starts at `topLeft` (bitmap coordinates). Glyph coverage
// is blended in the text colour and makes the pixel opaque; an opaque background first fills
// the line's cell. Nothing is written outside `clip` (bitmap coordinates) or the bitmap.
void PaintTextLine(Bitmap32& target, const Region& clip, FontFace& face, const LaidLine& line,
                   Point topLeft, const TextPaint& paint);

}  // namespace platform
