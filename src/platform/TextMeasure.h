#pragma once

#include "platform/Bitmap32.h"
#include "platform/Canvas.h"

namespace platform {

// A canvas to measure text on: layout needs a font, not pixels. It measures at the scale the
// windows are drawn at, because text hinted for 2x is not exactly twice as wide as at 1x, and
// a control sized from a 1x measure would cut its own text on a 2x screen.
class TextMeasure {
public:
    TextMeasure();
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    platform::Canvas& Canvas() { return canvas_; }

private:
    Bitmap32 scratch_;
    platform::Canvas canvas_;
};

}  // namespace platform
