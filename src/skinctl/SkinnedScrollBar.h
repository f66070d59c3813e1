#pragma once

#include "platform/Canvas.h"
#include "platform/Geometry.h"
#include "skin/SkinTables.h"

namespace skinctl {

// A skinned list's vertical scroll bar, in the look of the skin's edit section: the track in the
// section's colour, the two end buttons and the thumb raised in its hot colour, the arrows in its
// text colour. `bar` is the whole bar, `thumb` the thumb's place on it (empty: no thumb).
void PaintEditScrollBar(platform::Canvas& canvas, const skin::TsGeneralData& editSection,
                        const platform::Rect& bar, const platform::Rect& thumb);

}  // namespace skinctl
