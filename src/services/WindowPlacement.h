#pragma once

#include <cstdint>
#include <optional>

#include "platform/Geometry.h"
#include "platform/WindowTypes.h"

namespace services {

// Show states and flags of a window placement, with their usual numbers (they are what the
// placement store holds).
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2 };
enum : std::uint32_t { WPF_SETMINPOSITION = 1 };

// Where a top-level window lies when it is shown normally, and where it goes minimized and
// maximized. Our window system keeps no minimized or maximized positions of its own, so the
// two points live with the window (as window properties) from the first SetWindowPlacement on;
// (-1, -1) means "never set".
struct WindowPlacement {
    std::uint32_t Flags = 0;
    int ShowCmd = SW_SHOWNORMAL;
    platform::Point MinPosition{-1, -1};
    platform::Point MaxPosition{-1, -1};
    platform::Rect NormalPosition;  // screen coordinates (our screens have no reserved areas)
};

WindowPlacement GetWindowPlacement(platform::WindowHandle window);

// Moves the window to NormalPosition and applies the show state. A rectangle entirely off the
// screen is moved back onto it, so a window never opens where nobody can reach it.
void SetWindowPlacement(platform::WindowHandle window, const WindowPlacement& placement);

// Where a window that covers the whole screen for a while (full screen) goes back to. While it
// is set, GetWindowPlacement reports it as the normal position, as the placement of a maximized
// window does, so a position stored meanwhile is the window's own. nullopt clears it.
void SetNormalPosition(platform::WindowHandle window, std::optional<platform::Rect> normal);

// The screen density every drawing of ours assumes.
int ScreenPixelsPerInch();

}  // namespace services
