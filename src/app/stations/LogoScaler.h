#pragma once

#include "platform/Bitmap32.h"

namespace app {

// A logo made to fit a square of `side` pixels: scaled to touch two edges with its aspect
// ratio kept, centred, and transparent around it. Each new pixel is the average of the part of
// the picture it covers (a box filter), so a shrunk logo keeps its thin lines and letters as
// shades instead of losing them between samples; colours are averaged weighted by their alpha,
// so a transparent edge never darkens what lies beside it. An empty picture or side gives an
// empty bitmap.
platform::Bitmap32 FitLogo(const platform::Bitmap32& picture, int side);

// A picture drawn colour-keyed (a 24-bit logo bitmap, whose bottom-left pixel's colour means
// "no colour") as one with alpha: the key's pixels transparent, all others opaque.
platform::Bitmap32 KeyedToAlpha(const platform::Bitmap32& picture);

}  // namespace app
