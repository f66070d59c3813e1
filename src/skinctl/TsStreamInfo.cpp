/*
 * Paints the stream's facts as a small table over the overlay face. The message is the bold title
 * line, and each row's name and value follow in the plain font, one LineHeight apart.
 * PreferredHeight counts exactly the lines Paint draws.
 */
#include "skinctl/TsStreamInfo.h"

#include <utility>

#include "skinctl/OverlayFace.h"

namespace skinctl {

// A size smaller than the message's: ten lines must fit above the message and the banner.
TsStreamInfo::TsStreamInfo(framework::TComponent* owner) : TsStreamMessage(owner) {
    Font().SetSize(8);
}

void TsStreamInfo::SetRows(std::vector<Row> rows) {
    // Equal rows skip Invalidate, so the once-a-second refresh does not repaint.
    if (rows == rows_) return;
    rows_ = std::move(rows);
    Invalidate();
}

int TsStreamInfo::PreferredHeight() const {
    // Three rows give 2*6 + 15*(1+3) = 72.
    return 2 * Padding + LineHeight * (1 + int(rows_.size()));
}

void TsStreamInfo::Paint(platform::Canvas& canvas) {
    const framework::ColorRef text = PaintOverlayFace(canvas, Width(), Height(), Section);
    constexpr unsigned Line = platform::DT_LEFT | platform::DT_VCENTER | platform::DT_SINGLELINE |
                              platform::DT_END_ELLIPSIS | platform::DT_NOPREFIX;
    const int left = Padding + 2, right = Width() - Padding - 2;
    canvas.SetBkMode(platform::BackgroundMode::Transparent);
    canvas.SetTextColor(text);
    const OverlayFonts fonts = OverlayFontsOf(Font());
    int y = Padding;
    canvas.SetFont(fonts.Bold);
    platform::Rect title{left, y, right, y + LineHeight};
    canvas.DrawText(Message(), title, Line);
    for (const Row& row : rows_) {
        y += LineHeight;
        // The name cell ends 4 pixels short of the value column; a text that does not fit ends in
        // an ellipsis.
        platform::Rect name{left, y, left + LabelWidth - 4, y + LineHeight};
        platform::Rect value{left + LabelWidth, y, right, y + LineHeight};
        canvas.SetFont(fonts.Plain);
        canvas.DrawText(row.first, name, Line);
        canvas.DrawText(row.second, value, Line);
    }
}

}  // namespace skinctl
