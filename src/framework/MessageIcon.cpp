/*
 * Draws the message-form icons with plain canvas calls inside a 32-pixel square. DrawMessageIcon
 * moves the canvas origin to the requested point and clips to the square, so each per-type drawer
 * works in fixed 0..32 coordinates. Save and Restore undo both afterwards. mtCustom has no icon
 * and draws nothing.
 */
#include "framework/MessageIcon.h"

namespace framework {

using platform::Point;
using platform::Rect;
using platform::RGB;

namespace {
constexpr platform::ColorRef kErrorRed = RGB(220, 0, 0);
constexpr platform::ColorRef kErrorRim = RGB(150, 0, 0);
constexpr platform::ColorRef kInfoBlue = RGB(0, 90, 210);
constexpr platform::ColorRef kInfoRim = RGB(0, 50, 140);
constexpr platform::ColorRef kWarningYellow = RGB(255, 210, 0);
constexpr platform::ColorRef kWarningRim = RGB(140, 100, 0);
constexpr platform::ColorRef kWhite = RGB(255, 255, 255);
constexpr platform::ColorRef kBlack = RGB(0, 0, 0);

void DrawError(platform::Canvas& c) {
    c.Ellipse(Rect{0, 0, 32, 32}, kErrorRim, kErrorRed);
    // The cross, three pixels thick.
    for (int d = -1; d <= 1; ++d) {
        // Each pass shifts both diagonals one pixel sideways, with d = -1, 0 and 1.
        c.Line(10 + d, 10, 22 + d, 22, kWhite);
        c.Line(22 + d, 10, 10 + d, 22, kWhite);
    }
}

void DrawInformation(platform::Canvas& c) {
    c.Ellipse(Rect{0, 0, 32, 32}, kInfoRim, kInfoBlue);
    c.Ellipse(Rect{14, 6, 19, 11}, kWhite, kWhite);  // the dot
    c.FillRect(Rect{14, 13, 19, 25}, kWhite);        // the stem
    c.FillRect(Rect{12, 13, 14, 15}, kWhite);        // its serifs
    c.FillRect(Rect{12, 24, 21, 26}, kWhite);
}

void DrawWarning(platform::Canvas& c) {
    // The apex sits at the top middle and the base near the bottom. The two black rectangles below
    // form the bar and the dot of the exclamation mark.
    c.Polygon({Point{16, 1}, Point{31, 29}, Point{1, 29}}, kWarningRim, kWarningYellow);
    c.FillRect(Rect{15, 10, 18, 21}, kBlack);
    c.FillRect(Rect{15, 23, 18, 26}, kBlack);
}

void DrawConfirmation(platform::Canvas& c) {
    c.Ellipse(Rect{0, 0, 32, 32}, kInfoRim, kInfoBlue);
    platform::FontSpec font;
    font.Face = "Tahoma";
    font.Height = 20;
    font.Bold = true;
    c.SetFont(font);
    c.SetTextColor(kWhite);
    c.SetBkMode(platform::BackgroundMode::Transparent);
    Rect r{0, 0, 32, 32};
    // The question mark is centered on a single line within the full circle's box.
    c.DrawText("?", r, platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE);
}
}  // namespace

bool HasMessageIcon(TMsgDlgType type) { return type != TMsgDlgType::mtCustom; }

void DrawMessageIcon(platform::Canvas& canvas, TMsgDlgType type, Point at) {
    if (!HasMessageIcon(type)) return;
    int saved = canvas.Save();
    canvas.OffsetOrigin(at.X, at.Y);
    // Clipping keeps every drawer inside the icon square, whatever it draws.
    canvas.IntersectClip(Rect{0, 0, MessageIconSize, MessageIconSize});
    switch (type) {
        case TMsgDlgType::mtError: DrawError(canvas); break;
        case TMsgDlgType::mtInformation: DrawInformation(canvas); break;
        case TMsgDlgType::mtWarning: DrawWarning(canvas); break;
        case TMsgDlgType::mtConfirmation: DrawConfirmation(canvas); break;
        case TMsgDlgType::mtCustom: break;
    }
    canvas.Restore(saved);
}

}  // namespace framework
