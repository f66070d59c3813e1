#pragma once

#include "platform/Font.h"

namespace platform {

// Metrics of the layer's own plain frame.
struct SystemMetrics {
    int CaptionHeight = 22;       // caption bar, including its bottom line
    int FixedFrame = 3;           // frame of a fixed-size captioned window
    int SizingFrame = 4;          // frame of a resizable window
    int Border = 1;               // WS_BORDER alone
    int ClientEdge = 2;           // WS_EX_CLIENTEDGE
    int CaptionButtonWidth = 18;  // close / minimise / maximise buttons
    int SmallIcon = 16;
    int DoubleClickMs = 500;
    int DoubleClickDistance = 4;
    int HoverMs = 400;
    // The fonts of the window system's own parts, in one place: caption bars, menus, message
    // boxes and hints (status texts).
    FontSpec CaptionFont = SystemFont(11, true);
    FontSpec MenuFont = SystemFont(11, false);
    FontSpec MessageFont = SystemFont(11, false);
    FontSpec StatusFont = SystemFont(11, false);

private:
    static FontSpec SystemFont(int height, bool bold) {
        FontSpec f;
        f.Face = "Tahoma";
        f.Height = height;
        f.Bold = bold;
        return f;
    }
};

}  // namespace platform
