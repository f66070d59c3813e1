// The station browser over the real main window with 20 000 stations (and 3 000 for scale), as
// the user feels it: one keystroke of a typed word (the filter and the repaint it causes), a page
// of scrolling (Page Down and its repaint), and opening the browser (made on first use, then
// filled and painted at each opening). Each is measured from the key's arrival to the end of its
// painting on the headless display; targets: a keystroke and a page ≤ 16 ms, opening ≤ 30 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "LargeListWindow.h"
#include "app/form/StationBrowser.h"

namespace {

using benchsupport::LargeListWindow;

// The window of the list size asked for, kept while the size stays the same (making it imports
// the playlist); only one window system runs at a time.
LargeListWindow& WindowOf(int count) {
    static std::unique_ptr<LargeListWindow> window;
    static int made = -1;
    if (made != count) {
        window.reset();
        window = std::make_unique<LargeListWindow>(count);
        made = count;
    }
    return *window;
}

app::TStationBrowserView& OpenBrowser(LargeListWindow& window) {
    window.Press('F', {}, platform::ModControl);
    return app::OpenStationBrowser(*window.form).View();
}

void BM_OpenBrowser(benchmark::State& state) {
    LargeListWindow& window = WindowOf(int(state.range(0)));
    for (auto _ : state) {
        app::TStationBrowserView& view = OpenBrowser(window);
        benchmark::DoNotOptimize(view.Shown().size());
        state.PauseTiming();
        window.Press(platform::VK_ESCAPE);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenBrowser)->Arg(20000)->Arg(3000)->Unit(benchmark::kMillisecond);

// A word typed one letter an iteration, from its first letter on; the field is cleared (not
// timed) after the whole word.
void BM_Keystroke(benchmark::State& state) {
    LargeListWindow& window = WindowOf(int(state.range(0)));
    app::TStationBrowserView& view = OpenBrowser(window);
    const std::string word = "ceska nova 1";
    std::size_t typed = 0;
    for (auto _ : state) {
        window.Press(0, word.substr(typed, 1));
        benchmark::DoNotOptimize(view.Shown().size());
        if (++typed == word.size()) {
            state.PauseTiming();
            view.SetTyped({});
            window.ws->ProcessPending();
            typed = 0;
            state.ResumeTiming();
        }
    }
    window.Press(platform::VK_ESCAPE);
}
BENCHMARK(BM_Keystroke)->Arg(3000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Page Down through the whole list, back to the top (not timed) at its end.
void BM_PageDown(benchmark::State& state) {
    LargeListWindow& window = WindowOf(int(state.range(0)));
    app::TStationBrowserView& view = OpenBrowser(window);
    for (auto _ : state) {
        window.Press(platform::VK_NEXT);
        if (view.Selected() + 1 >= int(view.Shown().size())) {
            state.PauseTiming();
            window.Press(platform::VK_HOME);
            state.ResumeTiming();
        }
    }
    window.Press(platform::VK_ESCAPE);
}
BENCHMARK(BM_PageDown)->Arg(3000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
