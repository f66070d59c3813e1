// What the guide costs where the window asks it: now and next of a station (each hint, the
// banner, the media keys' metadata), and reading the cache at start for 2 000 stations over
// 7 days.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "guide/GuideCache.h"
#include "guide/ProgrammeGuide.h"

namespace {

constexpr guide::UnixTime Start = 1797120000;  // 2026-12-13 00:00 UTC

std::vector<guide::GuideStation> Stations(int count) {
    std::vector<guide::GuideStation> stations;
    for (int s = 0; s < count; ++s)
        stations.push_back(
            {"ch" + std::to_string(s) + ".test", "", "Channel " + std::to_string(s), 0});
    return stations;
}

// 7 days of 30- to 60-minute programmes for each station, with titles and descriptions of the
// length real guides have.
guide::ProgrammeGuide WeekGuide(int stationCount) {
    guide::GuideBuilder builder{std::size_t(stationCount)};
    const std::string description(140, 'd');
    for (int s = 0; s < stationCount; ++s)
        for (guide::UnixTime t = Start, n = 0; t < Start + 7 * 86400; ++n) {
            const guide::UnixTime length = 1800 + (n * 7 + s) % 7 * 300;
            builder.Add(std::size_t(s), t, t + length, "Programme " + std::to_string(n),
                        description);
            t += length;
        }
    return builder.Finish();
}

void NowAndNextOfAStation(benchmark::State& state) {
    const guide::ProgrammeGuide guide = WeekGuide(2000);
    guide::UnixTime time = Start + 3 * 86400;
    std::size_t station = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(guide.At(station, time));
        station = (station + 7) % 2000;
        time += 37;
    }
}
BENCHMARK(NowAndNextOfAStation);

void CacheLoadFor2000StationsOver7Days(benchmark::State& state) {
    const std::vector<guide::GuideStation> stations = Stations(2000);
    const std::string path = "/tmp/telvaro-guide-bench-cache";
    guide::SaveGuideCache(path, WeekGuide(2000), stations, Start);
    for (auto _ : state) benchmark::DoNotOptimize(guide::LoadGuideCache(path, stations));
    std::remove(path.c_str());
}
BENCHMARK(CacheLoadFor2000StationsOver7Days)->Unit(benchmark::kMillisecond);

}  // namespace
