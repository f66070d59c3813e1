#include "platform/Canvas.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/DeviceScale.h"

namespace platform {

namespace {

// Shapes whose coordinates go beyond this are refused: the exact integer arithmetic of lines
// and gradients stays within 64 bits below it, and no window of ours is anywhere near as big.
constexpr std::int64_t kMaxShapeCoordinate = std::int64_t(1) << 24;

constexpr Pixel kRgbMask = 0x00FFFFFFu;

int ClampToInt(std::int64_t v) { return int(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); }

Pixel OpaquePixel(ColorRef c) { return ColorToPixel(ResolveColor(c)); }

void CheckShapeCoordinate(std::int64_t v) {
    if (v < -kMaxShapeCoordinate || v > kMaxShapeCoordinate)
        throw std::invalid_argument("drawing coordinate out of range: " + std::to_string(v));
}

// Floor division for a positive divisor.
std::int64_t FloorDiv(std::int64_t n, std::int64_t d) {
    std::int64_t q = n / d;
    if ((n % d != 0) && ((n < 0) != (d < 0))) --q;
    return q;
}

// A logical coordinate (origin added) in pixels of a bitmap at `scale`, for values far beyond
// any int: ToDevice's rounding without its int result.
std::int64_t DeviceCoordinate(std::int64_t logical, double scale) {
    if (scale == 1.0) return logical;
    return std::int64_t(std::floor(double(logical) * scale + 0.5));
}

int ClampToHalfInt(std::int64_t v) {
    return int(std::clamp<std::int64_t>(v, INT_MIN / 2, INT_MAX / 2));
}

// The view of a canvas that the drawing code needs: where pixels go and which of them may be
// touched. Everything that writes goes through ForEachPart, so the clip is honoured in one place.
// Logical coordinates land on the bitmap at its scale; the clip is in the bitmap's pixels.
class Surface {
public:
    Surface(Bitmap32& bitmap, const Region& clip, Point origin)
        : bitmap_(bitmap), clip_(clip), origin_(origin), scale_(bitmap.Scale()) {}

    Bitmap32& Bitmap() { return bitmap_; }
    Point Origin() const { return origin_; }
    double Scale() const { return scale_; }

    // The same pixels and clip addressed in pixels: shapes, gradients and text are worked out
    // at the bitmap's own resolution there, so they are sharp at every scale.
    Surface InPixels() const { return Surface(bitmap_, clip_, Point{}, 1.0); }
    // A logical rectangle or point in bitmap pixels, not clamped (kept within half the int
    // range, far beyond any bitmap).
    Rect PixelRect(const Rect& r) const {
        return Rect{PixelX(r.Left), PixelY(r.Top), PixelX(r.Right), PixelY(r.Bottom)};
    }
    Point PixelPoint(Point p) const { return Point{PixelX(p.X), PixelY(p.Y)}; }

    // A logical rectangle in bitmap coordinates, clamped to the bitmap so nothing overflows.
    Rect ToBitmap(std::int64_t left, std::int64_t top, std::int64_t right,
                  std::int64_t bottom) const {
        auto cx = [&](std::int64_t v) {
            return int(std::clamp<std::int64_t>(DeviceCoordinate(v + origin_.X, scale_), 0,
                                                bitmap_.Width()));
        };
        auto cy = [&](std::int64_t v) {
            return int(std::clamp<std::int64_t>(DeviceCoordinate(v + origin_.Y, scale_), 0,
                                                bitmap_.Height()));
        };
        return Rect{cx(left), cy(top), cx(right), cy(bottom)};
    }
    Rect ToBitmap(const Rect& r) const { return ToBitmap(r.Left, r.Top, r.Right, r.Bottom); }

    // The clip bounds in logical coordinates (every logical pixel that has a pixel in the
    // clip), kept a little away from the int limits so that callers may inflate it.
    Rect VisibleLogical() const {
        Rect b = ToLogicalCovering(clip_.Bounds(), scale_);
        if (b.IsEmpty()) return Rect{};
        auto lx = [&](int v) { return ClampToHalfInt(std::int64_t(v) - origin_.X); };
        auto ly = [&](int v) { return ClampToHalfInt(std::int64_t(v) - origin_.Y); };
        return Rect{lx(b.Left), ly(b.Top), lx(b.Right), ly(b.Bottom)};
    }

    // Calls fn(part) for each piece of a bitmap rectangle that lies in the clip.
    template <typename Fn>
    void ForEachPart(const Rect& bitmapRect, Fn&& fn) const {
        if (bitmapRect.IsEmpty()) return;
        for (const Rect& c : clip_.Rects()) {
            Rect part = c.Intersect(bitmapRect);
            if (!part.IsEmpty()) fn(part);
        }
    }

    // Applies op(Pixel&) to every visible pixel of a logical rectangle.
    template <typename Op>
    void Transform(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                   Op&& op) {
        ForEachPart(ToBitmap(left, top, right, bottom), [&](const Rect& part) {
            for (int y = part.Top; y < part.Bottom; ++y) {
                Pixel* row = bitmap_.ScanLine(y);
                for (int x = part.Left; x < part.Right; ++x) op(row[x]);
            }
        });
    }

    void Fill(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
              Pixel value) {
        ForEachPart(ToBitmap(left, top, right, bottom), [&](const Rect& part) {
            for (int y = part.Top; y < part.Bottom; ++y) {
                Pixel* row = bitmap_.ScanLine(y);
                std::fill(row + part.Left, row + part.Right, value);
            }
        });
    }
    void Fill(const Rect& r, Pixel value) { Fill(r.Left, r.Top, r.Right, r.Bottom, value); }

