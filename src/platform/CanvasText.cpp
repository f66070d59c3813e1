// The text members of Canvas: layout and glyphs come from the text engine in text/.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/Canvas.h"
#include "platform/DeviceScale.h"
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

// A measure in pixels as logical pixels, rounded up: what the text needs is never cut.
int LogicalCeil(int pixels, double scale) {
    if (scale == 1.0) return pixels;
    return int(std::ceil(double(pixels) / scale - 1e-9));
}

int LogicalRound(int pixels, double scale) {
    if (scale == 1.0) return pixels;
    return int(std::lround(double(pixels) / scale));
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

// Text is laid out and hinted by FreeType at the size it has in the bitmap's pixels (not drawn
// at the logical size and enlarged), so it is as sharp as the screen allows.
FontSpec Canvas::FontInPixels() const {
    FontSpec font = state_.Font;
    const double scale = target_->Scale();
    if (scale != 1.0) font.Height = -ToDevice(FontLibrary::PixelSize(font.Height), scale);
    return font;
}

int Canvas::DrawText(std::string_view text, Rect& rect, unsigned flags) {
    const double scale = target_->Scale();
    const auto face = FontLibrary::Instance().Face(FontInPixels());
    // The rectangle in pixels; the origin is then part of it.
    const Rect area = scale == 1.0 ? rect
                                   : ToDevice(Rect{ClampedSum(rect.Left, state_.Origin.X),
                                                   ClampedSum(rect.Top, state_.Origin.Y),
                                                   ClampedSum(rect.Right, state_.Origin.X),
                                                   ClampedSum(rect.Bottom, state_.Origin.Y)},
                                              scale);
    const Point origin = scale == 1.0 ? state_.Origin : Point{};
    const TextLayout layout = LayoutText(
        DecodeUtf8(text), flags,
        Size{ClampedSpan(area.Left, area.Right), ClampedSpan(area.Top, area.Bottom)}, *face);
    const int height = LogicalCeil(layout.Height, scale);
    if ((flags & DT_CALCRECT) != 0) {
        rect.Right = ClampedSum(rect.Left, LogicalCeil(layout.NeededWidth, scale));
        rect.Bottom = ClampedSum(rect.Top, height);
        return height;
    }

    Region clip = state_.Clip;
    if ((flags & DT_NOCLIP) == 0) clip.Intersect(ClampedOffset(area, origin));
    const TextPaint paint = PaintFor(state_.Font, state_.TextColor, state_.BkColor, state_.BkMode);
    for (const LaidLine& line : layout.Lines) {
        const auto topLeft = LineStart(std::int64_t(area.Left) + origin.X + line.X,
                                       std::int64_t(area.Top) + origin.Y + line.Y);
        if (topLeft) PaintTextLine(*target_, clip, *face, line, *topLeft, paint);
    }
    return height;
}

void Canvas::TextOut(int x, int y, std::string_view text) {
    const double scale = target_->Scale();
    const auto face = FontLibrary::Instance().Face(FontInPixels());
    const TextLayout layout = LayoutText(DecodeUtf8(text), kPlainLine, Size{}, *face);
    const TextPaint paint = PaintFor(state_.Font, state_.TextColor, state_.BkColor, state_.BkMode);
    const auto at = LineStart(std::int64_t(x) + state_.Origin.X, std::int64_t(y) + state_.Origin.Y);
    if (!at) return;
    const Point topLeft = ToDevice(*at, scale);
    for (const LaidLine& line : layout.Lines) {
        PaintTextLine(*target_, state_.Clip, *face, line, topLeft, paint);
    }
}

Size Canvas::TextExtent(std::string_view text) {
    const double scale = target_->Scale();
    const auto face = FontLibrary::Instance().Face(FontInPixels());
    const TextLayout layout = LayoutText(DecodeUtf8(text), kPlainLine, Size{}, *face);
    return Size{LogicalCeil(layout.NeededWidth, scale), LogicalCeil(face->Metrics().Height, scale)};
}

FontMetrics Canvas::GetTextMetrics() {
    const double scale = target_->Scale();
    FontMetrics m = FontLibrary::Instance().Face(FontInPixels())->Metrics();
    if (scale == 1.0) return m;
    m.Ascent = LogicalRound(m.Ascent, scale);
    m.Descent = LogicalRound(m.Descent, scale);
    m.Height = m.Ascent + m.Descent;
    m.InternalLeading = LogicalRound(m.InternalLeading, scale);
    m.AverageCharWidth = LogicalRound(m.AverageCharWidth, scale);
    return m;
}

}  // namespace platform
