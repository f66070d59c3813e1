#pragma once

#include <functional>

#include "platform/Canvas.h"
#include "platform/Geometry.h"
#include "platform/WindowTypes.h"

namespace skinctl {

// Paints a picture window's client area (client: its client rectangle).
using PicturePainter = std::function<void(platform::Canvas& canvas, const platform::Rect& client)>;

// A window that only shows a picture, for the animations that lay one over the screen: the
// window system makes it from `params` (not erased; its procedure paints through `paint` and
// leaves everything else to the default). A null handle when it could not be made.
platform::WindowHandle CreatePictureWindow(platform::CreateParams params, PicturePainter paint);

}  // namespace skinctl