    void Plot(std::int64_t x, std::int64_t y, Pixel value) {
        if (scale_ != 1.0) {
            Fill(x, y, x + 1, y + 1, value);
            return;
        }
        std::int64_t bx = x + origin_.X;
        std::int64_t by = y + origin_.Y;
        if (bx < 0 || by < 0 || bx >= bitmap_.Width() || by >= bitmap_.Height()) return;
        if (!clip_.Contains(Point{int(bx), int(by)})) return;
        bitmap_.ScanLine(int(by))[bx] = value;
    }

    // Bresenham from (x1,y1) towards (x2,y2), the last point left out. Only the steps that can
    // reach the clip are walked, so a long line costs what it shows.
    void Line(int x1, int y1, int x2, int y2, Pixel value, int width) {
        std::int64_t dx = std::int64_t(x2) - x1;
        std::int64_t dy = std::int64_t(y2) - y1;
        bool xMajor = std::llabs(dx) >= std::llabs(dy);
        std::int64_t steps = xMajor ? std::llabs(dx) : std::llabs(dy);
        std::int64_t minorRun = xMajor ? std::llabs(dy) : std::llabs(dx);
        if (steps == 0) return;
        Rect visible = VisibleLogical();
        if (visible.IsEmpty()) return;
        int majorDir = (xMajor ? dx : dy) < 0 ? -1 : 1;
        int minorDir = (xMajor ? dy : dx) < 0 ? -1 : 1;
        std::int64_t majorStart = xMajor ? x1 : y1;
        std::int64_t minorStart = xMajor ? y1 : x1;
        std::int64_t lo = std::int64_t(xMajor ? visible.Left : visible.Top) - width;
        std::int64_t hi = std::int64_t(xMajor ? visible.Right : visible.Bottom) + width;
        std::int64_t first = majorDir > 0 ? lo - majorStart : majorStart - hi + 1;
        std::int64_t last = majorDir > 0 ? hi - majorStart : majorStart - lo + 1;
        first = std::max<std::int64_t>(first, 0);
        last = std::min(last, steps);
        std::int64_t penBack = (width - 1) / 2;
        for (std::int64_t i = first; i < last; ++i) {
            // Round half towards the start, as the classic error-term loop does.
            std::int64_t minor = (2 * i * minorRun + steps - 1) / (2 * steps);
            std::int64_t major = majorStart + majorDir * i;
            std::int64_t other = minorStart + minorDir * minor;
            std::int64_t x = xMajor ? major : other;
            std::int64_t y = xMajor ? other : major;
            if (width <= 1)
                Plot(x, y, value);
            else
                Fill(x - penBack, y - penBack, x - penBack + width, y - penBack + width, value);
        }
    }

private:
    Surface(Bitmap32& bitmap, const Region& clip, Point origin, double scale)
        : bitmap_(bitmap), clip_(clip), origin_(origin), scale_(scale) {}

    int PixelX(int v) const {
        return ClampToHalfInt(DeviceCoordinate(std::int64_t(v) + origin_.X, scale_));
    }
    int PixelY(int v) const {
        return ClampToHalfInt(DeviceCoordinate(std::int64_t(v) + origin_.Y, scale_));
    }

    Bitmap32& bitmap_;
    const Region& clip_;
    Point origin_;
    double scale_;
};

// A shape rasterised over the part of its bounds that can reach the clip (plus one pixel, so
// that the outline test sees the true neighbours of every visible pixel).
class ShapeMask {
public:
    ShapeMask(const Rect& shapeBounds, const Rect& visible, int penWidth = 1)
        : area_(shapeBounds.Intersect(visible.Inflate(penWidth, penWidth))),
          bits_(std::size_t(std::max(area_.Width(), 0)) * std::size_t(std::max(area_.Height(), 0)),
                0) {}

    const Rect& Area() const { return area_; }
    bool At(int x, int y) const {
        if (!area_.Contains(Point{x, y})) return false;
        return bits_[Index(x, y)] != 0;
    }
    void Set(int x, int y) { bits_[Index(x, y)] = 1; }

    template <typename Inside>
    void FillFrom(Inside&& inside) {
        for (int y = area_.Top; y < area_.Bottom; ++y)
            for (int x = area_.Left; x < area_.Right; ++x)
                if (inside(x, y)) Set(x, y);
    }

    // Within `penWidth` pixels of the outside, straight across or down.
    bool OnOutline(int x, int y, int penWidth) const {
        for (int d = 1; d <= penWidth; ++d)
            if (!At(x - d, y) || !At(x + d, y) || !At(x, y - d) || !At(x, y + d)) return true;
        return false;
    }

