/*
 * Makes blank faces sized in logical pixels at the current window system's pixel scale, and uses
 * scale 1 when there is none.
 */
#include "skin/FaceBitmap.h"

#include "platform/WindowSystem.h"

namespace skin {

using platform::Bitmap32;

double FaceScale() {
    return platform::WindowSystem::HasCurrent() ? platform::WindowSystem::Current().PixelScale()
                                                : 1.0;
}

Bitmap32 NewFace(int width, int height) {
    if (width <= 0 || height <= 0) return Bitmap32{};
    return Bitmap32::ForLogicalSize(width, height, FaceScale());
}

}  // namespace skin
