#pragma once

#include "platform/Bitmap32.h"
#include "platform/Geometry.h"

namespace skinctl {

// How a button's glyph should look in its state.
enum DisabledGlyphBits : int { dgBlended = 1, dgGrayed = 2 };

struct GlyphLook {
    bool PerPixelAlpha = false;  // a 32-bit glyph with alpha; else colour-keyed
    int Transparency = 0;        // percent, 0..100
    bool Grey = false;
};

struct GlyphState {
    bool HasAlpha = false;  // the glyph is 32-bit and some alpha byte is not 0
    bool Enabled = true;
    bool NormalState = true;  // the button shows its normal face (not hot, pressed, default)
    int Blend = 0;            // the button's Blend, 0..100
    bool Grayed = false;      // the button's Grayed
    int DisabledGlyphKind = dgBlended;
};

// The look of the glyph: Blend and Grayed apply in the normal state; a disabled button's
// glyph is greyed and/or half transparent as DisabledGlyphKind says.
GlyphLook ChooseGlyphLook(const GlyphState& state);

// Which frame of a strip of numGlyphs frames shows: normal 0, hot 1, pressed 2 (3 when Down),
// default 3, disabled 0, with the fall-backs of missing frames. fourBit: a 16-colour strip,
// whose hot and pressed frames are not used.
int GlyphFrame(int numGlyphs, int visualState, bool down, bool enabled, bool fourBit);

// The grey of a pixel (luminance), alpha kept.
platform::Pixel GreyPixel(platform::Pixel p);

// Draws frame of the glyph strip at `at` of the target. Keyed glyphs skip every pixel equal to
// `key` (RGB compared) and copy the rest opaque; alpha glyphs blend by their alpha. Both are
// made `Transparency` percent more transparent and drawn grey on request. Clipped to the
// target.
void DrawGlyph(platform::Bitmap32& target, platform::Point at, const platform::Bitmap32& strip,
               const platform::Rect& frame, const GlyphLook& look, platform::Pixel key);

}  // namespace skinctl