    // Outline pixels (those within the pen's width of the outside) in the pen, the rest in the
    // brush. Without a pen the brush covers the whole shape.
    void Paint(Surface& surface, std::optional<Pixel> pen, std::optional<Pixel> brush,
               int penWidth = 1) const {
        if (!pen && !brush) return;
        Point o = surface.Origin();
        surface.ForEachPart(surface.ToBitmap(area_), [&](const Rect& part) {
            for (int by = part.Top; by < part.Bottom; ++by) {
                Pixel* row = surface.Bitmap().ScanLine(by);
                int y = by - o.Y;
                for (int bx = part.Left; bx < part.Right; ++bx) {
                    int x = bx - o.X;
                    if (!At(x, y)) continue;
                    if (pen && OnOutline(x, y, penWidth))
                        row[bx] = *pen;
                    else if (brush)
                        row[bx] = *brush;
                }
            }
        });
    }

private:
    std::size_t Index(int x, int y) const {
        return std::size_t(y - area_.Top) * std::size_t(area_.Width()) +
               std::size_t(x - area_.Left);
    }
    Rect area_;
    std::vector<std::uint8_t> bits_;
};

std::optional<Pixel> PenOrBrush(ColorRef c) {
    if (c == ColorNone) return std::nullopt;
    return OpaquePixel(c);
}

// Normalises a rectangle given with its corners in any order (ellipses and pies accept that).
Rect Normalised(const Rect& r) {
    return Rect{std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
                std::max(r.Top, r.Bottom)};
}

// Is the centre of pixel (x, y) inside the ellipse bounded by r? Worked in doubled
// coordinates so that the centre of r and the pixel centres stay exact.
bool InEllipse(const Rect& r, int x, int y) {
    double w = double(r.Right) - r.Left;
    double h = double(r.Bottom) - r.Top;
    double dx = 2.0 * x + 1.0 - (double(r.Left) + r.Right);
    double dy = 2.0 * y + 1.0 - (double(r.Top) + r.Bottom);
    return dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
}

// The angular part of a pie: the sweep counter-clockwise (on screen, y down) from the radial
// through `start` to the radial through `end`. Vectors are doubled and y points up.
class PieSweep {
public:
    PieSweep(const Rect& r, Point start, Point end)
        : cx_(double(r.Left) + r.Right), cy_(double(r.Top) + r.Bottom) {
        sx_ = 2.0 * start.X - cx_;
        sy_ = cy_ - 2.0 * start.Y;
        ex_ = 2.0 * end.X - cx_;
        ey_ = cy_ - 2.0 * end.Y;
        double cross = sx_ * ey_ - sy_ * ex_;
        double dot = sx_ * ex_ + sy_ * ey_;
        full_ = cross == 0 && dot >= 0;  // the same radial twice: the whole ellipse
        narrow_ = cross > 0;
    }

