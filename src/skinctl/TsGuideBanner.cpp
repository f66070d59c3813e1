/*
 * Paints the guide banner over the shared overlay face: the inherited message in bold, then the
 * current programme line, an optional progress bar, then the next programme line. These are
 * stacked top to bottom by a running y offset. SetProgrammes only stores the three values and
 * invalidates, so all layout happens in Paint.
 */
#include "skinctl/TsGuideBanner.h"

#include <algorithm>
#include <cmath>

#include "os/Translation.h"
#include "skinctl/OverlayFace.h"

namespace skinctl {

TsGuideBanner::TsGuideBanner(framework::TComponent* owner) : TsStreamMessage(owner) {}

void TsGuideBanner::SetProgrammes(const std::string& now, const std::string& next,
                                  double progress) {
    now_ = now;
    next_ = next;
    progress_ = progress;
    Invalidate();
}

void TsGuideBanner::Paint(platform::Canvas& canvas) {
    // The face painter fills the background and returns the text colour, which is reused for every
    // line and for the bar's frame and fill.
    const framework::ColorRef text = PaintOverlayFace(canvas, Width(), Height(), Section);
    constexpr unsigned Line = platform::DT_LEFT | platform::DT_VCENTER | platform::DT_SINGLELINE |
                              platform::DT_END_ELLIPSIS | platform::DT_NOPREFIX;
    const int left = 8, right = Width() - 8;
    int y = 4;
    // Each line is a single-line, end-ellipsised rect LineHeight tall between 8-pixel insets; the
    // lambda reads y by reference, so callers advance y between calls.
    auto line = [&](const std::string& words) {
        platform::Rect r{left, y, right, y + LineHeight};
        canvas.DrawText(words, r, Line);
    };
    canvas.SetBkMode(platform::BackgroundMode::Transparent);
    canvas.SetTextColor(text);
    const OverlayFonts fonts = OverlayFontsOf(Font());
    canvas.SetFont(fonts.Bold);
    line(Message());
    y += LineHeight;
    canvas.SetFont(fonts.Plain);
    line(now_.empty() ? std::string(os::Tr("No programme guide for this station")) : now_);
    y += LineHeight + 2;
    // A negative progress draws no bar, but the space is still skipped below so the next line
    // keeps its place.
    if (progress_ >= 0) {
        const platform::Rect bar{left, y, right, y + BarHeight};
        canvas.FrameRect(bar, text);
        // The fill spans the inner width inside the 1-pixel frame, with progress clamped to 0..1:
        // a 200-wide bar at 0.25 fills round(198 × 0.25) = 50 pixels.
        const int filled = int(std::lround((bar.Width() - 2) * std::clamp(progress_, 0.0, 1.0)));
        if (filled > 0)
            canvas.FillRect(
                platform::Rect{bar.Left + 1, bar.Top + 1, bar.Left + 1 + filled, bar.Bottom - 1},
                text);
    }
    y += BarHeight + 2;
    if (!next_.empty()) line(next_);
}

}  // namespace skinctl
