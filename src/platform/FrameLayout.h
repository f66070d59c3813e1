#pragma once

#include <cstdint>

#include "platform/Geometry.h"

namespace platform {

struct SystemMetrics;

// Where the parts of the layer's plain frame lie, in window coordinates.
struct FrameLayout {
    int Frame = 0;       // width of the border on each side
    int ClientEdge = 0;  // sunken edge inside the border
    Rect Client;         // the client area
    Rect Caption;        // empty when the window has no caption
    Rect Icon;           // system-menu icon (empty without WS_SYSMENU)
    Rect CloseButton;    // empty when absent
    Rect MaximizeButton;
    Rect MinimizeButton;
    bool MaximizeEnabled = false;
    bool MinimizeEnabled = false;
};

FrameLayout ComputeFrameLayout(std::uint32_t style, std::uint32_t exStyle, Size windowSize,
                               const SystemMetrics& metrics);

}  // namespace platform
