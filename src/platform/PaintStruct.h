#pragma once

#include "platform/Geometry.h"

namespace platform {

// What BeginPaint hands a window procedure.
struct PaintStruct {
    Rect Paint;  // client coordinates
    bool Erase = false;
};

}  // namespace platform
