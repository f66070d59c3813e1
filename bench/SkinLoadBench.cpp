// Loading our skin BlackBox, from its folder and from the packed file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

}  // namespace
