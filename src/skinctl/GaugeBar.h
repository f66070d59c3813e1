#pragma once

#include <optional>

#include "platform/Bitmap32.h"
#include "skin/SkinTables.h"

namespace skinctl {

// The filled part of a skinned gauge's bar, painted lying down: length along x, thickness
// along y, from the bar's section. Vertical bars turn it up afterwards (TurnUp).
platform::Bitmap32 PaintBarFill(const skin::SkinTables& tables, int sectionIndex, int length,
                                int thickness);

// The sweep light as it lies along a bar of this thickness: the light picture stretched to
// 300 pixels long; a picture thicker than the bar gives its middle rows.
platform::Bitmap32 LightForThickness(const platform::Bitmap32& picture, int thickness);

// Masks the light with the alpha of a picture (stretched over the whole light): where the
// picture is clear the light is too.
void MaskLight(platform::Bitmap32& light, const platform::Bitmap32& picture,
               const platform::Rect& pictureRect);

// Lays the light over the fill at `position` along it, by the light's alpha, clipped to
// the fill.
void LayLight(platform::Bitmap32& fill, const platform::Bitmap32& light, int position);

// A lying bar stood up: its start (x = 0) at the bottom, its first row at the left.
platform::Bitmap32 TurnUp(const platform::Bitmap32& lying);

}  // namespace skinctl