    bool Contains(int x, int y) const {
        if (full_) return true;
        double vx = 2.0 * x + 1.0 - cx_;
        double vy = cy_ - (2.0 * y + 1.0);
        double startToV = sx_ * vy - sy_ * vx;
        double vToEnd = vx * ey_ - vy * ex_;
        if (narrow_) return startToV >= 0 && vToEnd >= 0;
        // A sweep of half a turn or more: outside only strictly within the rest of the turn.
        double endToV = ex_ * vy - ey_ * vx;
        double vToStart = vx * sy_ - vy * sx_;
        return !(endToV > 0 && vToStart > 0);
    }

private:
    double cx_, cy_;
    double sx_ = 0, sy_ = 0, ex_ = 0, ey_ = 0;
    bool full_ = false;
    bool narrow_ = false;
};

// Maps pixel i of a destination extent onto a source coordinate by sampling at the pixel
// centre (nearest neighbour). Negative extents mirror. Returns -1 outside [0, limit).
int MapNearest(std::int64_t i, std::int64_t destExtent, std::int64_t srcStart,
               std::int64_t srcExtent, int limit) {
    std::int64_t offset;
    std::int64_t num = 2 * i + 1;
    if (std::llabs(num) <= (std::int64_t(1) << 31) && std::llabs(srcExtent) <= INT_MAX) {
        std::int64_t n = num * srcExtent;
        std::int64_t d = 2 * destExtent;
        if (d < 0) {
            n = -n;
            d = -d;
        }
        offset = FloorDiv(n, d);
    } else {
        double t = std::floor(double(num) * double(srcExtent) / (2.0 * double(destExtent)));
        if (!(t > -4e18 && t < 4e18)) return -1;
        offset = std::int64_t(t);
    }
    std::int64_t s = srcStart + offset;
    if (s < 0 || s >= limit) return -1;
    return int(s);
}

// Source index for every destination column (or row) of a bitmap range [from, to).
std::vector<int> NearestMap(int from, int to, int origin, std::int64_t destStart,
                            std::int64_t destExtent, std::int64_t srcStart, std::int64_t srcExtent,
                            int limit) {
    std::vector<int> map(std::size_t(std::max(to - from, 0)));
    for (int b = from; b < to; ++b) {
        std::int64_t i = std::int64_t(b) - origin - destStart;
        map[std::size_t(b - from)] = MapNearest(i, destExtent, srcStart, srcExtent, limit);
    }
    return map;
}

// Combines source pixels one to one: dest pixel (bx, by) of the bitmap takes
// combine(dest, source pixel (bx + offX, by + offY)). Only pixels with a source inside the source
// bitmap change. `dest` is in the surface's coordinates.
template <typename Combine>
void Transfer(Surface& surface, const Rect& dest, const Bitmap32& source, Point sourcePoint,
              Combine&& combine) {
    if (dest.IsEmpty()) return;
    Point o = surface.Origin();
    std::int64_t offX = std::int64_t(sourcePoint.X) - dest.Left - o.X;
    std::int64_t offY = std::int64_t(sourcePoint.Y) - dest.Top - o.Y;
    Rect d = surface.ToBitmap(dest);
    Rect sourceInDest = surface.ToBitmap(-offX - o.X, -offY - o.Y, source.Width() - offX - o.X,
                                         source.Height() - offY - o.Y);
    d = d.Intersect(sourceInDest);
    surface.ForEachPart(d, [&](const Rect& part) {
        for (int y = part.Top; y < part.Bottom; ++y) {
            Pixel* dst = surface.Bitmap().ScanLine(y);
            const Pixel* src = source.ScanLine(int(y + offY));
            for (int x = part.Left; x < part.Right; ++x) dst[x] = combine(dst[x], src[x + offX]);
        }
    });
}

// Nearest-neighbour resampling of the source pixels `from` onto the surface pixels `to` (both
// in pixels; negative sizes mirror), through the clip. At a whole ratio every source pixel
// becomes the same block of pixels, so 1-pixel lines and colour keys stay exact.
template <typename Combine>
void Resample(Surface& surface, const Rect& to, const Bitmap32& source, const Rect& from,
              Combine&& combine) {
    std::int64_t dw = std::int64_t(to.Right) - to.Left;
    std::int64_t dh = std::int64_t(to.Bottom) - to.Top;
    std::int64_t sw = std::int64_t(from.Right) - from.Left;
    std::int64_t sh = std::int64_t(from.Bottom) - from.Top;
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;
    Rect d = surface.ToBitmap(Normalised(to));
    std::vector<int> cols =
        NearestMap(d.Left, d.Right, 0, to.Left, dw, from.Left, sw, source.Width());
    std::vector<int> rows =
        NearestMap(d.Top, d.Bottom, 0, to.Top, dh, from.Top, sh, source.Height());
    surface.ForEachPart(d, [&](const Rect& part) {
        for (int by = part.Top; by < part.Bottom; ++by) {
            int sy = rows[std::size_t(by - d.Top)];
            if (sy < 0) continue;
            Pixel* row = surface.Bitmap().ScanLine(by);
            const Pixel* srow = source.ScanLine(sy);
            for (int bx = part.Left; bx < part.Right; ++bx) {
                int sx = cols[std::size_t(bx - d.Left)];
                if (sx >= 0) row[bx] = combine(row[bx], srow[sx]);
            }
        }
    });
}

// A picture resampled at a ratio that is no whole number (a 1x picture on a 1.5x screen):
// bilinear, in premultiplied alpha, each sample kept inside `from` so that a piece never takes
// colour from its neighbours in the picture. Positive sizes only.
template <typename Combine>
void SmoothResample(Surface& surface, const Rect& to, const Bitmap32& source, const Rect& from,
                    Combine&& combine) {
    const Rect inside = from.Intersect(source.Bounds());
    if (to.IsEmpty() || inside.IsEmpty()) return;
    const double sx = double(from.Width()) / to.Width();
    const double sy = double(from.Height()) / to.Height();
    auto axis = [](double at, int lo, int hi, int& a, int& b, double& t) {
        at = std::clamp(at, double(lo), double(hi - 1));
        a = int(std::floor(at));
        b = std::min(a + 1, hi - 1);
        t = at - a;
    };
    surface.ForEachPart(surface.ToBitmap(to), [&](const Rect& part) {
        for (int by = part.Top; by < part.Bottom; ++by) {
            int y0 = 0, y1 = 0;
            double ty = 0;
            axis(from.Top + (by - to.Top + 0.5) * sy - 0.5, inside.Top, inside.Bottom, y0, y1, ty);
            const Pixel* r0 = source.ScanLine(y0);
            const Pixel* r1 = source.ScanLine(y1);
            Pixel* row = surface.Bitmap().ScanLine(by);
            for (int bx = part.Left; bx < part.Right; ++bx) {
                int x0 = 0, x1 = 0;
                double tx = 0;
                axis(from.Left + (bx - to.Left + 0.5) * sx - 0.5, inside.Left, inside.Right, x0, x1,
                     tx);
                const double w[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
                const Pixel p[4] = {r0[x0], r0[x1], r1[x0], r1[x1]};
                double a = 0, c[3] = {0, 0, 0};
                for (int k = 0; k < 4; ++k) {
                    const double alpha = double(p[k] >> 24) * w[k];
                    a += alpha;
                    for (int ch = 0; ch < 3; ++ch)
                        c[ch] += alpha * double((p[k] >> (16 - 8 * ch)) & 0xFF);
                }
                Pixel out = Pixel(std::lround(a)) << 24;
                if (a > 0)
                    for (int ch = 0; ch < 3; ++ch)
                        out |= Pixel(std::clamp(std::lround(c[ch] / a), 0L, 255L)) << (16 - 8 * ch);
                row[bx] = combine(row[bx], out);
            }
        }
    });
}

// Whether a picture drawn from `from` onto `to` is taken to a ratio that is no whole number.
bool FractionalRatio(const Rect& to, const Rect& from) {
    if (to.Width() <= 0 || to.Height() <= 0 || from.Width() <= 0 || from.Height() <= 0)
        return false;
    auto whole = [](int a, int b) { return a % b == 0 || b % a == 0; };
    return !whole(to.Width(), from.Width()) || !whole(to.Height(), from.Height());
}

// A logical rectangle of a source bitmap in its pixels.
Rect SourcePixels(const Rect& r, double scale) {
    auto px = [&](int v) { return ClampToHalfInt(DeviceCoordinate(v, scale)); };
    return Rect{px(r.Left), px(r.Top), px(r.Right), px(r.Bottom)};
}

std::uint8_t Channel(Pixel p, int shift) { return std::uint8_t((p >> shift) & 0xFF); }

// Straight-alpha "over" with rounding: a = source alpha scaled by the constant alpha.
Pixel Blend(Pixel dst, Pixel src, unsigned constantAlpha) {
    unsigned a = (Channel(src, 24) * constantAlpha + 127) / 255;
    if (a == 0) return dst;
    if (a == 255) return src | 0xFF000000u;
    unsigned inv = 255 - a;
    Pixel out = (a + (Channel(dst, 24) * inv + 127) / 255) << 24;
    for (int shift : {16, 8, 0}) {
        unsigned c = (Channel(src, shift) * a + Channel(dst, shift) * inv + 127) / 255;
        out |= Pixel(c) << shift;
    }
    return out;
}

// The bounds of a polygon's corners.
Rect BoundsOf(const std::vector<Point>& points) {
    Rect bounds{points[0].X, points[0].Y, points[0].X, points[0].Y};
    for (const Point& p : points)
        bounds = Rect{std::min(bounds.Left, p.X), std::min(bounds.Top, p.Y),
                      std::max(bounds.Right, p.X), std::max(bounds.Bottom, p.Y)};
    return bounds;
}

// Where the polygon's edges cross the doubled row yc, in doubled x, from left to right.
void EdgeCrossings(const std::vector<Point>& points, std::int64_t yc,
                   std::vector<double>& crossings) {
    crossings.clear();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % points.size()];
        std::int64_t ay = 2 * std::int64_t(a.Y);
        std::int64_t by = 2 * std::int64_t(b.Y);
        if ((yc > ay) == (yc > by)) continue;
        double t = double(yc - ay) / double(by - ay);
        crossings.push_back(2.0 * a.X + t * (2.0 * b.X - 2.0 * a.X));
    }
    std::sort(crossings.begin(), crossings.end());
}

// Even-odd over pixel centres; vertices sit on even doubled rows, centres on odd ones, so no
// crossing ever lands exactly on a vertex.
void FillEvenOdd(ShapeMask& mask, const std::vector<Point>& points) {
    const Rect& area = mask.Area();
    std::vector<double> crossings;
    for (int y = area.Top; y < area.Bottom; ++y) {
        EdgeCrossings(points, 2 * std::int64_t(y) + 1, crossings);
        std::size_t k = 0;
        for (int x = area.Left; x < area.Right; ++x) {
            double xc = 2.0 * x + 1.0;
            while (k < crossings.size() && crossings[k] <= xc) ++k;
            if (k % 2 == 1) mask.Set(x, y);
        }
    }
}

void CheckTriangles(const std::vector<GradientVertex>& vertices,
                    const std::vector<std::array<int, 3>>& triangles) {
    for (const auto& t : triangles)
        for (int index : t) {
            if (index < 0 || std::size_t(index) >= vertices.size())
                throw std::out_of_range("gradient triangle vertex index " + std::to_string(index) +
                                        " out of range (" + std::to_string(vertices.size()) +
                                        " vertices)");
            CheckShapeCoordinate(vertices[std::size_t(index)].X);
            CheckShapeCoordinate(vertices[std::size_t(index)].Y);
        }
}

// One triangle of a gradient fill, in doubled coordinates, turned clockwise.
class GradientTriangle {
public:
    // Nothing for a triangle without area.
    static std::optional<GradientTriangle> Make(const std::vector<GradientVertex>& vertices,
                                                const std::array<int, 3>& corners) {
        GradientTriangle t;
        for (std::size_t k = 0; k < 3; ++k) {
            const GradientVertex& g = vertices[std::size_t(corners[k])];
            t.v_[k] = V{2 * std::int64_t(g.X), 2 * std::int64_t(g.Y), ResolveColor(g.Color)};
        }
        t.area_ = Edge(t.v_[0], t.v_[1], t.v_[2].X, t.v_[2].Y);
        if (t.area_ == 0) return std::nullopt;
        if (t.area_ < 0) {
            std::swap(t.v_[1], t.v_[2]);
            t.area_ = -t.area_;
        }
        t.owns_ = {Owns(t.v_[1], t.v_[2]), Owns(t.v_[2], t.v_[0]), Owns(t.v_[0], t.v_[1])};
        return t;
    }

