#include "app/stations/LogoScaler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace app {

namespace {

using platform::Bitmap32;
using platform::Pixel;

// One source pixel's share in a target pixel along an axis.
struct Tap {
    int Source = 0;
    float Weight = 0;
};

// For each of `to` target pixels, the source pixels of the `from` it covers and how much of
// each: the covered span is from/to source pixels long, and the weights add up to one.
std::vector<std::vector<Tap>> CoverageTaps(int from, int to) {
    std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(to));
    const double step = double(from) / double(to);
    for (int t = 0; t < to; ++t) {
        const double begin = t * step;
        const double end = std::min(double(from), (t + 1) * step);
        const int first = int(std::floor(begin));
        const int last = std::min(from - 1, int(std::ceil(end)) - 1);
        for (int s = first; s <= last; ++s) {
            const double covered = std::min(end, s + 1.0) - std::max(begin, double(s));
            if (covered > 0) taps[std::size_t(t)].push_back({s, float(covered / step)});
        }
    }
    return taps;
}

// A pixel with its colour multiplied by its alpha, channels 0..255 as floats.
struct Premultiplied {
    float A = 0, R = 0, G = 0, B = 0;
    void Add(const Premultiplied& p, float weight) {
        A += p.A * weight;
        R += p.R * weight;
        G += p.G * weight;
        B += p.B * weight;
    }
};

Premultiplied Premultiply(Pixel p) {
    const float a = float(p >> 24);
    const float scale = a / 255.0f;
    return {a, float((p >> 16) & 0xFF) * scale, float((p >> 8) & 0xFF) * scale,
            float(p & 0xFF) * scale};
}

Pixel Straight(const Premultiplied& p) {
    const int alpha = std::clamp(int(std::lround(p.A)), 0, 255);
    if (alpha == 0) return 0;
    const float unscale = 255.0f / p.A;
    auto channel = [unscale](float v) {
        return Pixel(std::clamp(int(std::lround(v * unscale)), 0, 255));
    };
    return Pixel(alpha) << 24 | channel(p.R) << 16 | channel(p.G) << 8 | channel(p.B);
}

}  // namespace

Bitmap32 FitLogo(const Bitmap32& picture, int side) {
    if (picture.Empty() || side <= 0) return {};
    // The longer edge fills the square; the shorter one keeps the proportion, at least a pixel.
    const double scale = std::min(double(side) / picture.Width(), double(side) / picture.Height());
    const int width = std::clamp(int(std::lround(picture.Width() * scale)), 1, side);
    const int height = std::clamp(int(std::lround(picture.Height() * scale)), 1, side);
    const auto across = CoverageTaps(picture.Width(), width);
    const auto down = CoverageTaps(picture.Height(), height);

    // Across first, every source row to the new width, then down each new column.
    std::vector<Premultiplied> rows(std::size_t(width) * std::size_t(picture.Height()));
    for (int y = 0; y < picture.Height(); ++y) {
        const Pixel* line = picture.ScanLine(y);
        Premultiplied* out = rows.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x)
            for (const Tap& tap : across[std::size_t(x)])
                out[x].Add(Premultiply(line[tap.Source]), tap.Weight);
    }
    Bitmap32 fitted(side, side, 0);
    const int left = (side - width) / 2;
    const int top = (side - height) / 2;
    for (int y = 0; y < height; ++y) {
        Pixel* line = fitted.ScanLine(top + y);
        for (int x = 0; x < width; ++x) {
            Premultiplied sum;
            for (const Tap& tap : down[std::size_t(y)])
                sum.Add(rows[std::size_t(tap.Source) * std::size_t(width) + std::size_t(x)],
                        tap.Weight);
            line[left + x] = Straight(sum);
        }
    }
    return fitted;
}

Bitmap32 KeyedToAlpha(const Bitmap32& picture) {
    if (picture.Empty()) return {};
    const Pixel key = picture.GetPixel(0, picture.Height() - 1) & 0xFFFFFFu;
    Bitmap32 out(picture.Width(), picture.Height(), 0);
    for (int y = 0; y < picture.Height(); ++y) {
        const Pixel* in = picture.ScanLine(y);
        Pixel* line = out.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x) {
            const Pixel rgb = in[x] & 0xFFFFFFu;
            line[x] = rgb == key ? 0 : 0xFF000000u | rgb;
        }
    }
    return out;
}

}  // namespace app
