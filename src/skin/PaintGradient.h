#pragma once

#include <array>
#include <functional>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/Canvas.h"
#include "platform/Geometry.h"
#include "skin/Gradient.h"

namespace skin {

// The platform's triangle gradient fill. Where a platform has none, an empty function is
// passed and four-corner gradients paint nothing.
using TriangleFill =
    std::function<void(platform::Bitmap32& bitmap, const std::vector<platform::GradientVertex>&,
                       const std::vector<std::array<int, 3>>&)>;

// The triangle fill of our own platform layer.
TriangleFill PlatformTriangleFill();

// Paints the gradient over rect (clipped to the bitmap); the first segment's mode decides:
// 0 vertical bands, 1 horizontal bands, 2 four corners and a centre through the triangle fill.
// offset moves the start of a vertical gradient (rows before rect are not painted).
void PaintGradient(platform::Bitmap32& bitmap, const platform::Rect& rect,
                   const TsGradArray& gradient, int offset = 0,
                   const TriangleFill& triangleFill = PlatformTriangleFill());

// The gradient (modes 0 and 1) with a texture laid into it: every pixel becomes
// (w × (texture − gradient) + gradient × 256) >> 8 per channel, w = textureWeight, the texture
// repeated from rect's top-left corner.
void PaintGradientTexture(platform::Bitmap32& bitmap, const platform::Rect& rect,
                          const TsGradArray& gradient, int textureWeight,
                          const platform::Rect& textureRect,
                          const platform::Bitmap32& textureImage);

// The colours of a gradient's rows (mode 0) or columns (mode 1) over rect, clipped to the
// bitmap: Colors[k] belongs to row (or column) Start + k. A vertical gradient starts at
// rect's top plus the offset and stops at a segment that covers no rows, so the list may
// end early and may begin above rect.
struct GradientRamp {
    int Start = 0;
    std::vector<platform::Pixel> Colors;
};
GradientRamp GradientRampOf(const platform::Bitmap32& bitmap, const platform::Rect& rect,
                            const TsGradArray& gradient, int offset);

}  // namespace skin