    // The pixels the triangle can touch, in logical coordinates.
    Rect PixelBounds() const {
        auto least = [&](std::int64_t V::*c) { return std::min({v_[0].*c, v_[1].*c, v_[2].*c}); };
        auto most = [&](std::int64_t V::*c) { return std::max({v_[0].*c, v_[1].*c, v_[2].*c}); };
        return Rect{int(least(&V::X) / 2), int(least(&V::Y) / 2), int(most(&V::X) / 2),
                    int(most(&V::Y) / 2)};
    }

    // The colour at the doubled pixel centre (px, py), or nothing when it lies outside.
    std::optional<Pixel> PixelAt(std::int64_t px, std::int64_t py) const {
        const std::int64_t w[3] = {Edge(v_[1], v_[2], px, py), Edge(v_[2], v_[0], px, py),
                                   Edge(v_[0], v_[1], px, py)};
        for (std::size_t k = 0; k < 3; ++k)
            if (w[k] < 0 || (w[k] == 0 && !owns_[k])) return std::nullopt;
        auto mix = [&](std::uint8_t (*get)(ColorRef)) {
            std::int64_t sum = w[0] * get(v_[0].C) + w[1] * get(v_[1].C) + w[2] * get(v_[2].C);
            return std::uint8_t((sum + area_ / 2) / area_);
        };
        return ColorToPixel(RGB(mix(GetRValue), mix(GetGValue), mix(GetBValue)));
    }

private:
    struct V {
        std::int64_t X, Y;
        ColorRef C;
    };
    // Positive on the inside of a clockwise triangle.
    static std::int64_t Edge(const V& a, const V& b, std::int64_t px, std::int64_t py) {
        return (b.X - a.X) * (py - a.Y) - (b.Y - a.Y) * (px - a.X);
    }
    // A pixel centre exactly on an edge belongs to the triangle only for top and left edges,
    // so triangles that share an edge never both paint a pixel.
    static bool Owns(const V& a, const V& b) {
        std::int64_t dy = b.Y - a.Y;
        return dy < 0 || (dy == 0 && b.X > a.X);
    }

