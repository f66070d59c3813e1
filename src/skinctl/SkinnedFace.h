#pragma once

#include <optional>

#include "framework/Controls.h"
#include "platform/Bitmap32.h"
#include "platform/Canvas.h"
#include "skin/BackgroundRequest.h"
#include "skin/CtrlSkinData.h"
#include "skin/PaintSection.h"
#include "skin/PaintText.h"

// What every skinned control does alike around its face cache: learn what lies behind it,
// hand the painters its skin, and show the cache.
namespace skinctl {

// What lies behind the control, as its parent answers; nullopt while the parent has painted
// nothing yet (the control marks itself updating and tries again at its next paint).
std::optional<skin::BackgroundInfo> BackgroundBehind(framework::TControl& control,
                                                     skin::TsCommonData& data);

// The control's skin as the section painters take it.
skin::ControlSkin ControlSkinOf(const skin::TsCommonData& data);

// The control's skin as the text painter takes it; the glow goes into cache.
skin::TextSkin TextSkinOf(const skin::TsCommonData& data, platform::Bitmap32* cache);

// The hue and saturation change of a control's own skin data, applied to its face.
void RecolorFace(const skin::TsCommonData& data, platform::Bitmap32& face);

// The state index a section paints with: the visual state limited to the section's states.
int SectionStateIndex(const skin::TsCommonData& data, int visualState);

// Copies the whole face to the canvas at its origin.
void ShowFace(platform::Canvas& canvas, const platform::Bitmap32& face);

// The colour of the control's parent (the system button face without one).
platform::ColorRef ParentColorOf(const framework::TControl& control);

}  // namespace skinctl
