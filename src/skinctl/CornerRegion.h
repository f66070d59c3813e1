#pragma once

#include <optional>

#include "platform/Geometry.h"
#include "platform/Region.h"
#include "skin/SkinTables.h"

namespace skinctl {

// The window shape a border mask with forced corner transparency gives a control of this
// size: its rectangle less the key-coloured pixels of the mask's four corners. nullopt when
// the mask does not cut corners (the control keeps its plain rectangle).
std::optional<platform::Region> CornerRegion(const skin::SkinTables& tables, int maskIndex,
                                             platform::Size size);

// The shape of a window framed by the border mask (a skinned frame, a pop-up menu): its
// rectangle less the key-coloured pixels of the mask's corners, whatever the mask's corner
// flag. nullopt when no corner pixel is cut.
std::optional<platform::Region> KeyedCornerRegion(const skin::SkinTables& tables, int maskIndex,
                                                  platform::Size size);

}  // namespace skinctl
