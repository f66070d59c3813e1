// Reading playlists: one #EXTINF line of some 400 KB of attributes in the shapes that stress its
// reading, and a list of 20 000 ordinary entries for comparison.
#include <benchmark/benchmark.h>

#include <string>

#include "app/stations/M3uPlaylist.h"

namespace {

constexpr std::size_t LongLine = 400 * 1024;

// One entry whose #EXTINF line repeats `attribute` up to about 400 KB, then its address.
std::string LongEntry(const std::string& attribute) {
    std::string text = "#EXTM3U\n#EXTINF:-1";
    while (text.size() < LongLine) text += attribute;
    return text + ",Long\nhttp://tv.example/long\n";
}

void ReadLongEntry(benchmark::State& state, const std::string& attribute) {
    const std::string text = LongEntry(attribute);
    for (auto _ : state) benchmark::DoNotOptimize(app::ReadM3uPlaylist(text, "/srv/lists"));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

// Attributes with a blank between each, as generators write them.
void BM_LongLineSpaced(benchmark::State& state) { ReadLongEntry(state, " tvg-x=\"value\""); }
BENCHMARK(BM_LongLineSpaced)->Unit(benchmark::kMillisecond);

// Attributes run together: every key must be found without a blank to stop at.
void BM_LongLineRunTogether(benchmark::State& state) { ReadLongEntry(state, "tvg-x=\"value\""); }
BENCHMARK(BM_LongLineRunTogether)->Unit(benchmark::kMillisecond);

// Pairs without keys, run together: the same search for a key at every pair.
void BM_LongLineKeyless(benchmark::State& state) { ReadLongEntry(state, "=\"\""); }
BENCHMARK(BM_LongLineKeyless)->Unit(benchmark::kMillisecond);

// A list as big as the largest real ones, for scale.
void BM_TwentyThousandEntries(benchmark::State& state) {
    std::string text = "#EXTM3U\n";
    for (int i = 0; i < 20000; ++i) {
        const std::string n = std::to_string(i);
        text += "#EXTINF:-1 tvg-id=\"s" + n + ".example\" tvg-name=\"Station " + n +
                "\" tvg-logo=\"http://logos.example/s" + n +
                ".png\" group-title=\"News, Sport\",Station " + n + "\nhttp://tv.example/s" + n +
                ".m3u8\n";
    }
    for (auto _ : state) benchmark::DoNotOptimize(app::ReadM3uPlaylist(text, "/srv/lists"));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_TwentyThousandEntries)->Unit(benchmark::kMillisecond);

}  // namespace
