#include "skin/PaintGradient.h"

#include <algorithm>
#include <cstring>

#include "skin/PaintPixels.h"

namespace skin {

using platform::Bitmap32;
using platform::Pixel;
using platform::Rect;

namespace {

// Colour k of n steps from c1 to c2, both ends included, as an opaque pixel.
Pixel Interpolate(platform::ColorRef c1, platform::ColorRef c2, int k, int n) {
    Pixel a = ColorAsPixel(platform::ResolveColor(c1));
    Pixel b = ColorAsPixel(platform::ResolveColor(c2));
    if (a == b || n <= 1)
        return 0xFF000000u | (a & 0xFFFFFF);
    Pixel out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        int ca = int((a >> shift) & 0xFF);
        int cb = int((b >> shift) & 0xFF);
        out |= Pixel(ca + (cb - ca) * k / (n - 1)) << shift;
    }
    return out;
}

// Rows top..last of a vertical gradient starting at `start`; rows before `top` are computed
// but not returned.
std::vector<Pixel> VerticalRamp(const TsGradArray& gradient, int top, int start, int last,
                                int height, int offset) {
    std::vector<Pixel> rows;
    int y = start;
    for (std::size_t i = 0; i < gradient.size() && y <= last; ++i) {
        const TsGradPie& seg = gradient[i];
        int end = i + 1 == gradient.size()
                      ? last
                      : std::min(y + (height + offset) * seg.Percent / 100 - 1, last);
        if (end < y)
            break;  // a segment without rows ends the gradient
        int n = end - y + 1;
        for (int k = 0; k < n; ++k)
            if (y + k >= top)
                rows.push_back(Interpolate(seg.Color1, seg.Color2, k, n));
        y = end + 1;
    }
    return rows;
}

std::vector<Pixel> HorizontalRamp(const TsGradArray& gradient, int left, int last, int width) {
    std::vector<Pixel> columns;
    int x = left;
    for (std::size_t i = 0; i < gradient.size() && x <= last; ++i) {
        const TsGradPie& seg = gradient[i];
        int share = int((seg.Percent * width + 50) / 100);
        int end = i + 1 == gradient.size() ? last : std::min(x + share - 1, last);
        if (end < x)
            break;  // as for vertical bands, a segment without columns ends it
        int n = end - x + 1;
        for (int k = 0; k < n; ++k)
            columns.push_back(Interpolate(seg.Color1, seg.Color2, k, n));
        x = end + 1;
    }
    return columns;
}

void PaintTriangles(Bitmap32& bitmap, const Rect& r, const TsGradArray& gradient,
                    const TriangleFill& fill) {
    if (!fill)
        return;
    std::array<platform::ColorRef, 5> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = i < gradient.size() ? gradient[i].Color1 : colours[i == 0 ? 0 : i - 1];
    int cx = (r.Left + r.Right) / 2;
    int cy = (r.Top + r.Bottom) / 2;
    std::vector<platform::GradientVertex> v{
        {r.Left, r.Top, colours[0]},  {cx, cy, colours[1]},          {r.Right, r.Top, colours[2]},
        {r.Right, r.Bottom, colours[3]}, {r.Left, r.Bottom, colours[4]}};
    // Top-left, centre, top-right, bottom-right, bottom-left.
    std::vector<std::array<int, 3>> triangles{{0, 1, 2}, {1, 2, 3}, {0, 1, 4}, {4, 1, 3}};
    fill(bitmap, v, triangles);
}

}  // namespace

TriangleFill PlatformTriangleFill() {
    return [](Bitmap32& bitmap, const std::vector<platform::GradientVertex>& vertices,
              const std::vector<std::array<int, 3>>& triangles) {
        platform::Canvas canvas(bitmap);
        canvas.GradientFillTriangles(vertices, triangles);
    };
}

std::vector<Pixel> GradientRamp(const Bitmap32& bitmap, const Rect& rect,
                                const TsGradArray& gradient, int offset) {
    Rect r = rect.Intersect(bitmap.Bounds());
    if (r.IsEmpty() || gradient.empty())
        return {};
    if (gradient.front().Mode == 1)
        return HorizontalRamp(gradient, r.Left, r.Right - 1, r.Width());
    return VerticalRamp(gradient, r.Top, r.Top + offset, r.Bottom - 1, r.Height(), offset);
}

void PaintGradient(Bitmap32& bitmap, const Rect& rect, const TsGradArray& gradient, int offset,
                   const TriangleFill& triangleFill) {
    Rect r = rect.Intersect(bitmap.Bounds());
    if (r.IsEmpty() || gradient.empty())
        return;
    int mode = gradient.front().Mode;
    if (mode == 2) {
        PaintTriangles(bitmap, r, gradient, triangleFill);
        return;
    }
    std::vector<Pixel> ramp = GradientRamp(bitmap, r, gradient, offset);
    if (mode == 1) {
        // One row is computed and copied to the others.
        Pixel* first = bitmap.ScanLine(r.Top) + r.Left;
        std::copy(ramp.begin(), ramp.end(), first);
        for (int y = r.Top + 1; y < r.Bottom; ++y)
            std::memcpy(bitmap.ScanLine(y) + r.Left, first, ramp.size() * 4);
        return;
    }
    for (std::size_t k = 0; k < ramp.size(); ++k)
        std::fill_n(bitmap.ScanLine(r.Top + int(k)) + r.Left, r.Width(), ramp[k]);
}

void PaintGradientTexture(Bitmap32& bitmap, const Rect& rect, const TsGradArray& gradient,
                          int textureWeight, const Rect& textureRect,
                          const Bitmap32& textureImage) {
    Rect r = rect.Intersect(bitmap.Bounds());
    Rect tex = textureRect.Intersect(textureImage.Bounds());
    if (r.IsEmpty() || gradient.empty() || tex.IsEmpty() || gradient.front().Mode > 1)
        return;
    bool horizontal = gradient.front().Mode == 1;
    std::vector<Pixel> ramp = GradientRamp(bitmap, r, gradient, 0);
    int w = textureWeight;
    for (int y = r.Top; y < r.Bottom; ++y) {
        std::size_t row = std::size_t(y - r.Top);
        if (!horizontal && row >= ramp.size())
            break;
        const Pixel* t = textureImage.ScanLine(tex.Top + (y - rect.Top) % tex.Height());
        Pixel* out = bitmap.ScanLine(y);
        for (int x = r.Left; x < r.Right; ++x) {
            std::size_t column = std::size_t(x - r.Left);
            if (horizontal && column >= ramp.size())
                break;
            Pixel g = horizontal ? ramp[column] : ramp[row];
            Pixel s = t[tex.Left + (x - rect.Left) % tex.Width()];
            Pixel p = 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                int gc = int((g >> shift) & 0xFF);
                int sc = int((s >> shift) & 0xFF);
                p |= Pixel((w * (sc - gc) + gc * 256) >> 8) << shift;
            }
            out[x] = p;
        }
    }
}

}  // namespace skin
