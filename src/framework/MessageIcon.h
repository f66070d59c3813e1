#pragma once

// The icons of the message forms, drawn by our own code so that they look the same everywhere:
// error (red circle, white X), information (blue circle, white "i"), warning (yellow triangle,
// black "!") and confirmation (blue circle, white "?").

#include "framework/Dialogs.h"
#include "platform/Canvas.h"
#include "platform/Geometry.h"

namespace framework {

constexpr int MessageIconSize = 32;

// True for the types that show an icon (all but mtCustom).
bool HasMessageIcon(TMsgDlgType type);
// Draws the icon of `type` with its top-left at `at`; draws nothing for mtCustom.
void DrawMessageIcon(platform::Canvas& canvas, TMsgDlgType type, platform::Point at);

}  // namespace framework
