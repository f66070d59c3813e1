#pragma once

#include "platform/Bitmap32.h"

namespace platform {

// The icon a window shows when neither it nor its program brings one: a small television,
// 16 x 16 with alpha (premultiplied; the pixels around it are fully transparent).
const Bitmap32& DefaultApplicationIcon();

}  // namespace platform
