#pragma once

#include "platform/Bitmap32.h"

namespace skin {

// A fresh face for a control of `width` × `height` logical pixels, at the scale the windows are
// drawn at (all pixels 0): text and lines drawn on it are as fine as the screen, and it is shown
// pixel for pixel. Negative sizes give an empty one.
platform::Bitmap32 NewFace(int width, int height);
// The scale NewFace makes faces at.
double FaceScale();

}  // namespace skin