    V v_[3] = {};
    std::int64_t area_ = 0;
    std::array<bool, 3> owns_ = {};
};

}  // namespace

// --- state ----------------------------------------------------------------------------------

Canvas::Canvas(Bitmap32& target) : target_(&target) { state_.Clip = Region(target.Bounds()); }

Canvas::Canvas(Bitmap32& target, Point origin, const Region& clip) : target_(&target) {
    state_.Origin = origin;
    state_.Clip = clip;
    state_.Clip.Intersect(target.Bounds());
}

void Canvas::OffsetOrigin(int dx, int dy) {
    state_.Origin.X = ClampToInt(std::int64_t(state_.Origin.X) + dx);
    state_.Origin.Y = ClampToInt(std::int64_t(state_.Origin.Y) + dy);
}

void Canvas::IntersectClip(const Rect& r) {
    Surface s(*target_, state_.Clip, state_.Origin);
    state_.Clip.Intersect(s.ToBitmap(r));
}

void Canvas::ExcludeClip(const Rect& r) {
    Surface s(*target_, state_.Clip, state_.Origin);
    state_.Clip.Subtract(s.ToBitmap(r));
}

Rect Canvas::ClipBox() const {
    Surface s(*target_, state_.Clip, state_.Origin);
    return s.VisibleLogical();
}

int Canvas::Save() {
    saved_.push_back(state_);
    return int(saved_.size());
}

void Canvas::Restore(int saved) {
    // Positive: the depth Save() returned; negative: counted back from the last save.
    std::int64_t depth = saved < 0 ? std::int64_t(saved_.size()) + saved + 1 : saved;
    if (depth < 1 || depth > std::int64_t(saved_.size()))
        throw std::out_of_range("Canvas::Restore: no saved state " + std::to_string(saved) +
                                " (depth " + std::to_string(saved_.size()) + ")");
    state_ = saved_[std::size_t(depth - 1)];
    saved_.resize(std::size_t(depth - 1));
}

// --- fills and lines --------------------------------------------------------------------------

void Canvas::FillRect(const Rect& r, ColorRef color) {
    if (color == ColorNone) return;
    Surface(*target_, state_.Clip, state_.Origin).Fill(r, OpaquePixel(color));
}

void Canvas::FillRectPixel(const Rect& r, Pixel value) {
    Surface(*target_, state_.Clip, state_.Origin).Fill(r, value);
}

void Canvas::FrameRect(const Rect& r, ColorRef color) {
    if (r.IsEmpty() || color == ColorNone) return;
    Surface s(*target_, state_.Clip, state_.Origin);
    Pixel p = OpaquePixel(color);
    s.Fill(r.Left, r.Top, r.Right, r.Top + 1, p);
    s.Fill(r.Left, r.Bottom - 1, r.Right, r.Bottom, p);
    s.Fill(r.Left, r.Top, r.Left + 1, r.Bottom, p);
    s.Fill(r.Right - 1, r.Top, r.Right, r.Bottom, p);
}

void Canvas::DrawFocusRect(const Rect& r) {
    if (r.IsEmpty()) return;
    Surface s(*target_, state_.Clip, state_.Origin);
    // Every border pixel exactly once, or a corner would flip back; the dots follow a
    // checkerboard anchored at the top-left corner so a second call restores the picture.
    auto dots = [&](std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
        for (std::int64_t y = top; y < bottom; ++y)
            for (std::int64_t x = left; x < right; ++x)
                if (((x - r.Left) + (y - r.Top)) % 2 == 0)
                    s.Transform(x, y, x + 1, y + 1, [](Pixel& p) { p ^= kRgbMask; });
    };
    Rect v = s.VisibleLogical().Intersect(r);
    if (v.IsEmpty()) return;
    dots(v.Left, r.Top, v.Right, std::min(r.Top + 1, r.Bottom));
    if (r.Height() > 1) dots(v.Left, r.Bottom - 1, v.Right, r.Bottom);
    std::int64_t innerTop = std::max(r.Top + 1, v.Top);
    std::int64_t innerBottom = std::min(r.Bottom - 1, v.Bottom);
    dots(r.Left, innerTop, r.Left + 1, innerBottom);
    if (r.Width() > 1) dots(r.Right - 1, innerTop, r.Right, innerBottom);
}

void Canvas::InvertRect(const Rect& r) {
    Surface(*target_, state_.Clip, state_.Origin)
        .Transform(r.Left, r.Top, r.Right, r.Bottom, [](Pixel& p) { p ^= kRgbMask; });
}

void Canvas::Line(int x1, int y1, int x2, int y2, ColorRef color, int width) {
    if (color == ColorNone) return;
    for (int v : {x1, y1, x2, y2}) CheckShapeCoordinate(v);
    Surface s(*target_, state_.Clip, state_.Origin);
    // Walked in pixels, with the pen as wide as the logical pen is there: a slanted line stays
    // a line, not a staircase of logical pixels.
    const Point a = s.PixelPoint(Point{x1, y1});
    const Point b = s.PixelPoint(Point{x2, y2});
    s.InPixels().Line(a.X, a.Y, b.X, b.Y, OpaquePixel(color), PenInPixels(std::max(width, 1)));
}

int Canvas::PenInPixels(int logicalWidth) const {
    return std::max(1, ToDevice(logicalWidth, target_->Scale()));
}

void Canvas::Draw3DFrame(const Rect& r, ColorRef topLeft, ColorRef bottomRight) {
    if (r.IsEmpty()) return;
    Surface s(*target_, state_.Clip, state_.Origin);
    // The light edges stop one short; the dark edges own the top-right and bottom-left corners.
    if (topLeft != ColorNone) {
        Pixel p = OpaquePixel(topLeft);
        s.Fill(r.Left, r.Top, std::int64_t(r.Right) - 1, r.Top + 1, p);
        s.Fill(r.Left, r.Top, r.Left + 1, std::int64_t(r.Bottom) - 1, p);
    }
    if (bottomRight != ColorNone) {
        Pixel p = OpaquePixel(bottomRight);
        s.Fill(std::int64_t(r.Right) - 1, r.Top, r.Right, r.Bottom, p);
        s.Fill(r.Left, std::int64_t(r.Bottom) - 1, r.Right, r.Bottom, p);
    }
}

// Shapes are rasterised in the bitmap's pixels (their corners scaled), so their curves and
// edges are as fine as the bitmap, with the pen one logical pixel wide.
void Canvas::Ellipse(const Rect& r, ColorRef pen, ColorRef brush, bool fill) {
    if (Normalised(r).IsEmpty()) return;
    Surface logical(*target_, state_.Clip, state_.Origin);
    const Rect e = logical.PixelRect(Normalised(r));
    Surface s = logical.InPixels();
    const int penWidth = PenInPixels(1);
    ShapeMask mask(e, s.VisibleLogical(), penWidth);
    mask.FillFrom([&](int x, int y) { return InEllipse(e, x, y); });
    mask.Paint(s, PenOrBrush(pen), fill ? PenOrBrush(brush) : std::nullopt, penWidth);
}

void Canvas::Pie(const Rect& r, Point start, Point end, ColorRef pen, ColorRef brush) {
    if (Normalised(r).IsEmpty()) return;
    Surface logical(*target_, state_.Clip, state_.Origin);
    const Rect e = logical.PixelRect(Normalised(r));
    Surface s = logical.InPixels();
    PieSweep sweep(e, logical.PixelPoint(start), logical.PixelPoint(end));
    const int penWidth = PenInPixels(1);
    ShapeMask mask(e, s.VisibleLogical(), penWidth);
    mask.FillFrom([&](int x, int y) { return InEllipse(e, x, y) && sweep.Contains(x, y); });
    mask.Paint(s, PenOrBrush(pen), PenOrBrush(brush), penWidth);
}

void Canvas::Polygon(const std::vector<Point>& points, ColorRef pen, ColorRef brush) {
    if (points.size() < 2) return;
    for (const Point& p : points) {
        CheckShapeCoordinate(p.X);
        CheckShapeCoordinate(p.Y);
    }
    Surface logical(*target_, state_.Clip, state_.Origin);
    std::vector<Point> corners;
    corners.reserve(points.size());
    for (const Point& p : points) corners.push_back(logical.PixelPoint(p));
    Surface s = logical.InPixels();
    if (brush != ColorNone && corners.size() >= 3) {
        ShapeMask mask(BoundsOf(corners), s.VisibleLogical());
        FillEvenOdd(mask, corners);
        mask.Paint(s, std::nullopt, OpaquePixel(brush));
    }
    if (pen != ColorNone) {
        Pixel p = OpaquePixel(pen);
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const Point& a = corners[i];
            const Point& b = corners[(i + 1) % corners.size()];
            s.Line(a.X, a.Y, b.X, b.Y, p, PenInPixels(1));
        }
    }
}

void Canvas::GradientFillTriangles(const std::vector<GradientVertex>& vertices,
                                   const std::vector<std::array<int, 3>>& triangles) {
    // Check every triangle first so a bad call paints nothing at all.
    CheckTriangles(vertices, triangles);
    Surface logical(*target_, state_.Clip, state_.Origin);
    std::vector<GradientVertex> inPixels = vertices;
    for (GradientVertex& v : inPixels) {
        const Point p = logical.PixelPoint(Point{v.X, v.Y});
        v.X = p.X;
        v.Y = p.Y;
    }
    Surface s = logical.InPixels();
    const Point o{};
    for (const auto& t : triangles) {
        const std::optional<GradientTriangle> triangle = GradientTriangle::Make(inPixels, t);
        if (!triangle) continue;
        s.ForEachPart(s.ToBitmap(triangle->PixelBounds()), [&](const Rect& part) {
            for (int by = part.Top; by < part.Bottom; ++by) {
                Pixel* row = target_->ScanLine(by);
                const std::int64_t py = 2 * (std::int64_t(by) - o.Y) + 1;
                for (int bx = part.Left; bx < part.Right; ++bx) {
                    const std::int64_t px = 2 * (std::int64_t(bx) - o.X) + 1;
                    if (std::optional<Pixel> p = triangle->PixelAt(px, py)) row[bx] = *p;
                }
            }
        });
    }
}

void Canvas::GradientFillRect(const Rect& logicalRect, ColorRef from, ColorRef to, bool vertical) {
    if (logicalRect.IsEmpty()) return;
    Surface logical(*target_, state_.Clip, state_.Origin);
    const Rect r = logical.PixelRect(logicalRect);
    if (r.IsEmpty()) return;
    Surface s = logical.InPixels();
    ColorRef a = ResolveColor(from);
    ColorRef b = ResolveColor(to);
    std::int64_t n = vertical ? std::int64_t(r.Bottom) - r.Top : std::int64_t(r.Right) - r.Left;
    auto at = [&](std::int64_t i) {
        auto ch = [&](std::uint8_t (*get)(ColorRef)) {
            std::int64_t c0 = get(a);
            return std::uint8_t(c0 + (std::int64_t(get(b)) - c0) * i / n);
        };
        return ColorToPixel(RGB(ch(GetRValue), ch(GetGValue), ch(GetBValue)));
    };
    const Point o{};
    s.ForEachPart(s.ToBitmap(r), [&](const Rect& part) {
        for (int by = part.Top; by < part.Bottom; ++by) {
            Pixel* row = target_->ScanLine(by);
            if (vertical) {
                Pixel p = at(std::int64_t(by) - o.Y - r.Top);
                std::fill(row + part.Left, row + part.Right, p);
            } else {
                for (int bx = part.Left; bx < part.Right; ++bx)
                    row[bx] = at(std::int64_t(bx) - o.X - r.Left);
            }
        }
    });
}

