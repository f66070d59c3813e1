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

// The same shape for any border mask, whatever its corner flag says (a pop-up menu takes the
// key-coloured corners of its border image as its shape).
std::optional<platform::Region> KeyedCornerRegion(const skin::SkinTables& tables, int maskIndex,
                                                  platform::Size size);

}  // namespace skinctl
