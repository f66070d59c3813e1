#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/Font.h"
#include "platform/Region.h"

namespace platform {

// DrawText flags, with their usual values.
enum DrawTextFlags : unsigned {
    DT_TOP = 0x0,
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40,
    DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
    DT_PATH_ELLIPSIS = 0x4000,
    DT_END_ELLIPSIS = 0x8000,
    DT_RTLREADING = 0x20000,
    DT_WORD_ELLIPSIS = 0x40000,
};

enum class BackgroundMode { Transparent = 1, Opaque = 2 };

enum class RasterOp { SrcCopy, SrcAnd, SrcPaint, SrcInvert, DstInvert, PatCopy };

struct GradientVertex {
    int X = 0;
    int Y = 0;
    ColorRef Color = 0;
};

// A device context: draws into a 32-bit bitmap through an origin and a clip region.
// Logical point (x, y) lands on bitmap pixel (x + Origin.X, y + Origin.Y) times the bitmap's
// scale; the clip is in the bitmap's pixels. Nothing is ever written outside the clip region or
// the bitmap. Text, lines and shapes are drawn at the bitmap's resolution. Colours are ColorRef (system colours are
// resolved); pixels written by the GDI-style calls get alpha 0xFF except where noted.
class Canvas {
public:
    explicit Canvas(Bitmap32& target);
    Canvas(Bitmap32& target, Point origin, const Region& clip);

    Bitmap32& Target() { return *target_; }
    const Bitmap32& Target() const { return *target_; }
    // Pixels per logical pixel (the target's scale): what a cache painted for this canvas
    // is made at, so that it copies one to one.
    double Scale() const { return target_->Scale(); }

    // --- state ------------------------------------------------------------------------
    Point Origin() const { return state_.Origin; }
    void SetOrigin(Point origin) { state_.Origin = origin; }
    void OffsetOrigin(int dx, int dy);
    // Clip in bitmap coordinates, always within the bitmap.
    const Region& ClipBitmapArea() const { return state_.Clip; }
    // Limits further drawing to `r` (logical coordinates) within the current clip.
    void IntersectClip(const Rect& r);
    void ExcludeClip(const Rect& r);
    // Logical bounds of the clip (GetClipBox).
    Rect ClipBox() const;
    int Save();
    void Restore(int saved = -1);

    void SetFont(const FontSpec& font) { state_.Font = font; }
    const FontSpec& Font() const { return state_.Font; }
    void SetTextColor(ColorRef c) { state_.TextColor = c; }
    ColorRef TextColor() const { return state_.TextColor; }
    void SetBkColor(ColorRef c) { state_.BkColor = c; }
    ColorRef BkColor() const { return state_.BkColor; }
    void SetBkMode(BackgroundMode m) { state_.BkMode = m; }
    BackgroundMode BkMode() const { return state_.BkMode; }

    // --- fills and lines ----------------------------------------------------------------
    void FillRect(const Rect& r, ColorRef color);
    // Writes the given pixel value unchanged (alpha included) into r.
    void FillRectPixel(const Rect& r, Pixel value);
    void FrameRect(const Rect& r, ColorRef color);
    // The dotted focus rectangle (XOR pattern of alternate pixels).
    void DrawFocusRect(const Rect& r);
    void InvertRect(const Rect& r);
    // One-pixel-wide line from (x1,y1) to (x2,y2), last point excluded.
    void Line(int x1, int y1, int x2, int y2, ColorRef color, int width = 1);
    // Raised or sunken 3D edge of the classic look (outer and inner colours).
    void Draw3DFrame(const Rect& r, ColorRef topLeft, ColorRef bottomRight);
    void Ellipse(const Rect& r, ColorRef pen, ColorRef brush, bool fill = true);
    // Pie of the ellipse in r from radial (x1,y1) counter-clockwise to radial (x2,y2).
    void Pie(const Rect& r, Point start, Point end, ColorRef pen, ColorRef brush);
    void Polygon(const std::vector<Point>& points, ColorRef pen, ColorRef brush);
    // Gouraud-shaded triangles; each triangle is three indexes into `vertices`.
    void GradientFillTriangles(const std::vector<GradientVertex>& vertices,
                               const std::vector<std::array<int, 3>>& triangles);
    // Horizontal or vertical two-colour gradient over r.
    void GradientFillRect(const Rect& r, ColorRef from, ColorRef to, bool vertical);

    // --- block transfers ----------------------------------------------------------------
    // Copies source pixels (source coordinates in the source canvas' logical space).
    void BitBlt(const Rect& dest, const Canvas& source, Point sourcePoint,
                RasterOp op = RasterOp::SrcCopy);
    void BitBlt(const Rect& dest, const Bitmap32& source, Point sourcePoint,
                RasterOp op = RasterOp::SrcCopy);
    // Nearest-neighbour stretch of sourceRect into dest (negative sizes mirror); a picture of
    // another scale taken to a ratio that is no whole number is resampled smoothly.
    void StretchBlt(const Rect& dest, const Bitmap32& source, const Rect& sourceRect);
    // The same, nearest at every ratio: for colour-keyed pictures, whose pixels must keep their
    // exact values.
    void StretchBltExact(const Rect& dest, const Bitmap32& source, const Rect& sourceRect);
    // Per-pixel alpha blend (premultiplied=false: straight alpha), with a constant alpha.
    void AlphaBlend(const Rect& dest, const Bitmap32& source, const Rect& sourceRect,
                    std::uint8_t constantAlpha = 255);
    // Copies pixels that differ from `key` (a pixel value compared without its alpha).
    void TransparentBlt(const Rect& dest, const Bitmap32& source, Point sourcePoint, Pixel key);

    // --- text (FreeType through the text engine) ---------------------------------------
    // Lays out and draws (or, with DT_CALCRECT, measures into `rect`) UTF-8 text.
    // Returns the height of the text drawn.
    int DrawText(std::string_view text, Rect& rect, unsigned flags);
    void TextOut(int x, int y, std::string_view text);
    Size TextExtent(std::string_view text);
    FontMetrics GetTextMetrics();

private:
    // How a picture of another scale is taken to this canvas' pixels where the ratio is no
    // whole number: always nearest for colour keys and raster operations (their pixels must
    // keep their exact values), smoothly for pictures copied or blended as they are.
    enum class Filter { Nearest, SmoothAcrossScales };
    template <typename Combine>
    void Blit(const Rect& dest, const Bitmap32& source, const Rect& sourceRect, Combine combine,
              Filter filter = Filter::Nearest);
    // A pen of `logicalWidth` logical pixels, in pixels (at least one).
    int PenInPixels(int logicalWidth) const;
    FontSpec FontInPixels() const;

    struct State {
        Point Origin;
        Region Clip;
        FontSpec Font;
        ColorRef TextColor = 0;
        ColorRef BkColor = RGB(255, 255, 255);
        BackgroundMode BkMode = BackgroundMode::Opaque;
    };
    Bitmap32* target_;
    State state_;
    std::vector<State> saved_;
};

}  // namespace platform
