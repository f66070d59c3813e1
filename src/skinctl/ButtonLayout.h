#pragma once

#include "framework/Buttons.h"
#include "framework/Controls.h"
#include "platform/Geometry.h"

namespace skinctl {

// What the placement of a skinned button's glyph and caption depends on. Sizes are measured
// by the caller: the glyph's one frame and the caption's DrawText rectangle.
struct ButtonLayoutInput {
    platform::Size Client;
    platform::Size Glyph;
    platform::Size Text;
    int Margin = -1;
    int Spacing = 4;
    framework::TAlignment Alignment = framework::TAlignment::taCenter;
    framework::TButtonLayout Layout = framework::TButtonLayout::blGlyphLeft;
    bool RightToLeft = false;
};

struct ButtonLayoutResult {
    platform::Point Glyph;
    platform::Rect Text;  // Text.Width() may be narrower than measured (left-justified glyph-left)
};

// Places the glyph and the caption block. Every halving rounds toward zero, as the button
// has always done, so that old skins line up to the pixel.
ButtonLayoutResult CalcButtonLayout(const ButtonLayoutInput& in);

// The layout with a glyph left of the caption, for right-to-left reading: left and right swap.
framework::TButtonLayout MirroredLayout(framework::TButtonLayout layout, bool rightToLeft);

}  // namespace skinctl
