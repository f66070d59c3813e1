#include "skin/PaintGradient.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "skin/LogicalPixels.h"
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
    if (a == b || n <= 1) return 0xFF000000u | (a & 0xFFFFFF);
    Pixel out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        int ca = int((a >> shift) & 0xFF);
        int cb = int((b >> shift) & 0xFF);
        out |= Pixel(ca + (cb - ca) * k / (n - 1)) << shift;
    }
    return out;
}

// The rows of a vertical gradient from `start` (rect's top plus the offset) down to `last`.
// Segment i covers the rows up to y + (height + offset) x percent / 100; the last one runs
// to `last`. A segment without rows ends the gradient, so the ramp may stop early.
std::vector<Pixel> VerticalRamp(const TsGradArray& gradient, int start, int last, int height,
                                int offset) {
    std::vector<Pixel> rows;
    int y = start;
    for (std::size_t i = 0; i < gradient.size() && y <= last; ++i) {
        const TsGradPie& seg = gradient[i];
        int end = i + 1 == gradient.size()
                      ? last
                      : int(std::min<std::int64_t>(
                            y + std::int64_t(height + offset) * seg.Percent / 100, last));
        if (end < y) break;
        int n = end - y + 1;
        for (int k = 0; k < n; ++k) rows.push_back(Interpolate(seg.Color1, seg.Color2, k, n));
        y = end + 1;
    }
    return rows;
}

std::vector<Pixel> HorizontalRamp(const TsGradArray& gradient, int left, int last, int width) {
    std::vector<Pixel> columns;
    int x = left;
    for (std::size_t i = 0; i < gradient.size() && x <= last; ++i) {
        const TsGradPie& seg = gradient[i];
        int share = int(RoundedQuotient(std::int64_t(seg.Percent) * width, 100));
        int end = i + 1 == gradient.size() ? last : std::min(x + share - 1, last);
        if (end < x) break;  // as for vertical bands, a segment without columns ends it
        int n = end - x + 1;
        for (int k = 0; k < n; ++k) columns.push_back(Interpolate(seg.Color1, seg.Color2, k, n));
        x = end + 1;
    }
    return columns;
}

void PaintTriangles(Bitmap32& bitmap, const Rect& r, const TsGradArray& gradient,
                    const TriangleFill& fill) {
    if (!fill) return;
    std::array<platform::ColorRef, 5> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = i < gradient.size() ? gradient[i].Color1 : colours[i == 0 ? 0 : i - 1];
    int cx = (r.Left + r.Right) / 2;
    int cy = (r.Top + r.Bottom) / 2;
    std::vector<platform::GradientVertex> v{{r.Left, r.Top, colours[0]},
                                            {cx, cy, colours[1]},
                                            {r.Right, r.Top, colours[2]},
                                            {r.Right, r.Bottom, colours[3]},
                                            {r.Left, r.Bottom, colours[4]}};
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

GradientRamp GradientRampOf(const Bitmap32& bitmap, const Rect& rect, const TsGradArray& gradient,
                            int offset) {
    Rect r = rect.Intersect(bitmap.Bounds());
    if (r.IsEmpty() || gradient.empty()) return {};
    if (gradient.front().Mode == 1)
        return {r.Left, HorizontalRamp(gradient, r.Left, r.Right - 1, r.Width())};
    return {r.Top + offset,
            VerticalRamp(gradient, r.Top + offset, r.Bottom - 1, r.Height(), offset)};
}

void PaintGradient(Bitmap32& bitmap, const Rect& rect, const TsGradArray& gradient, int offset,
                   const TriangleFill& triangleFill) {
    if (PaintedInLogicalPixels(bitmap, rect, [&](Bitmap32& b) {
            PaintGradient(b, rect, gradient, offset, triangleFill);
        }))
        return;
    Rect r = rect.Intersect(bitmap.Bounds());
    if (r.IsEmpty() || gradient.empty()) return;
    int mode = gradient.front().Mode;
    if (mode == 2) {
        PaintTriangles(bitmap, r, gradient, triangleFill);
        return;
    }
    GradientRamp ramp = GradientRampOf(bitmap, r, gradient, offset);
    if (mode == 1) {
        // One row is computed and copied to the others.
        Pixel* first = bitmap.ScanLine(r.Top) + r.Left;
        std::copy(ramp.Colors.begin(), ramp.Colors.end(), first);
        for (int y = r.Top + 1; y < r.Bottom; ++y)
            std::memcpy(bitmap.ScanLine(y) + r.Left, first, ramp.Colors.size() * 4);
        return;
    }
    // Each row where it belongs: with an offset the gradient starts lower (or, negative,
    // above rect, whose rows up there are not painted).
    for (std::size_t k = 0; k < ramp.Colors.size(); ++k) {
        int y = ramp.Start + int(k);
        if (y >= r.Top && y < r.Bottom)
            std::fill_n(bitmap.ScanLine(y) + r.Left, r.Width(), ramp.Colors[k]);
    }
}

namespace {

// A gradient colour premultiplied by its weight, red and blue in one word, green in another:
// the texture blend then costs two multiplications per pixel. Lanes hold at most
// 255 x 256, so they never carry into each other.
struct WeightedColour {
    std::uint32_t RedBlue = 0;
    std::uint32_t Green = 0;
};

WeightedColour Weighted(Pixel g, int weight) {
    return {(g & 0x00FF00FFu) * std::uint32_t(weight), (g & 0x0000FF00u) * std::uint32_t(weight)};
}

// (w x (texture - gradient) + gradient x 256) >> 8 is w x texture + (256 - w) x gradient,
// all shifted right by 8: the same value, computed for two channels at once.
Pixel BlendTexel(Pixel s, std::uint32_t w, const WeightedColour& g) {
    std::uint32_t rb = (((s & 0x00FF00FFu) * w + g.RedBlue) >> 8) & 0x00FF00FFu;
    std::uint32_t gr = (((s & 0x0000FF00u) * w + g.Green) >> 8) & 0x0000FF00u;
    return 0xFF000000u | rb | gr;
}

// One row of the texture, and the weight it is blended with.
struct TextureRow {
    const Pixel* Texels;
    const Rect& Texture;  // the part of the texture image that repeats
    int FirstColumn;      // the texture column under the row's first pixel
    std::uint32_t Weight;
};

// A row of one gradient colour over a texture narrower than the row: a run of whole periods
// is blended once and copied along.
void BlendRepeatedRow(Pixel* out, int columns, const TextureRow& texture, const WeightedColour& g,
                      std::vector<Pixel>& run) {
    const Rect& tex = texture.Texture;
    for (std::size_t k = 0; k < run.size(); ++k)
        run[k] = BlendTexel(texture.Texels[tex.Left + int(k % std::size_t(tex.Width()))],
                            texture.Weight, g);
    int x = 0, k = texture.FirstColumn - tex.Left;
    while (x < columns) {
        int n = std::min(int(run.size()) - k, columns - x);
        std::memcpy(out + x, run.data() + k, std::size_t(n) * sizeof(Pixel));
        x += n;
        k = 0;
    }
}

// A row blended texel by texel, in runs of the texture row between its wraps, so the inner loop
// has no branch. colourAt gives the gradient colour at a column of the row.
template <typename ColourAt>
void BlendRowByRuns(Pixel* out, int columns, const TextureRow& texture, ColourAt colourAt) {
    const Rect& tex = texture.Texture;
    int x = 0, tx = texture.FirstColumn;
    while (x < columns) {
        int n = std::min(tex.Right - tx, columns - x);
        for (int k = 0; k < n; ++k)
            out[x + k] = BlendTexel(texture.Texels[tx + k], texture.Weight, colourAt(x + k));
        x += n;
        tx = tex.Left;
    }
}

}  // namespace

void PaintGradientTexture(Bitmap32& bitmap, const Rect& rect, const TsGradArray& gradient,
                          int textureWeight, const Rect& textureRect,
                          const Bitmap32& textureImage) {
    if (PaintedInLogicalPixelsSmoothly(bitmap, rect, [&](Bitmap32& b) {
            PaintGradientTexture(b, rect, gradient, textureWeight, textureRect, textureImage);
        }))
        return;
    Rect r = rect.Intersect(bitmap.Bounds());
    Rect tex = textureRect.Intersect(textureImage.Bounds());
    if (r.IsEmpty() || gradient.empty() || tex.IsEmpty() || gradient.front().Mode > 1) return;
    bool horizontal = gradient.front().Mode == 1;
    GradientRamp ramp = GradientRampOf(bitmap, r, gradient, 0);
    const std::uint32_t w = std::uint32_t(std::clamp(textureWeight, 0, 256));
    std::vector<WeightedColour> weighted;
    weighted.reserve(ramp.Colors.size());
    for (Pixel g : ramp.Colors) weighted.push_back(Weighted(g, 256 - int(w)));
    // The texture repeats from rect's top-left corner; the column to start each row with is
    // found once, and then stepped and wrapped instead of divided for every pixel.
    const int firstColumn = tex.Left + (r.Left - rect.Left) % tex.Width();
    const int columns = horizontal ? std::min(r.Width(), int(ramp.Colors.size())) : r.Width();
    const int tw = tex.Width();
    // A vertical gradient has one colour per row, so a row is the blend of one run of the
    // texture row repeated: blend a run of whole periods (at least 64 pixels, so that the
    // copies are not tiny) once and copy it along. Textures as wide as the rect are blended
    // pixel by pixel.
    const bool repeat = !horizontal && tw < columns;
    std::vector<Pixel> run(repeat ? std::size_t((63 / tw + 1) * tw) : 0);
    for (int y = r.Top; y < r.Bottom; ++y) {
        std::size_t row = std::size_t(y - r.Top);
        if (!horizontal && row >= weighted.size()) break;
        const TextureRow texels{textureImage.ScanLine(tex.Top + (y - rect.Top) % tex.Height()), tex,
                                firstColumn, w};
        Pixel* out = bitmap.ScanLine(y) + r.Left;
        if (repeat)
            BlendRepeatedRow(out, columns, texels, weighted[row], run);
        else if (horizontal)
            BlendRowByRuns(out, columns, texels, [&](int x) { return weighted[std::size_t(x)]; });
        else
            BlendRowByRuns(out, columns, texels, [&](int) { return weighted[row]; });
    }
}

}  // namespace skin
