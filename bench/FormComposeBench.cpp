// Composing and presenting a whole 461 × 389 form with 40 controls, as the main window has
// them: panels, twenty small buttons, labels, a combo box, a memo, pictures and a shape; at the
// device scales 1, 1.5 and 2 (the argument, in per cent).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "framework/Buttons.h"
#include "framework/ComboBox.h"
#include "framework/Forms.h"
#include "framework/Image.h"
#include "framework/Label.h"
#include "framework/Memo.h"
#include "framework/Panel.h"
#include "framework/Shape.h"
#include "platform/ScaledBackend.h"
#include "platform/WindowSystem.h"
#include "platform/headless/HeadlessBackend.h"

using namespace framework;

namespace {

struct Stack {
    // Owns everything one benchmark run draws on; ws is declared before app, so members being
    // destroyed in reverse order means app goes first and ws after it.
    std::unique_ptr<platform::WindowSystem> ws;
    std::unique_ptr<TApplication> app;
    TForm* form = nullptr;
    int controls = 0;

    explicit Stack(double scale) {
        std::unique_ptr<platform::Backend> display = std::make_unique<platform::HeadlessBackend>();
        // Only scales other than 1 wrap the headless backend, so the 100 % run measures it without
        // the scaling layer.
        if (scale != 1.0)
            display = std::make_unique<platform::ScaledBackend>(std::move(display), scale);
        ws = std::make_unique<platform::WindowSystem>(std::move(display),
                                                      std::make_unique<platform::ManualClock>());
        app = std::make_unique<TApplication>();
        form = new TForm(app.get());
        form->SetBorderStyle(TFormBorderStyle::bsSingle);
        form->SetCaption("Telvaro 2.0 FREE");
        form->SetClientWidth(461);
        form->SetClientHeight(389);
        // Controls are built before Show, and one PaintAll follows, so each benchmark's loop
        // starts from a form already painted once.
        Build();
        form->Show();
        ws->PaintAll();
    }

    template <typename T>
    T* Add(TWinControl* parent, int l, int t, int w, int h) {
        // Every control is constructed with the form, whatever its parent; nesting comes only from
        // SetParent.
        auto* c = new T(form);
        c->SetParent(parent);
        c->SetBounds(l, t, w, h);
        ++controls;
        return c;
    }

    void Build() {
        auto* video = Add<TPanel>(form, 0, 0, 461, 297);
        video->SetColor(clBlack);
        auto* info = Add<TPanel>(video, 0, 0, 461, 293);
        info->SetColor(clBackground);
        auto* logo = Add<TImage>(info, 6, 8, 215, 134);
        logo->Picture().Bitmap().SetSize(215, 134);
        Add<TImage>(info, 6, 156, 215, 134)->Picture().Bitmap().SetSize(215, 134);
        Add<TLabel>(info, 232, 8, 107, 16)->SetCaption("Aktualizace stanic");
        Add<TLabel>(info, 232, 84, 125, 16)->SetCaption("Novinky a informace ");
        Add<TShape>(info, 228, 104, 225, 185);
        auto* memo = Add<TMemo>(info, 232, 108, 217, 177);
        memo->Lines().SetText(
            "Telvaro & Programs News\r\nDnes večer: nové stanice, opravy a zlepšení.");
        Add<TButton>(info, 232, 32, 217, 37)->SetCaption("Zkontrolovat novou aktualizaci");

        auto* control = Add<TPanel>(form, 0, 296, 461, 93);
        Add<TImage>(control, 0, 4, 461, 85)->Picture().Bitmap().SetSize(454, 88);
        Add<TBitBtn>(control, 4, 4, 21, 21);
        Add<TLabel>(control, 36, 5, 113, 16)->SetCaption("sobota 12.12.2026");
        Add<TLabel>(control, 89, 21, 64, 40)->SetCaption("14:05");
        auto* combo = Add<TComboBox>(control, 4, 65, 153, 24);
        combo->Items().Add("Testovací obraz");
        combo->SetItemIndex(0);
        Add<TPanel>(control, 164, 4, 9, 85);
        for (int k = 1; k <= 20; ++k) {
            // Two rows of ten, 28 apart: k = 1 gives left 180, top 8; k = 10 gives 432, 8; k = 11
            // gives 180, 36; k = 20 gives 432, 36.
            int left = 180 + 28 * ((k - 1) % 10), top = k <= 10 ? 8 : 36;
            Add<TBitBtn>(control, left, top, 25, 25)->SetCaption(std::to_string(k));
        }
        Add<TBitBtn>(control, 180, 64, 53, 25);
        Add<TBitBtn>(control, 236, 64, 53, 25)->SetCaption("<<");
        // The one button with the caption ">", which BM_RepaintOneButton looks up by that caption.
        Add<TBitBtn>(control, 288, 64, 61, 25)->SetCaption(">");
        Add<TBitBtn>(control, 348, 64, 53, 25)->SetCaption(">>");
        Add<TBitBtn>(control, 404, 64, 53, 25);
    }
};

void Scales(benchmark::internal::Benchmark* b) {
    b->ArgName("scale%")->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMicrosecond);
}

void BM_ComposeWholeForm(benchmark::State& state) {
    // The stack is built once, before the loop, so only the redraw and paint of the whole form are
    // timed, not building it.
    Stack stack(double(state.range(0)) / 100.0);
    for (auto _ : state) {
        stack.ws->RedrawAll(stack.form->Handle());
        stack.ws->PaintAll();
    }
    // Reports how many controls Add made, so the figures can be read per control.
    state.counters["controls"] = stack.controls;
}
BENCHMARK(BM_ComposeWholeForm)->Apply(Scales);

void BM_RepaintOneButton(benchmark::State& state) {
    Stack stack(double(state.range(0)) / 100.0);
    TBitBtn* play = nullptr;
    // Walks the form's components for a TBitBtn whose caption is ">"; every control was created
    // with the form, so all of them are searched.
    for (TComponent* c : stack.form->Components())
        if (auto* b = dynamic_cast<TBitBtn*>(c); b && b->Caption() == ">") play = b;
    for (auto _ : state) {
        // Only this button is invalidated before PaintAll, so the time is that of repainting one
        // small control, to set against BM_ComposeWholeForm.
        play->Invalidate();
        stack.ws->PaintAll();
    }
}
BENCHMARK(BM_RepaintOneButton)->Apply(Scales);

}  // namespace
