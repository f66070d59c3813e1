/*
 * Carries a skin command to controls and forms. SendSkinCommand picks between a window message and
 * a direct Perform call, SendSkinCommandToChildren applies it down the control tree, and
 * BroadcastSkinCommand runs it over the application's forms, the provider forms and the dialog
 * adapter windows. Every list is copied before it is walked, because handlers may add or remove
 * controls, forms or windows.
 */
#include "skin/SkinBroadcast.h"

#include <vector>

#include "framework/Controls.h"
#include "framework/Forms.h"
#include "platform/WindowSystem.h"
#include "skin/CommonData.h"
#include "skin/SkinGlobals.h"

namespace skin {

namespace {

using framework::TControl;
using framework::TCustomForm;
using framework::TWinControl;

// A window message needs a windowed control with an allocated handle and a current window system;
// anything else falls back to Perform.
bool HasWindow(const TControl& control) {
    const auto* windowed = dynamic_cast<const TWinControl*>(&control);
    return windowed && windowed->HandleAllocated() && platform::WindowSystem::HasCurrent();
}

void SendToForm(TCustomForm& form, platform::WPARAM wp, platform::LPARAM lp) {
    SendSkinCommand(form, wp, lp);
    // Checked after the send, since the form's own handler may have started destroying it.
    if (!form.Destroying()) SendSkinCommandToChildren(form, wp, lp);
}

}  // namespace

platform::LRESULT SendSkinCommand(TControl& control, platform::WPARAM wp, platform::LPARAM lp) {
    if (HasWindow(control)) {
        auto& windowed = static_cast<TWinControl&>(control);
        return platform::WindowSystem::Current().SendMessage(windowed.Handle(), SkinCommand, wp,
                                                             lp);
    }
    return control.Perform(SkinCommand, wp, lp);
}

bool HandlesSkinCommands(TControl& control) {
    // Any other answer, including the 0 of a control that ignores the command, counts as no.
    return SendSkinCommand(control, SkinCommandWParam(cmdIsHandled), 0) == 1;
}

void SendSkinCommandToChildren(TWinControl& parent, platform::WPARAM wp, platform::LPARAM lp) {
    // A handler may add or remove controls; walk a copy and skip those that are going.
    const std::vector<TControl*> children = parent.Controls();
    for (TControl* child : children) {
        if (child->Destroying()) continue;
        if (!HasWindow(*child))
            child->Perform(SkinCommand, wp, lp);
        else if (HandlesSkinCommands(*child))
            SendSkinCommand(*child, wp, lp);
        // The walk goes into a windowed child whether or not it handled the command; Destroying is
        // checked again because the send may have started it.
        if (auto* windowed = dynamic_cast<TWinControl*>(child); windowed && !child->Destroying())
            SendSkinCommandToChildren(*windowed, wp, lp);
    }
}

void BroadcastSkinCommand(int command, platform::LPARAM lp) {
    const platform::WPARAM wp = SkinCommandWParam(command);
    if (framework::TApplication::HasInstance()) {
        const std::vector<framework::TComponent*> components =
            framework::TApplication::Instance().Components();
        for (auto it = components.rbegin(); it != components.rend(); ++it) {
            auto* form = dynamic_cast<TCustomForm*>(*it);
            if (!form || form->FormStyle() == framework::TFormStyle::fsMDIChild) continue;
            if (form->Destroying() || form->Loading()) continue;
            if (HandlesSkinCommands(*form)) continue;  // the provider pass reaches it
            SendToForm(*form, wp, lp);
        }
    }
    const std::vector<TCustomForm*> providers = SkinGlobals::ProviderForms;
    for (TCustomForm* form : providers)
        if (!form->Destroying()) SendToForm(*form, wp, lp);
    // Without a window system the adapter pass cannot run.
    if (!platform::WindowSystem::HasCurrent()) return;
    platform::WindowSystem& ws = platform::WindowSystem::Current();
    // Closed or hidden adapter windows left in the list are skipped, not removed.
    const std::vector<platform::WindowHandle> adapters = SkinGlobals::DialogAdapters;
    for (platform::WindowHandle window : adapters)
        if (ws.IsWindow(window) && ws.IsWindowVisible(window))
            ws.SendMessage(window, SkinCommand, wp, lp);
}

}  // namespace skin
