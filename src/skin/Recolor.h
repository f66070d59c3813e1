#pragma once

#include "platform/Bitmap32.h"
#include "platform/Color.h"

namespace skin {

class SkinTables;

// Rotates the hue of a colour (red in the low byte) by `degrees`; greys stay as they are.
platform::ColorRef HueShiftColor(platform::ColorRef color, int degrees);
// The same for a pixel (red at bits 16-23); the alpha byte is kept.
platform::Pixel HueShiftPixel(platform::Pixel pixel, int degrees);
// Moves each channel away from (or, negative, toward) the mean by `percent`.
platform::ColorRef SaturateColor(platform::ColorRef color, int percent);
platform::Pixel SaturatePixel(platform::Pixel pixel, int percent);

// Applies both to an image, sparing magenta and grey pixels.
void HueShiftBitmap(platform::Bitmap32& bitmap, int degrees);
void SaturateBitmap(platform::Bitmap32& bitmap, int percent);

// The manager's hue offset and then its saturation (taken modulo 101) over the whole loaded
// skin: master image, images of their own, section colours, gradients, shadow and border
// colour; title-button images are spared the hue shift as GLOBALINFO's BIKEEPHUE asks.
void RecolorSkin(SkinTables& tables, int hueOffset, int saturation);

}  // namespace skin
