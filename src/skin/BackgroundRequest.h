#pragma once

#include "platform/Bitmap32.h"
#include "platform/Canvas.h"
#include "platform/Geometry.h"
#include "platform/WindowTypes.h"
#include "skin/PaintPixels.h"

namespace framework {
class TControl;
}

namespace skin {

class TsCommonData;

// The answers a parent gives to a background request.
enum BackgroundAnswer : int {
    AnswerNone = 0,      // nobody filled the request in
    AnswerColor = 1,     // Color lies behind the control
    AnswerBitmap = 2,    // Bitmap holds the parent's painted pixels
    AnswerNotReady = 3,  // the parent has painted nothing yet: mark yourself updating, ask later
};

// What a control hands its parent to learn what lies behind it. X and Y are the control's
// position in the parent (the offset into the parent's Bitmap); Rect is the area wanted, in
// the control's own coordinates. With WantPaint the parent paints into DC instead.
struct BackgroundRequest {
    platform::Bitmap32* Bitmap = nullptr;
    platform::ColorRef Color = 0;
    int X = 0;
    int Y = 0;
    platform::Rect Rect{};
    int Kind = AnswerNone;
    bool WantPaint = false;
    platform::Canvas* DC = nullptr;
};

// An answered request as the painters take it: the bitmap at (X, Y) for AnswerBitmap, else the
// colour (system colours resolved) and not Ready.
BackgroundInfo BackgroundOfRequest(const BackgroundRequest& request);

// Asks the parent what lies behind the control: a skinned parent answers the request itself;
// any other one paints into the request's DC (wantPaint) or gives its colour.
void AskParentBackground(BackgroundRequest& request, framework::TControl& parent, bool wantPaint);

// The same for a parent known only by its window; without an answer the colour falls back to
// the default manager's global colour, or the button face when there is no manager.
void AskParentBackground(BackgroundRequest& request, platform::WindowHandle parent, bool wantPaint);

// A skinned control's answer to a request from one of its children (the background request
// skin command): its cache, its colour, or "not ready"; transparent controls pass the request
// on to their own parent.
void AnswerBackgroundRequest(TsCommonData& data, BackgroundRequest& request);

}  // namespace skin
