#pragma once

#include "platform/Geometry.h"

namespace platform {

// Where a popup (a menu, a drop-down list) of `size` opens for whatever opened it: `opener` is
// that thing on the screen (an item's rectangle, or an empty rectangle at a point), `left` the
// popup's preferred left edge. It opens below the opener when it fits, else above it; when it
// fits neither way it goes beside the opener, on whichever side has room, and only when even
// that fails is it merely shifted onto the screen. It never covers the opener while another
// place is free. The left edge is kept on the screen in every case.
Point PlacePopup(Size size, const Rect& opener, int left, Size screen);

}  // namespace platform
