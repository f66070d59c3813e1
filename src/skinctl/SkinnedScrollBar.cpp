/*
 * Paints a vertical scroll bar with plain fills in an edit section's colours. The track takes
 * state 0's colour. The two end buttons are squares as tall as the bar is wide, and they and the
 * thumb are each inset by one pixel, filled with state 1's colour (state 0's in a one-state
 * section) and framed in the text colour.
 */
#include "skinctl/SkinnedScrollBar.h"

namespace skinctl {

void PaintEditScrollBar(platform::Canvas& canvas, const skin::TsGeneralData& editSection,
                        const platform::Rect& bar, const platform::Rect& thumb) {
    const platform::ColorRef track = editSection.Props[0].Color;
    const platform::ColorRef raised = editSection.States > 1 ? editSection.Props[1].Color : track;
    const platform::ColorRef ink = editSection.Props[0].FontColor[0];
    canvas.FillRect(bar, track);
    const int end = bar.Width();
    const platform::Rect up{bar.Left, bar.Top, bar.Right, bar.Top + end};
    const platform::Rect down{bar.Left, bar.Bottom - end, bar.Right, bar.Bottom};
    for (const platform::Rect& r : {up, down, thumb}) {
        if (r.IsEmpty()) continue;
        canvas.FillRect(r.Inflate(-1, -1), raised);
        canvas.FrameRect(r.Inflate(-1, -1), ink);
    }
    const int cx = bar.Left + bar.Width() / 2;
    // Each arrow is four rows that widen by one pixel on each side, from 1 pixel at i = 0 to 7 at
    // i = 3, starting 6 pixels in from the bar's outer end. The up arrow points up and the down
    // arrow is its mirror image.
    for (int i = 0; i < 4; ++i) {
        canvas.FillRect(platform::Rect{cx - i, up.Top + 6 + i, cx + i + 1, up.Top + 7 + i}, ink);
        canvas.FillRect(
            platform::Rect{cx - i, down.Bottom - 7 - i, cx + i + 1, down.Bottom - 6 - i}, ink);
    }
}

}  // namespace skinctl
