#pragma once

#include "platform/Bitmap32.h"
#include "skin/PaintPixels.h"

namespace skinctl {

class TsBitBtn;

// Composes a skinned button's face for one visual state over what lies behind it: section
// background, border image, caption and glyph, the disabled dimming, then OnPaint.
class ButtonFace {
public:
    static platform::Bitmap32 Compose(TsBitBtn& button, int visualState,
                                      const skin::BackgroundInfo& background);

private:
    static void PaintBorder(TsBitBtn& button, platform::Bitmap32& face, int skinState,
                            const skin::BackgroundInfo& background);
    static void PaintContent(TsBitBtn& button, platform::Bitmap32& face, int visualState,
                             int skinState);
    static void PaintCaption(TsBitBtn& button, platform::Bitmap32& face, platform::Rect rect,
                             int skinState);
    static void PaintGlyph(TsBitBtn& button, platform::Bitmap32& face, platform::Point at,
                           int visualState);
};

}  // namespace skinctl
