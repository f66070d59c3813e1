// The main window on the headless display at the device scales 1, 1.5 and 2 (the argument, in
// per cent), so one run shows them side by side. Targets: a full repaint at 2 within 4 times the
// time at 1 (four times the pixels), a skin load at 2 within twice the time at 1.
//   - full repaint: the whole window, frame included, painted again from the cached faces (what
//     an expose of the whole window costs);
//   - recomposed: every face composed again from the skin first (what a refresh costs);
//   - skin load: the skin read from its folder again and applied to the window's controls (the
//     window's painting is left for later), and the same with the window painted with it (what
//     choosing a skin costs the user).
#include <benchmark/benchmark.h>

#include <memory>

#include "LargeListWindow.h"
#include "skin/SkinManager.h"

namespace {

using benchsupport::LargeListWindow;

// The window at the scale asked for, kept while the scale stays the same; only one window
// system runs at a time.
LargeListWindow& WindowAt(std::int64_t percent) {
    static std::unique_ptr<LargeListWindow> window;
    static std::int64_t made = -1;
    if (made != percent) {
        window.reset();
        window = std::make_unique<LargeListWindow>(0, std::string(), double(percent) / 100.0);
        made = percent;
    }
    return *window;
}

void Scales(benchmark::internal::Benchmark* b) {
    b->ArgName("scale%")->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMicrosecond);
}

void Pixels(benchmark::State& state, LargeListWindow& window) {
    const platform::Bitmap32* pixels = window.ws->SurfacePixels(window.form->Handle());
    state.counters["device_px"] = pixels ? double(pixels->Width() * pixels->Height()) : 0;
}

void BM_MainWindowFullRepaint(benchmark::State& state) {
    LargeListWindow& window = WindowAt(state.range(0));
    for (auto _ : state) {
        window.ws->RedrawAll(window.form->Handle());
        window.ws->PaintAll();
    }
    Pixels(state, window);
}
BENCHMARK(BM_MainWindowFullRepaint)->Apply(Scales);

void BM_MainWindowRecomposed(benchmark::State& state) {
    LargeListWindow& window = WindowAt(state.range(0));
    for (auto _ : state) {
        window.form->sSkinManager1->RefreshSkin(false);
        window.ws->RedrawAll(window.form->Handle());
        window.ws->PaintAll();
    }
    Pixels(state, window);
}
BENCHMARK(BM_MainWindowRecomposed)->Apply(Scales);

// paint: whether the window is painted with the skin too.
void SkinLoad(benchmark::State& state, bool paint) {
    LargeListWindow& window = WindowAt(state.range(0));
    skin::TsSkinManager& manager = *window.form->sSkinManager1;
    const std::string name = manager.SkinName();
    const int loadsBefore = manager.LoadCount();
    for (auto _ : state) {
        manager.SetSkinName(name);  // the same skin chosen again: read and applied
        if (paint) window.ws->PaintAll();
    }
    if (manager.LoadCount() - loadsBefore != int(state.iterations()))
        state.SkipWithError("the skin was not loaded at every iteration");
    Pixels(state, window);
}

void BM_MainWindowSkinLoad(benchmark::State& state) { SkinLoad(state, false); }
BENCHMARK(BM_MainWindowSkinLoad)->Apply(Scales)->Unit(benchmark::kMillisecond);

void BM_MainWindowSkinLoadPainted(benchmark::State& state) { SkinLoad(state, true); }
BENCHMARK(BM_MainWindowSkinLoadPainted)->Apply(Scales)->Unit(benchmark::kMillisecond);

}  // namespace
