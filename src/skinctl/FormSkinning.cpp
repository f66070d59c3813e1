/*
 * Attaches a skin provider to forms as they activate. InstallFormSkinning routes the global form
 * hook to HandleWindowHook, which acts only on HCBT_ACTIVATE. SkinWindowIfWanted checks the
 * manager, the application and the window style, finds the form and skips forms that are already
 * skinned. FormQualifiesForSkinning then decides by tag, state, class and the manager's skinning
 * rules before CreateForForm runs.
 */
#include "skinctl/FormSkinning.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "framework/Forms.h"
#include "platform/Messages.h"
#include "platform/WindowSystem.h"
#include "skin/SkinBroadcast.h"
#include "skin/SkinGlobals.h"
#include "skin/SkinManager.h"
#include "skinctl/TsSkinProvider.h"

namespace skinctl {

namespace {

// The bits of the engine's helper-form tag; a form whose Tag has all of them keeps its look.
constexpr std::uint32_t HelperTagBits = 0xFFFFFF9E;
// Matched against the form's class name exactly, letter case included.
constexpr std::array<std::string_view, 2> ExcludedClasses{"TApplication", "TfcPopup"};
constexpr std::string_view SystemDialogClass = "#32770";

}  // namespace

void InstallFormSkinning() { skin::SkinGlobals::FormHook = HandleWindowHook; }

void HandleWindowHook(int code, platform::WindowHandle window) {
    if (code == platform::HCBT_ACTIVATE) SkinWindowIfWanted(window);
}

bool FormQualifiesForSkinning(framework::TCustomForm& form) {
    const skin::TsSkinManager* manager = skin::SkinGlobals::DefaultManager;
    if (!manager) return false;
    const auto tag = static_cast<std::uint32_t>(form.Tag());
    // A form is excluded only when its tag has every one of these bits set; other tags pass.
    if ((tag & HelperTagBits) == HelperTagBits) return false;
    if (form.Loading() || form.Destroying()) return false;
    const std::string className = form.ClassName();
    if (std::find(ExcludedClasses.begin(), ExcludedClasses.end(), className) !=
        ExcludedClasses.end())
        return false;
    // This tests the native window class of the handle, not the form's class, and only when a
    // handle exists.
    if (form.HandleAllocated() &&
        platform::WindowSystem::Current().GetClassName(form.Handle()) == SystemDialogClass)
        return false;
    // Message forms follow the standard-dialogs rule and every other form the standard-forms rule.
    const int rule = className == "TMessageForm" ? skin::srStdDialogs : skin::srStdForms;
    return (manager->SkinningRules() & (1u << rule)) != 0;
}

void SkinWindowIfWanted(platform::WindowHandle window) {
    const skin::TsSkinManager* manager = skin::SkinGlobals::DefaultManager;
    // An inactive or dying manager skins nothing, and neither does a terminating application
    // below.
    if (!manager || !manager->Active() || manager->Destroying()) return;
    if (framework::TApplication::HasInstance() && framework::Application().Terminated()) return;
    platform::WindowSystem& ws = platform::WindowSystem::Current();
    const std::uint32_t style = ws.GetStyle(window);
    // Borderless pop-ups are skipped; a pop-up with a border goes on.
    if ((style & platform::WS_POPUP) && !(style & platform::WS_BORDER)) return;
    auto* form = dynamic_cast<framework::TCustomForm*>(framework::FindWinControl(window));
    // A form that handles skin commands itself, or already has a provider, gets no second one.
    if (!form || skin::HandlesSkinCommands(*form) || TsSkinProvider::Of(*form)) return;
    if (!FormQualifiesForSkinning(*form)) return;
    TsSkinProvider::CreateForForm(*form);
}

}  // namespace skinctl
