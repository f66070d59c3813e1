// The control panel of the main window with the shipped skin: the skinned panel and its 25
// skinned buttons (20 presets, mute, previous, play, next, full screen, the ratio button), in
// a 461 × 389 form. Measured: a full repaint of the whole form while the faces are cached (what
// every expose costs), and one with every face composed again from the skin (what a skin
// change or a refresh costs). The form wears the skinned frame, as the main window does. The
// window benchmarks run at the device scales 1, 1.5 and 2 (the argument, in per cent).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "framework/Forms.h"
#include "platform/ScaledBackend.h"
#include "platform/WindowSystem.h"
#include "platform/headless/HeadlessBackend.h"
#include "skin/SkinGlobals.h"
#include "skin/SkinManager.h"
#include "skinctl/FormSkinning.h"
#include "skinctl/TsBitBtn.h"
#include "skinctl/TsGauge.h"
#include "skinctl/TsPanel.h"
#include "skinctl/TsSkinProvider.h"

namespace {

struct SkinnedStack {
    std::unique_ptr<platform::WindowSystem> ws;
    std::unique_ptr<framework::TApplication> app;
    std::unique_ptr<skin::TsSkinManager> manager;
    framework::TForm* form = nullptr;
    skinctl::TsPanel* panel = nullptr;
    int buttons = 0;

    explicit SkinnedStack(double scale = 1.0) {
        std::unique_ptr<platform::Backend> display = std::make_unique<platform::HeadlessBackend>();
        if (scale != 1.0)
            display = std::make_unique<platform::ScaledBackend>(std::move(display), scale);
        ws = std::make_unique<platform::WindowSystem>(std::move(display),
                                                      std::make_unique<platform::ManualClock>());
        app = std::make_unique<framework::TApplication>();
        skinctl::InstallFormSkinning();
        manager = std::make_unique<skin::TsSkinManager>(nullptr);
        manager->MessageBox = [](const std::string& text, framework::TMsgDlgType) {
            throw std::runtime_error(text);
        };
        manager->SetActive(false);
        manager->SetSkinDirectory(TELVARO_SOURCE_DIR "/data/Skins/");
        manager->SetSkinName("BlackBox");
        manager->SetActive(true);
        form = new framework::TForm(app.get());
        form->SetBorderStyle(framework::TFormBorderStyle::bsSingle);
        form->SetClientWidth(461);
        form->SetClientHeight(389);
        panel = new skinctl::TsPanel(form);
        panel->SetParent(form);
        panel->SetBounds(0, 296, 461, 93);
        panel->SetBevelOuter(framework::TBevelCut::bvNone);
        for (int k = 1; k <= 20; ++k)
            Add(180 + 28 * ((k - 1) % 10), k <= 10 ? 8 : 36, 25, 25, std::to_string(k));
        Add(180, 64, 53, 25, "");
        Add(236, 64, 53, 25, "<<");
        Add(288, 64, 61, 25, ">");
        Add(348, 64, 53, 25, ">>");
        Add(404, 64, 53, 25, "");
        Add(4, 4, 21, 21, "");
        form->Show();
        ws->SetActiveWindow(form->Handle());
        ws->PaintAll();
        if (!skinctl::TsSkinProvider::Of(*form))
            throw std::runtime_error("the form has no skinned frame");
    }
    ~SkinnedStack() {
        app.reset();
        manager.reset();
        skin::ResetSkinGlobals();
    }

    void Add(int left, int top, int width, int height, const std::string& caption) {
        auto* b = new skinctl::TsBitBtn(form);
        b->SetParent(panel);
        b->SetBounds(left, top, width, height);
        b->SetCaption(caption);
        ++buttons;
    }
};

void Scales(benchmark::internal::Benchmark* b) {
    b->ArgName("scale%")->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMicrosecond);
}

void BM_RepaintSkinnedWindowCached(benchmark::State& state) {
    SkinnedStack stack(double(state.range(0)) / 100.0);
    for (auto _ : state) {
        stack.ws->RedrawAll(stack.form->Handle());
        stack.ws->PaintAll();
    }
    state.counters["buttons"] = stack.buttons;
}
BENCHMARK(BM_RepaintSkinnedWindowCached)->Apply(Scales);

void BM_RepaintSkinnedWindowComposed(benchmark::State& state) {
    SkinnedStack stack(double(state.range(0)) / 100.0);
    for (auto _ : state) {
        stack.manager->RefreshSkin(false);  // every face is stale now
        stack.ws->RedrawAll(stack.form->Handle());
        stack.ws->PaintAll();
    }
    state.counters["buttons"] = stack.buttons;
}
BENCHMARK(BM_RepaintSkinnedWindowComposed)->Apply(Scales);

// The frame alone composed again (border, caption strip, icon, caption text with its glow,
// buttons) and shown: what a caption change or an activation costs.
void BM_SkinnedFrameComposed(benchmark::State& state) {
    SkinnedStack stack(double(state.range(0)) / 100.0);
    skinctl::TsSkinProvider& provider = *skinctl::TsSkinProvider::Of(*stack.form);
    for (auto _ : state) {
        provider.RefreshFrame();
        stack.ws->PaintAll();
    }
}
BENCHMARK(BM_SkinnedFrameComposed)->Apply(Scales);

}  // namespace

namespace {

// One frame of the volume gauge's sweep light: the 9 × 85 gauge recomposed with the light and
// presented, nothing else of the window.
void BM_GaugeSweepFrame(benchmark::State& state) {
    SkinnedStack stack;
    auto* gauge = new skinctl::TsGauge(stack.form);
    gauge->SetParent(stack.panel);
    gauge->SetBounds(164, 4, 9, 85);
    gauge->SetKind(skinctl::TsGaugeKind::gkVerticalBar);
    gauge->SetShowText(false);
    gauge->SetProgress(100);
    // Twenty ticks in, the light lies across the bar.
    for (int tick = 0; tick < 20; ++tick) gauge->SweepTick();
    stack.ws->PaintAll();
    for (auto _ : state) {
        gauge->Invalidate();  // what a tick does while the light is on the bar
        stack.ws->PaintAll();
    }
    state.counters["light"] = gauge->Sweep().Position();
}
BENCHMARK(BM_GaugeSweepFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
