#pragma once

#include "platform/Bitmap32.h"
#include "platform/Geometry.h"
#include "skin/PaintPixels.h"
#include "skin/SkinTables.h"

namespace skin {

// Mask draw-mode bits of border masks.
constexpr int DrawModeStretch = 1;      // stretch sides and centre instead of tiling
constexpr int DrawModeSkipNormal = 2;   // nothing in state 0
constexpr int DrawModePaintCentre = 4;  // paint the centre too

// Narrows two border widths that do not fit into extent: with excess e, both lose e ÷ 2 and
// the second one more for an odd e, neither going below 0.
void FitBorderWidths(int& first, int& second, int extent);

// The nine-slice border mask over rect in the given state.
void PaintBorderMask(platform::Bitmap32& bitmap, const platform::Rect& rect, int state,
                     const SkinTables& tables, int maskIndex, const BackgroundInfo& background);

// One state image of the mask at point; mode 1 copies a plain master-image mask by key
// colour, other modes lay it at half strength.
void DrawStateImage(platform::Bitmap32& bitmap, platform::Point point, int state,
                    const BackgroundInfo& background, const SkinTables& tables, int maskIndex,
                    int mode);

}  // namespace skin
