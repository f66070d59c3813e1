/*
 * Reads and writes a window's placement, keeping what the window system does not hold (the
 * minimized and maximized positions and a stored normal rectangle) as window properties whose
 * values pack two 32-bit coordinates into one integer. SetWindowPlacement stores the positions,
 * moves the window to its normal rectangle kept on screen and shows, hides or minimizes it.
 * GetWindowPlacement reads them back, preferring a rectangle set through SetNormalPosition over
 * the window's current one. ScreenPixelsPerInch turns the window system's pixel scale into pixels
 * per inch.
 */
#include "services/WindowPlacement.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/WindowSystem.h"

namespace services {

namespace {

const std::string MinPositionProp = "services.Placement.MinPosition";
const std::string MaxPositionProp = "services.Placement.MaxPosition";
const std::string HasPositionsProp = "services.Placement.HasPositions";
const std::string NormalTopLeftProp = "services.Placement.NormalTopLeft";
const std::string NormalBottomRightProp = "services.Placement.NormalBottomRight";
const std::string HasNormalProp = "services.Placement.HasNormal";

std::intptr_t Pack(platform::Point p) {
    // X goes in the high 32 bits and Y in the low ones, each cast to uint32 first so a negative Y
    // does not spread into X: X = -1, Y = 2 gives 0xFFFFFFFF00000002.
    std::uint64_t bits =
        (std::uint64_t{static_cast<std::uint32_t>(p.X)} << 32) | static_cast<std::uint32_t>(p.Y);
    return static_cast<std::intptr_t>(bits);
}

platform::Point Unpack(std::intptr_t value) {
    auto bits = static_cast<std::uint64_t>(value);
    // The reverse of Pack: for the example above the high half gives back X = -1 and the low half
    // Y = 2.
    return platform::Point{static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32)),
                           static_cast<std::int32_t>(static_cast<std::uint32_t>(bits))};
}

platform::Rect KeptOnScreen(const platform::Rect& r, platform::Size screen) {
    platform::Rect screenRect{0, 0, screen.Width, screen.Height};
    // A rectangle that overlaps the screen at all, or a screen of no size, is left where it is.
    if (!r.Intersect(screenRect).IsEmpty() || screen.Width <= 0 || screen.Height <= 0) return r;
    // Otherwise it is moved fully inside where it fits: Left 3000 with width 800 on a 1920-wide
    // screen becomes 1120, and a window wider than the screen goes to 0.
    int left = std::clamp(r.Left, 0, std::max(0, screen.Width - r.Width()));
    int top = std::clamp(r.Top, 0, std::max(0, screen.Height - r.Height()));
    return r.Offset(left - r.Left, top - r.Top);
}

}  // namespace

// Pack's value needs all 64 bits to hold both coordinates.
static_assert(sizeof(std::intptr_t) >= 8, "two packed coordinates need 64 bits");

WindowPlacement GetWindowPlacement(platform::WindowHandle window) {
    platform::WindowSystem& ws = platform::WindowSystem::Current();
    WindowPlacement placement;
    placement.NormalPosition = ws.GetWindowRect(window);
    // Without a stored normal rectangle the window's current rectangle stands.
    if (ws.GetProp(window, HasNormalProp) != 0) {
        platform::Point topLeft = Unpack(ws.GetProp(window, NormalTopLeftProp));
        platform::Point bottomRight = Unpack(ws.GetProp(window, NormalBottomRightProp));
        placement.NormalPosition = {topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
    }
    if (ws.GetProp(window, HasPositionsProp) != 0) {
        placement.MinPosition = Unpack(ws.GetProp(window, MinPositionProp));
        placement.MaxPosition = Unpack(ws.GetProp(window, MaxPositionProp));
    }
    return placement;
}

void SetWindowPlacement(platform::WindowHandle window, const WindowPlacement& placement) {
    platform::WindowSystem& ws = platform::WindowSystem::Current();
    ws.SetProp(window, MinPositionProp, Pack(placement.MinPosition));
    ws.SetProp(window, MaxPositionProp, Pack(placement.MaxPosition));
    ws.SetProp(window, HasPositionsProp, 1);
    ws.MoveWindow(window, KeptOnScreen(placement.NormalPosition, ws.GetBackend().ScreenSize()));
    switch (placement.ShowCmd) {
        // Only hidden and minimized are told apart; every other ShowCmd shows the window normally,
        // with no maximizing.
        case SW_HIDE: ws.ShowWindow(window, false); break;
        case SW_SHOWMINIMIZED: ws.Minimize(window); break;
        default: ws.ShowWindow(window, true); break;
    }
}

void SetNormalPosition(platform::WindowHandle window, std::optional<platform::Rect> normal) {
    platform::WindowSystem& ws = platform::WindowSystem::Current();
    if (!normal) {
        // Only the flag is removed; the packed corners stay but are no longer read.
        ws.RemoveProp(window, HasNormalProp);
        return;
    }
    ws.SetProp(window, NormalTopLeftProp, Pack({normal->Left, normal->Top}));
    ws.SetProp(window, NormalBottomRightProp, Pack({normal->Right, normal->Bottom}));
    ws.SetProp(window, HasNormalProp, 1);
}

// Positions are kept in logical pixels; a scale of 2 makes the same screen half as many of them,
// so a position stored at another scale is not put back.
int ScreenPixelsPerInch() {
    if (!platform::WindowSystem::HasCurrent()) return 96;
    // At scale 1 this is 96 and a scale of 1.5 gives 144; without a current window system it is
    // 96.
    return int(std::lround(96 * platform::WindowSystem::Current().PixelScale()));
}

}  // namespace services
