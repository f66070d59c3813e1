#include <benchmark/benchmark.h>

#include <vector>

#include "skin/PaintPixels.h"
#include "skin/PaintSection.h"
#include "skin/PaintText.h"

namespace {

using platform::Bitmap32;
using platform::Pixel;
using platform::Rect;

// A section as the skins use it most: a tiled texture mixed with a vertical gradient, and a
// masked nine-slice border with its centre left alone.
skin::SkinTables BenchSkin() {
    skin::SkinTables t;
    t.MasterBitmap = Bitmap32(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            t.MasterBitmap.SetPixel(x, y, 0xFF000000u | Pixel(x * 4) << 16 | Pixel(y * 4));
    skin::TsGeneralData s;
    s.Name = "PANEL";
    s.Props[0].Color = 0x404040;
    s.Props[0].ImagePercent = 40;
    s.Props[0].GradientPercent = 60;
    s.Props[0].GradientArray = {{0x102030, 0x608090, 50, 0, 0}, {0x608090, 0x203040, 50, 0, 0}};
    skin::TsMaskData texture;
    texture.ClassName = "PANEL";
    texture.PropertyName = "PATTERN";
    texture.R = Rect{0, 0, 16, 16};
    texture.ImgType = 1;
    texture.DrawMode = 0;
    t.Masks.push_back(texture);
    skin::TsMaskData border;
    border.ClassName = "PANEL";
    border.PropertyName = "BORDERSMASK";
    border.R = Rect{16, 0, 64, 32};  // three states of 16 × 16 over their mask half
    border.ImageCount = 3;
    border.MaskType = 1;
    border.DrawMode = 0;
    border.WL = border.WT = border.WR = border.WB = 5;
    border.CornerType = 1;
    t.Masks.push_back(border);
    s.Texture = 0;
    s.BorderMasks[0] = 1;
    t.Sections.push_back(s);
    return t;
}

// The normal state, whose values are the texture + gradient + border path (the hot state of
// this section has none and would time a plain fill).
void BM_PaintSection461x93(benchmark::State& state) {
    skin::SkinTables t = BenchSkin();
    Bitmap32 parent(500, 120, 0xFF336699);
    Bitmap32 target(461, 93);
    skin::BackgroundInfo back{&parent, 10, 10, skin::KeyColor, true};
    for (auto _ : state) {
        skin::PaintSection(t, 0, back, -1, 0, target, platform::Point{}, target.Bounds(), 0);
        benchmark::DoNotOptimize(target.Data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * target.Width() * target.Height() *
                            4);
}
BENCHMARK(BM_PaintSection461x93)->Repetitions(9)->ReportAggregatesOnly(true);

// What the painting is measured against: copying the same number of bytes from a source
// that is not in any cache (sources that together are larger than the last-level cache,
// taken in turn).
void BM_CopyCacheMissed461x93(benchmark::State& state) {
    constexpr int W = 461, H = 93;
    constexpr std::size_t Sources = 1024;  // 1024 x 171 KB = 171 MB
    std::vector<Bitmap32> sources;
    sources.reserve(Sources);
    for (std::size_t i = 0; i < Sources; ++i) sources.emplace_back(W, H, 0xFF000000u | Pixel(i));
    Bitmap32 target(W, H);
    std::size_t next = 0;
    for (auto _ : state) {
        skin::CopyPixels(target, 0, 0, sources[next], sources[next].Bounds());
        next = (next + 1) % Sources;
        benchmark::DoNotOptimize(target.Data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * W * H * 4);
}
BENCHMARK(BM_CopyCacheMissed461x93)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_TextGlow(benchmark::State& state) {
    skin::SkinTables t;
    skin::TsGeneralData s;
    s.Name = "LABEL";
    s.Props[0].GlowSize = std::uint8_t(state.range(0));
    s.Props[0].GlowColor = 0x00FFFF;
    t.Sections.push_back(s);
    Bitmap32 cache(200, 40, 0xFF202020);
    skin::TextSkin skin{&t, 0, false, 0, 0, &cache};
    for (auto _ : state) {
        platform::Canvas canvas(cache);
        skin::DrawSkinText(canvas, "Telvaro 2.0 FREE", true, false, skin,
                           platform::DT_SINGLELINE | platform::DT_VCENTER, Rect{10, 5, 190, 35});
        benchmark::DoNotOptimize(cache.Data());
    }
}
BENCHMARK(BM_TextGlow)->Arg(3)->Arg(8)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
