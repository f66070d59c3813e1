/*
 * Draws skinned text and the soft glow behind it. LayTextGlow renders the text black on a white
 * picture, thickened by four one-pixel shifts, and takes one channel as a grey image. It blurs
 * that image with BlurGrey using the GlowKernel weights and hands it to LayGlow, which mixes the
 * glow colour into the cache wherever the grey is darker than white. DrawSkinText picks the
 * section state and lays the glow first when the control has a cache. It then draws the outline
 * copies and the main text over it, all inside one canvas Save/Restore.
 */
#include "skin/PaintText.h"

#include <algorithm>
#include <cmath>

#include "skin/LogicalPixels.h"
#include "skin/PaintPixels.h"
#include "skin/Recolor.h"

namespace skin {

using platform::Bitmap32;
using platform::ColorRef;
using platform::Pixel;
using platform::Rect;

// Zero or negative sizes give the single weight 1, which leaves the image unchanged. Otherwise 201
// samples of a Gaussian with standard deviation glowSize are taken at offsets -100..100, centred
// on index 100.
std::vector<double> GlowKernel(int glowSize) {
    if (glowSize <= 0) return {1.0};
    std::vector<double> w(201);
    double sum = 0;
    for (std::size_t k = 0; k < w.size(); ++k) {
        double v = double(int(k) - 100) / glowSize;
        w[k] = std::exp(-v * v / 2);
        sum += w[k];
    }
    for (double& v : w) v /= sum;
    // The weights are symmetric, so only the right tail is summed, and outer weights are dropped
    // while the dropped total stays under 1/510. For glowSize 1 the weights beyond offset 3 add up
    // to about 0.00013, and adding offset 3 (about 0.0044) would pass the bound, so radius ends at
    // 3 and the kernel has 7 weights.
    int radius = 100;
    double tail = 0;
    while (radius > 0 && tail + w[100 + std::size_t(radius)] < 1.0 / 510) {
        tail += w[100 + std::size_t(radius)];
        --radius;
    }
    // The kept 2 * radius + 1 weights are normalised again so the blur keeps overall brightness.
    std::vector<double> cut(w.begin() + (100 - radius), w.begin() + (101 + radius));
    double cutSum = 0;
    for (double v : cut) cutSum += v;
    for (double& v : cut) v /= cutSum;
    return cut;
}

void BlurGrey(std::vector<std::uint8_t>& grey, int width, int height,
              const std::vector<double>& kernel) {
    int radius = int(kernel.size()) / 2;
    std::vector<std::uint8_t> line;
    // Each line is copied into line before being rewritten in place, so every output reads
    // unblurred values; reads past either end repeat the end value.
    auto pass = [&](int count, int length, auto at) {
        line.resize(std::size_t(length));
        for (int n = 0; n < count; ++n) {
            for (int i = 0; i < length; ++i) line[std::size_t(i)] = at(n, i);
            for (int i = 0; i < length; ++i) {
                double v = 0;
                for (std::size_t k = 0; k < kernel.size(); ++k)
                    v += kernel[k] *
                         line[std::size_t(std::clamp(i + int(k) - radius, 0, length - 1))];
                at(n, i) = std::uint8_t(std::clamp(std::lround(v), 0L, 255L));
            }
        }
    };
    pass(height, width, [&](int y, int x) -> std::uint8_t& {
        return grey[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    });
    pass(width, height, [&](int x, int y) -> std::uint8_t& {
        return grey[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    });
}

void LayGlow(Bitmap32& cache, const Rect& rect, int glowSize, const std::vector<std::uint8_t>& grey,
             ColorRef glowColour) {
    // The area the glow reaches is offered to PaintedInLogicalPixels first; when that helper
    // painted through the recursive call, this call is done.
    const int reach = glowSize + 4;
    if (PaintedInLogicalPixels(cache, rect.Inflate(reach, reach).Offset(1, 1),
                               [&](Bitmap32& c) { LayGlow(c, rect, glowSize, grey, glowColour); }))
        return;
    int grow = glowSize + 4;
    Rect area = rect.Inflate(grow, grow).Offset(1, 1);
    // A grey image of any size other than area's is ignored, so it must come from a rect of the
    // same size.
    if (area.IsEmpty() || grey.size() != std::size_t(area.Width()) * std::size_t(area.Height()))
        return;
    Pixel g = ColorAsPixel(platform::ResolveColor(glowColour));
    Rect clipped = area.Intersect(cache.Bounds());
    for (int y = clipped.Top; y < clipped.Bottom; ++y) {
        Pixel* row = cache.ScanLine(y);
        const std::uint8_t* v = grey.data() + std::size_t(y - area.Top) * std::size_t(area.Width());
        for (int x = clipped.Left; x < clipped.Right; ++x) {
            int value = v[x - area.Left];
            // Pure white means no text nearby, so those pixels keep both colour and alpha.
            if (value >= 255) continue;
            Pixel out = 0;
            // Each of the low three bytes moves from the glow colour at value 0 toward the cache
            // colour at 255: glow 0, cache 200 and value 128 give 200 * 128 / 255 = 100.
            for (int shift = 0; shift <= 16; shift += 8) {
                int gc = int((g >> shift) & 0xFF), c = int((row[x] >> shift) & 0xFF);
                out |= Pixel(gc + (c - gc) * value / 255) << shift;
            }
            // Alpha rises toward 255 with the darkness: value 0 makes the pixel opaque, while 255
            // would leave it as it was.
            int a = int(row[x] >> 24);
            out |= Pixel(a + (255 - value) * (255 - a) / 255) << 24;
            row[x] = out;
        }
    }
}

void LayTextGlow(Bitmap32& cache, const platform::Canvas& canvas, std::string_view text,
                 unsigned format, const Rect& rect, int glowSize, ColorRef glowColour) {
    const int grow = glowSize + 4;
    Rect area = rect.Inflate(grow, grow);
    Bitmap32 picture(area.Width(), area.Height(), 0xFFFFFFFF);
    platform::Canvas c(picture);
    c.SetFont(canvas.Font());
    c.SetBkMode(platform::BackgroundMode::Transparent);
    c.SetTextColor(0);
    // Places rect's top-left at (grow, grow) in the picture, leaving the margin the blur spreads
    // into.
    Rect local = rect.Offset(grow - rect.Left, grow - rect.Top);
    for (auto [dx, dy] : {std::pair{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {0, 0}}) {
        Rect at = local.Offset(dx, dy);
        c.DrawText(text, at, format);
    }
    std::vector<std::uint8_t> grey(std::size_t(area.Width()) * std::size_t(area.Height()));
    for (int y = 0; y < area.Height(); ++y)
        for (int x = 0; x < area.Width(); ++x)
            grey[std::size_t(y) * std::size_t(area.Width()) + std::size_t(x)] =
                std::uint8_t((picture.GetPixel(x, y) >> 8) & 0xFF);
    BlurGrey(grey, area.Width(), area.Height(), GlowKernel(glowSize));
    // rect is in canvas coordinates, and adding the canvas origin moves it into the cache's.
    platform::Point o = canvas.Origin();
    LayGlow(cache, rect.Offset(o.X, o.Y), glowSize, grey, glowColour);
}

namespace {

constexpr ColorRef NoOutline = 0xFFFFFFFF;

ColorRef Recoloured(ColorRef c, const TextSkin& skin) {
    return SaturateColor(HueShiftColor(c, skin.HueOffset), skin.Saturation);
}

void TextAt(platform::Canvas& canvas, std::string_view text, Rect rect, int dx, int dy,
            unsigned format) {
    Rect r = rect.Offset(dx, dy);
    canvas.DrawText(text, r, format);
}

// The glow of the text over the cache, in the state's glow colour and size.
void PaintGlow(const TextSkin& skin, const platform::Canvas& canvas, std::string_view text,
               unsigned format, const Rect& rect, const TsGenState& state) {
    LayTextGlow(*skin.Cache, canvas, text, format, rect, state.GlowSize,
                Recoloured(state.GlowColor, skin));
}

}  // namespace

void DrawSkinText(platform::Canvas& canvas, std::string_view text, bool enabled, bool hot,
                  const TextSkin& skin, unsigned format, const Rect& rect) {
    bool skinned = skin.Tables && skin.Tables->ValidSection(skin.SectionIndex);
    const TsGeneralData* section =
        skinned ? &skin.Tables->Sections[std::size_t(skin.SectionIndex)] : nullptr;
    canvas.Save();
    if (hot && section && skin.SectionIndex == skin.Tables->Indexes.WebButton) {
        platform::FontSpec f = canvas.Font();
        f.Underline = true;
        canvas.SetFont(f);
    }
    canvas.IntersectClip(rect);
    canvas.SetBkMode(platform::BackgroundMode::Transparent);
    // Unskinned text, or a control with its own font, ignores section colours. When disabled, a
    // copy in the highlight colour goes one pixel right and down, and the main text follows in the
    // shadow colour.
    if (!section || skin.CustomFont) {
        if (!enabled) {
            canvas.SetTextColor(platform::SystemColor(platform::COLOR_BTNHIGHLIGHT));
            TextAt(canvas, text, rect, 1, 1, format);
            canvas.SetTextColor(platform::SystemColor(platform::COLOR_BTNSHADOW));
        }
        TextAt(canvas, text, rect, 0, 0, format);
        canvas.Restore();
        return;
    }
    // The hot look is Props[1] only when the section has more than one state; otherwise Props[0]
    // serves both.
    const TsGenState& state = section->Props[hot && section->States > 1 ? 1 : 0];
    if (skin.Cache && state.GlowSize != 0) PaintGlow(skin, canvas, text, format, rect, state);
    if (!enabled) {
        // Disabled skinned text is one plain copy in the normal font colour mixed with the global
        // colour, with no outlines.
        canvas.SetTextColor(
            Recoloured(MixColors(state.FontColor[0], skin.Tables->GlobalColor(), 0.4), skin));
        TextAt(canvas, text, rect, 0, 0, format);
        canvas.Restore();
        return;
    }
    // FontColor[1..4] are outline colours drawn one pixel left, up, right and down; a NoOutline
    // entry skips that copy.
    const int offsets[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    for (std::size_t i = 0; i < 4; ++i) {
        ColorRef c = state.FontColor[i + 1];
        if (c == NoOutline) continue;
        canvas.SetTextColor(Recoloured(c, skin));
        TextAt(canvas, text, rect, offsets[i][0], offsets[i][1], format);
    }
    canvas.SetTextColor(Recoloured(state.FontColor[0], skin));
    TextAt(canvas, text, rect, 0, 0, format);
    canvas.Restore();
}

}  // namespace skin
