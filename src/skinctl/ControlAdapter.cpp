/*
 * Keeps a TvlBtnWnd adapter for each foreign push button of the provider's form and restyles plain
 * labels. Walk checks the manager and the third-party rule, drops adapters that report themselves
 * detached, then passes each control among the form's components, and then each of its Controls,
 * to Consider. Consider sends labels to AdaptLabel and windowed controls through Accepts, and only
 * a TButton gets an adapter. The adapters are owned by items_: RemoveSkin destroys them all and
 * AdapterOf finds one by control address.
 */
#include "skinctl/ControlAdapter.h"

#include <algorithm>

#include "framework/Buttons.h"
#include "framework/Forms.h"
#include "framework/Label.h"
#include "skin/PaintPixels.h"
#include "skin/SkinBroadcast.h"
#include "skin/SkinManager.h"
#include "skinctl/ButtonAdapter.h"
#include "skinctl/TsSkinProvider.h"

namespace skinctl {

namespace {

// The manager's list of foreign push-button classes.
constexpr int ThirdButtonsList = 1;
// Labels with this tag keep their own look.
constexpr std::int64_t KeepLookTag = 98;
// Controls of the engine's own helpers.
constexpr std::int64_t EngineTag = -98;

}  // namespace

TvlCtrlAdapter::TvlCtrlAdapter(TsSkinProvider& provider) : provider_(&provider) {}

TvlCtrlAdapter::~TvlCtrlAdapter() = default;

TvlBtnWnd* TvlCtrlAdapter::AdapterOf(const framework::TControl* control) const {
    // A linear search by address over the adapters.
    for (const auto& item : items_)
        if (&item->Button() == control) return item.get();
    return nullptr;
}

void TvlCtrlAdapter::Walk() {
    const skin::TsSkinManager* manager = provider_->SkinData().SkinManager();
    // walking_ blocks a nested Walk while a pass runs; without a manager, or without the
    // third-party bit in its rules, nothing is done.
    if (walking_ || !manager || !(manager->SkinningRules() & (1u << skin::srThirdParty))) return;
    walking_ = true;
    // Detached adapters go first, so a dead control neither blocks a new adapter nor is returned
    // by AdapterOf.
    items_.erase(std::remove_if(items_.begin(), items_.end(),
                                [](const auto& item) { return !item->Attached(); }),
                 items_.end());
    framework::TCustomForm& form = provider_->Form();
    // A control found in both lists is considered twice. AdapterOf stops a second adapter, but a
    // label passes AdaptLabel again on the Controls pass.
    for (framework::TComponent* component : form.Components())
        if (auto* control = dynamic_cast<framework::TControl*>(component)) Consider(control, true);
    for (framework::TControl* control : form.Controls()) Consider(control, false);
    walking_ = false;
}

void TvlCtrlAdapter::RemoveSkin() { items_.clear(); }

void TvlCtrlAdapter::Consider(framework::TControl* control, bool fromComponents) {
    // Controls of the engine's own helpers are never touched, labels included.
    if (control->Tag() == EngineTag) return;
    if (dynamic_cast<framework::TCustomLabel*>(control)) {
        AdaptLabel(control, fromComponents);
        return;
    }
    auto* windowed = dynamic_cast<framework::TWinControl*>(control);
    // A control without a window handle is turned down now and tried again on the next Walk.
    if (!windowed || !Accepts(*windowed) || AdapterOf(windowed)) return;
    // Accepted classes that are not TButton get no adapter.
    if (auto* button = dynamic_cast<framework::TButton*>(windowed))
        items_.push_back(std::make_unique<TvlBtnWnd>(*button));
}

bool TvlCtrlAdapter::Accepts(framework::TWinControl& control) const {
    // The manager is not null here, because Walk returns early without one.
    if (!control.HandleAllocated() || skin::HandlesSkinCommands(control)) return false;
    const skin::TsSkinManager* manager = provider_->SkinData().SkinManager();
    const std::vector<std::string>& buttons = manager->ThirdPartyList(ThirdButtonsList);
    // Class names match exactly, letter case included.
    return std::find(buttons.begin(), buttons.end(), control.ClassName()) != buttons.end();
}

void TvlCtrlAdapter::AdaptLabel(framework::TControl* control, bool fromComponents) {
    auto* label = dynamic_cast<framework::TCustomLabel*>(control);
    if (skin::HandlesSkinCommands(*label)) return;
    // The keep-look tag is honoured only on the components pass.
    if (fromComponents && label->Tag() == KeepLookTag) return;
    const skin::TsSkinManager* manager = provider_->SkinData().SkinManager();
    // The label becomes transparent even when the skin's colour is not applied.
    label->SetTransparent(true);
    // A skin without a text colour gives the key colour: the label keeps its own then.
    const platform::ColorRef colour = manager->Tables().GlobalFontColor();
    if (colour != skin::KeyColor) label->Font().SetColor(colour);
}

}  // namespace skinctl
