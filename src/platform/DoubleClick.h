#pragma once

#include <cstdint>

#include "platform/Geometry.h"
#include "platform/WindowTypes.h"

namespace platform {

// Tells a double click from two clicks: the second press of the same button on the same window,
// no later than `timeMs` after the first and no farther than `distance` pixels from it on
// either axis (both limits included). The press that completes a double click starts no new
// one, so a third quick press is a single click again.
class DoubleClickDetector {
public:
    DoubleClickDetector(int timeMs, int distance) : timeMs_(timeMs), distance_(distance) {}

    // Records a button press; true when it completes a double click. A window that does not
    // take double clicks never gets one.
    bool Press(WindowHandle window, int button, std::uint64_t nowMs, Point screen,
               bool windowTakesDoubleClicks);
    // The window is gone: its last click no longer counts.
    void Forget(WindowHandle window);

private:
    struct Click {
        WindowHandle Window = NullWindow;
        int Button = 0;
        std::uint64_t Time = 0;
        Point Screen;
    };
    bool IsSecondOf(const Click& first, WindowHandle window, int button, std::uint64_t nowMs,
                    Point screen) const;

    int timeMs_;
    int distance_;
    Click last_;
};

}  // namespace platform
