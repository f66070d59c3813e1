/*
 * Applies the double-click test from the header, keeping only the last recorded press.
 */
#include "platform/DoubleClick.h"

#include <cstdlib>

namespace platform {

bool DoubleClickDetector::IsSecondOf(const Click& first, WindowHandle window, int button,
                                     std::uint64_t nowMs, Point screen) const {
    // A null window in first means no press is waiting, so nothing can pair with it.
    return !IsNull(first.Window) && first.Window == window && first.Button == button &&
           nowMs - first.Time <= std::uint64_t(timeMs_) &&
           std::abs(screen.X - first.Screen.X) <= distance_ &&
           std::abs(screen.Y - first.Screen.Y) <= distance_;
}

bool DoubleClickDetector::Press(WindowHandle window, int button, std::uint64_t nowMs, Point screen,
                                bool windowTakesDoubleClicks) {
    bool dbl = windowTakesDoubleClicks && IsSecondOf(last_, window, button, nowMs, screen);
    // A completed double click clears the record. Any other press becomes the new first press,
    // including a press on a window that takes no double clicks.
    last_ = dbl ? Click{} : Click{window, button, nowMs, screen};
    return dbl;
}

void DoubleClickDetector::Forget(WindowHandle window) {
    if (last_.Window == window) last_ = {};
}

}  // namespace platform
