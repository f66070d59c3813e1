#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/Canvas.h"
#include "skin/SkinTables.h"

namespace skin {

// What the text painter needs of a control.
struct TextSkin {
    const SkinTables* Tables = nullptr;  // none: the control has no skin
    int SectionIndex = -1;               // the colour section (a transparent control's parent's)
    bool CustomFont = false;
    int HueOffset = 0;
    int Saturation = 0;
    platform::Bitmap32* Cache = nullptr;  // the glow goes here; rect is in its coordinates
};

// The normalised Gaussian weights for a glow of this size, cut where the tail left out on
// either side weighs less than 1/510; the middle weight sits at index size() / 2.
std::vector<double> GlowKernel(int glowSize);

// Blurs an 8-bit grey image with the kernel, rows first, then columns, edges repeated.
void BlurGrey(std::vector<std::uint8_t>& grey, int width, int height,
              const std::vector<double>& kernel);

// The glow of text over the cache: grey (black text on white, of rect grown by glowSize + 4)
// laid at rect shifted one pixel right and down.
void LayGlow(platform::Bitmap32& cache, const platform::Rect& rect, int glowSize,
             const std::vector<std::uint8_t>& grey, platform::ColorRef glowColour);

// The glow of text drawn on the canvas (its font, rect in its coordinates) laid into the cache
// under the canvas: the text's shape blurred by glowSize in glowColour.
void LayTextGlow(platform::Bitmap32& cache, const platform::Canvas& canvas, std::string_view text,
                 unsigned format, const platform::Rect& rect, int glowSize,
                 platform::ColorRef glowColour);

// Draws text in the section's colours: outlines, disabled colour, and the glow of the state.
void DrawSkinText(platform::Canvas& canvas, std::string_view text, bool enabled, bool hot,
                  const TextSkin& skin, unsigned format, const platform::Rect& rect);

}  // namespace skin
