// The text members of Canvas: layout and glyphs come from the text engine in text/.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>

#include "platform/Canvas.h"
#include "platform/text/FontLibrary.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextPainter.h"
#include "platform/text/Utf8.h"

namespace platform {

namespace {

// TextOut and TextExtent take the string as it is: one line, no prefixes, no tab stops.
constexpr unsigned kPlainLine = DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP;

// Lines placed this far out cannot touch any bitmap; skipping them keeps the glyph
// arithmetic far from integer overflow whatever rectangle a caller passes.
constexpr std::int64_t kFarAway = std::int64_t(1) << 28;

int ClampedSpan(int from, int to) {
    return int(std::clamp<std::int64_t>(std::int64_t(to) - from, -kFarAway, kFarAway));
}

int ClampedSum(int a, int b) {
    return int(std::clamp<std::int64_t>(std::int64_t(a) + b, INT_MIN, INT_MAX));
}

Rect ClampedOffset(const Rect& r, Point by) {
    return Rect{ClampedSum(r.Left, by.X), ClampedSum(r.Top, by.Y), ClampedSum(r.Right, by.X),
                ClampedSum(r.Bottom, by.Y)};
}

std::optional<Point> LineStart(std::int64_t x, std::int64_t y) {
    if (x < -kFarAway || x > kFarAway || y < -kFarAway || y > kFarAway) return std::nullopt;
    return Point{int(x), int(y)};
}

TextPaint PaintFor(const FontSpec& font, ColorRef textColor, ColorRef bkColor,
                   BackgroundMode mode) {
    TextPaint paint;
    paint.TextColor = ResolveColor(textColor);
    paint.BkColor = ResolveColor(bkColor);
    paint.Opaque = mode == BackgroundMode::Opaque;
    paint.Underline = font.Underline;
    paint.StrikeOut = font.StrikeOut;
    return paint;
}

}  // namespace

int Canvas::DrawText(std::string_view text, Rect& rect, unsigned flags) {
    const auto face = FontLibrary::Instance().Face(state_.Font);
    const TextLayout layout = LayoutText(
        DecodeUtf8(text), flags,
        Size{ClampedSpan(rect.Left, rect.Right), ClampedSpan(rect.Top, rect.Bottom)}, *face);
    if ((flags & DT_CALCRECT) != 0) {
        rect.Right = ClampedSum(rect.Left, layout.NeededWidth);
        rect.Bottom = ClampedSum(rect.Top, layout.Height);
        return layout.Height;
    }

    Region clip = state_.Clip;
    if ((flags & DT_NOCLIP) == 0) clip.Intersect(ClampedOffset(rect, state_.Origin));
    const TextPaint paint = PaintFor(state_.Font, state_.TextColor, state_.BkColor, state_.BkMode);
    for (const LaidLine& line : layout.Lines) {
        const auto topLeft = LineStart(std::int64_t(rect.Left) + state_.Origin.X + line.X,
                                       std::int64_t(rect.Top) + state_.Origin.Y + line.Y);
        if (topLeft) PaintTextLine(*target_, clip, *face, line, *topLeft, paint);
    }
    return layout.Height;
}

void Canvas::TextOut(int x, int y, std::string_view text) {
    const auto face = FontLibrary::Instance().Face(state_.Font);
    const TextLayout layout = LayoutText(DecodeUtf8(text), kPlainLine, Size{}, *face);
    const TextPaint paint = PaintFor(state_.Font, state_.TextColor, state_.BkColor, state_.BkMode);
    const auto topLeft =
        LineStart(std::int64_t(x) + state_.Origin.X, std::int64_t(y) + state_.Origin.Y);
    if (!topLeft) return;
    for (const LaidLine& line : layout.Lines) {
        PaintTextLine(*target_, state_.Clip, *face, line, *topLeft, paint);
    }
}

Size Canvas::TextExtent(std::string_view text) {
    const auto face = FontLibrary::Instance().Face(state_.Font);
    const TextLayout layout = LayoutText(DecodeUtf8(text), kPlainLine, Size{}, *face);
    return Size{layout.NeededWidth, face->Metrics().Height};
}

FontMetrics Canvas::GetTextMetrics() {
    return FontLibrary::Instance().Face(state_.Font)->Metrics();
}

}  // namespace platform
