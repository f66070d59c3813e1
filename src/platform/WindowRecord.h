#pragma once

// The window system's record of one window. Only the window system's own files include this.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/Bitmap32.h"
#include "platform/Region.h"
#include "platform/WindowTypes.h"

namespace platform {

struct Window {
    WindowHandle Handle = NullWindow;
    std::string ClassName;
    std::string Text;
    std::uint32_t Style = 0;
    std::uint32_t ExStyle = 0;
    std::uint32_t ClassStyle = 0;
    ColorRef Background = 0;
    std::intptr_t UserData = 0;
    bool Native = false;

    WindowHandle Parent = NullWindow;
    WindowHandle Owner = NullWindow;
    std::vector<WindowHandle> Children;  // bottom of the z-order first

    Rect Bounds;      // parent client coordinates (children) or screen (top-level)
    Rect ClientArea;  // inside Bounds, window coordinates
    std::optional<Region> Shape;

    WndProcRef Proc;
    std::map<std::string, std::intptr_t> Props;

    bool Enabled = true;
    bool Redraw = true;
    bool Destroying = false;
    bool StayOnTop = false;
    CursorShape Cursor = CursorShape::Arrow;
    // A layered window's opacity over its own pixels' alpha (0 invisible .. 255 as painted).
    std::uint8_t LayeredAlpha = 255;

    // Painting state: what needs painting, in client coordinates.
    Region Update;
    bool EraseNeeded = false;
    bool NonClientDirty = false;

    // Surface roots (top-level and native windows) hold the composed pixels of their subtree.
    SurfaceId Surface = SurfaceId::None;
    Bitmap32 Pixels;
    Region PendingPresent;  // root coordinates

    bool Visible() const { return (Style & WS_VISIBLE) != 0; }
    // Click-through: the pointer reaches whatever lies under the window.
    bool InputTransparent() const { return (ExStyle & WS_EX_TRANSPARENT) != 0; }
    // Shown and not minimised: the screen shows it and the mouse can reach it.
    bool OnScreen() const { return Visible() && (Style & WS_MINIMIZE) == 0; }
    int Width() const { return Bounds.Width(); }
    int Height() const { return Bounds.Height(); }
};

}  // namespace platform
