#pragma once

#include "platform/Geometry.h"
#include "platform/WindowTypes.h"

namespace platform {

class WindowSystem;

// How far the client area lies inside a window's edges on each side.
struct NonClientInsets {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    // The window size that gives a client area of `client`.
    Size WindowSizeFor(Size client) const {
        return Size{client.Width + Left + Right, client.Height + Top + Bottom};
    }
    friend bool operator==(const NonClientInsets&, const NonClientInsets&) = default;
};

// The insets the window's own procedure reports (WM_NCCALCSIZE), so that a window whose frame
// is drawn by someone else (a subclass) is still sized for the client area it needs. Asked
// for a window of `probe` size; the frame of a small window may be narrower than that of a
// large one.
NonClientInsets QueryNonClientInsets(WindowSystem& ws, WindowHandle h,
                                     Size probe = Size{1024, 768});

}  // namespace platform
