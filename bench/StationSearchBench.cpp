// Filtering the station list as the user types, over lists of 3 000 and 30 000 stations: the
// cost of one keystroke against the 16 ms of a frame at 60 Hz, and of preparing the list when
// the browser opens. Each run types a word one letter at a time, from the first letter on.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/stations/StationSearch.h"

namespace {

constexpr double FrameBudgetSeconds = 0.016;

// Milliseconds per keystroke, and the share of a frame's budget it takes.
void CountPerKeystroke(benchmark::State& state) {
    const auto perIteration =
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
    state.counters["ms_per_key"] = benchmark::Counter(1e-3, perIteration);
    state.counters["frame_%"] = benchmark::Counter(FrameBudgetSeconds / 100, perIteration);
}

// Names and groups as large IPTV lists have them: twenty groups, some long and some Czech names.
void MakeList(int count, std::vector<std::string>& names, std::vector<std::string>& groups) {
    static const char* const words[] = {"Česká", "Sport",    "Nova",  "Kino",  "Zprávy",
                                        "Hudba", "Dokument", "Relax", "Déčko", "Regionální"};
    names.clear();
    groups.clear();
    for (int i = 0; i < count; ++i) {
        std::string name =
            std::string(words[i % 10]) + " " + words[(i / 10) % 10] + " " + std::to_string(i + 1);
        if (i % 4 == 0) name += " HD — with a long subtitle that no list shows whole";
        names.push_back(std::move(name));
        groups.push_back("Skupina " + std::to_string(i * 20 / count + 1));
    }
}

// One keystroke: the filter for a typed prefix of "ceska sport" (the word typed so far).
void BM_FilterTypedPrefix(benchmark::State& state) {
    std::vector<std::string> names;
    std::vector<std::string> groups;
    MakeList(int(state.range(0)), names, groups);
    const app::StationSearch search(names, groups);
    const std::string word = "ceska sport";
    std::size_t typed = 1;
    std::size_t found = 0;
    for (auto _ : state) {
        const auto shown = search.Filter(std::string_view(word).substr(0, typed), -1);
        found += shown.size();
        benchmark::DoNotOptimize(shown.data());
        typed = typed % word.size() + 1;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * state.range(0));
    CountPerKeystroke(state);
}
BENCHMARK(BM_FilterTypedPrefix)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

// The same within one group, as after Left or Right.
void BM_FilterWithinGroup(benchmark::State& state) {
    std::vector<std::string> names;
    std::vector<std::string> groups;
    MakeList(int(state.range(0)), names, groups);
    const app::StationSearch search(names, groups);
    for (auto _ : state) benchmark::DoNotOptimize(search.Filter("kino", 7));
    CountPerKeystroke(state);
}
BENCHMARK(BM_FilterWithinGroup)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

// Opening the browser: every name folded once.
void BM_PrepareList(benchmark::State& state) {
    std::vector<std::string> names;
    std::vector<std::string> groups;
    MakeList(int(state.range(0)), names, groups);
    for (auto _ : state) benchmark::DoNotOptimize(app::StationSearch(names, groups).Size());
}
BENCHMARK(BM_PrepareList)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace
