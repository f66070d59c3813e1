// Loading our skin BlackBox, from its folder and from the packed file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "skin/SkinLoader.h"

namespace {

const std::filesystem::path Root = std::filesystem::path(__FILE__).parent_path().parent_path();

void BM_LoadBlackBoxFolder(benchmark::State& state) {
    const std::string folder = (Root / "data/Skins/BlackBox").string() + "/";
    for (auto _ : state) benchmark::DoNotOptimize(skin::LoadFolderSkin(folder, {}));
}
BENCHMARK(BM_LoadBlackBoxFolder)->Unit(benchmark::kMillisecond);

void BM_LoadBlackBoxPacked(benchmark::State& state) {
    for (auto _ : state) {
        // The file is read each time, as the manager does.
        std::ifstream in(Root / "tests/data/skin/BlackBox.tsr", std::ios::binary);
        std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        benchmark::DoNotOptimize(skin::LoadPackedSkin(bytes, "", {}));
    }
}
BENCHMARK(BM_LoadBlackBoxPacked)->Unit(benchmark::kMillisecond);

// A description of n sections with four keys each, every section inheriting from the one
// before it: the longest PARENTCLASS chains a description of this size can have.
std::string BigDescription(int sections) {
    std::string text = "[GLOBALINFO]\nVERSION=7.5\n";
    for (int i = 0; i < sections; ++i) {
        text += "[S" + std::to_string(i) + "]\n";
        text += "PARENTCLASS=S" + std::to_string(i == 0 ? 0 : i - 1) + "\n";
        text += "COLOR=" + std::to_string(i * 97 % 0xFFFFFF) + "\n";
        text += i % 2 == 0 ? "BORDERSMASK=^0000,0000,0030,0020,0005,0005,0005,0005,1,0,1,0\n"
                           : "TRANSPARENCY=" + std::to_string(i % 100) + "\n";
        text += "FONTCOLOR=" + std::to_string(i) + "\n";
    }
    return text;
}

void BM_LoadBigDescription(benchmark::State& state) {
    const std::string text = BigDescription(int(state.range(0)));
    const skin::TvlImageItems none;
    for (auto _ : state) {
        skin::SkinTables t = skin::LoadSkinTables(skin::SkinDescription::Parse(text),
                                                  skin::SkinImageSource::Packed(&none), {});
        benchmark::DoNotOptimize(t.Sections.data());
    }
    state.counters["bytes"] = double(text.size());
}
// 10 000 sections and 40 000 keys must load in well under a second; the smaller sizes show
// how the time grows.
BENCHMARK(BM_LoadBigDescription)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace
