#pragma once

#include "framework/IdentMap.h"
#include "platform/Bitmap32.h"
#include "platform/Color.h"
#include "skin/PaintPixels.h"

namespace skinctl {

// How a disabled skinned control dims its face (the DisabledKind set).
enum DisabledKindBits : int { dkBlended = 1, dkGrayed = 2 };

// The names of the DisabledKind set in form descriptions.
const framework::IdentMap& DisabledKindIdents();

// Dims a composed face: dkGrayed turns it grey; dkBlended then mixes it with what lies
// behind it. Over the parent's painted image each channel becomes round(0.4 × face + 0.6 ×
// parent pixel), parent pixels of the key colour left out; over a plain colour it is the
// half-and-half mix, the key colour standing for the parent's own colour.
void DimDisabledFace(platform::Bitmap32& face, int disabledKind,
                     const skin::BackgroundInfo& parentBackground,
                     platform::ColorRef parentOwnColour);

// Mixes every pixel of `to` with `from` at level/255 of the way towards `to` (the frames of a
// fade). Both bitmaps have the same size; the result goes to out.
void CrossFade(const platform::Bitmap32& from, const platform::Bitmap32& to, int level,
               platform::Bitmap32& out);

}  // namespace skinctl