// --- block transfers --------------------------------------------------------------------------

void Canvas::BitBlt(const Rect& dest, const Canvas& source, Point sourcePoint, RasterOp op) {
    Point p{ClampToInt(std::int64_t(sourcePoint.X) + source.Origin().X),
            ClampToInt(std::int64_t(sourcePoint.Y) + source.Origin().Y)};
    BitBlt(dest, source.Target(), p, op);
}

// The source-less operations ignore the source and cover the whole destination: DstInvert
// flips the RGB of the destination (alpha kept), PatCopy fills with the text colour (we keep no
// brush). The others combine whole 32-bit pixel values, alpha included.
void Canvas::BitBlt(const Rect& dest, const Bitmap32& source, Point sourcePoint, RasterOp op) {
    if (op == RasterOp::DstInvert) {
        InvertRect(dest);
        return;
    }
    if (op == RasterOp::PatCopy) {
        Surface(*target_, state_.Clip, state_.Origin).Fill(dest, OpaquePixel(state_.TextColor));
        return;
    }
    if (dest.IsEmpty()) return;
    const Rect from{sourcePoint.X, sourcePoint.Y,
                    ClampToInt(std::int64_t(sourcePoint.X) + dest.Width()),
                    ClampToInt(std::int64_t(sourcePoint.Y) + dest.Height())};
    switch (op) {
        case RasterOp::SrcCopy:
            Blit(
                dest, source, from, [](Pixel, Pixel v) { return v; }, Filter::SmoothAcrossScales);
            break;
        case RasterOp::SrcAnd:
            Blit(dest, source, from, [](Pixel d, Pixel v) { return d & v; });
            break;
        case RasterOp::SrcPaint:
            Blit(dest, source, from, [](Pixel d, Pixel v) { return d | v; });
            break;
        case RasterOp::SrcInvert:
            Blit(dest, source, from, [](Pixel d, Pixel v) { return d ^ v; });
            break;
        default: break;
    }
}

// Every transfer from a bitmap comes here: `sourceRect` (the source's logical coordinates) onto
// `dest` (this canvas' logical coordinates), each taken to its own bitmap's pixels. Equal pixel
// sizes copy one to one; anything else (a stretch, a picture of another scale) resamples just
// this piece, so pieces of one picture drawn side by side never read each other's pixels.
template <typename Combine>
void Canvas::Blit(const Rect& dest, const Bitmap32& source, const Rect& sourceRect, Combine combine,
                  Filter filter) {
    // Copying within one bitmap (scrolling): take a snapshot so no part reads pixels that an
    // earlier part has already overwritten, whatever the order of the clip rectangles.
    Bitmap32 snapshot;
    const Bitmap32* src = &source;
    if (src == target_) {
        snapshot = source;
        src = &snapshot;
    }
    Surface logical(*target_, state_.Clip, state_.Origin);
    const Rect to = logical.PixelRect(dest);
    const Rect from = SourcePixels(sourceRect, src->Scale());
    Surface s = logical.InPixels();
    if (to.Width() > 0 && to.Height() > 0 && to.Width() == from.Width() &&
        to.Height() == from.Height())
        Transfer(s, to, *src, from.TopLeft(), combine);
    else if (filter == Filter::SmoothAcrossScales && src->Scale() != target_->Scale() &&
             FractionalRatio(to, from))
        SmoothResample(s, to, *src, from, combine);
    else
        Resample(s, to, *src, from, combine);
}

void Canvas::StretchBlt(const Rect& dest, const Bitmap32& source, const Rect& sourceRect) {
    Blit(
        dest, source, sourceRect, [](Pixel, Pixel from) { return from; },
        Filter::SmoothAcrossScales);
}

void Canvas::StretchBltExact(const Rect& dest, const Bitmap32& source, const Rect& sourceRect) {
    Blit(dest, source, sourceRect, [](Pixel, Pixel from) { return from; });
}

void Canvas::AlphaBlend(const Rect& dest, const Bitmap32& source, const Rect& sourceRect,
                        std::uint8_t constantAlpha) {
    if (constantAlpha == 0) return;
    Blit(
        dest, source, sourceRect,
        [constantAlpha](Pixel to, Pixel from) { return Blend(to, from, constantAlpha); },
        Filter::SmoothAcrossScales);
}

void Canvas::TransparentBlt(const Rect& dest, const Bitmap32& source, Point sourcePoint,
                            Pixel key) {
    if (dest.IsEmpty()) return;
    const Rect from{sourcePoint.X, sourcePoint.Y,
                    ClampToInt(std::int64_t(sourcePoint.X) + dest.Width()),
                    ClampToInt(std::int64_t(sourcePoint.Y) + dest.Height())};
    const Pixel keyRgb = key & kRgbMask;
    Blit(dest, source, from,
         [keyRgb](Pixel d, Pixel v) { return (v & kRgbMask) != keyRgb ? v : d; });
}

}  // namespace platform
