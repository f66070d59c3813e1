#include "platform/PopupPlacement.h"

#include <algorithm>

namespace platform {

namespace {
int Clamp(int value, int low, int high) { return std::max(low, std::min(value, high)); }
}  // namespace

Point PlacePopup(Size size, const Rect& opener, int left, Size screen) {
    const int keptLeft = Clamp(left, 0, screen.Width - size.Width);
    if (opener.Bottom + size.Height <= screen.Height)
        return Point{keptLeft, std::max(0, opener.Bottom)};
    if (opener.Top - size.Height >= 0) return Point{keptLeft, opener.Top - size.Height};
    // Too tall for either side: beside the opener, as high as the screen lets it start.
    const int top = Clamp(opener.Top, 0, screen.Height - size.Height);
    if (opener.Right + size.Width <= screen.Width) return Point{opener.Right, top};
    if (opener.Left - size.Width >= 0) return Point{opener.Left - size.Width, top};
    return Point{keptLeft, top};
}

}  // namespace platform
