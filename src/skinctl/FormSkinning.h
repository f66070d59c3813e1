#pragma once

#include "platform/WindowTypes.h"

namespace framework {
class TCustomForm;
}

// Gives every form its skinned frame: while a skin is active, the first activation of a form
// makes it a frame provider, unless the form keeps the plain look.
namespace skinctl {

// Installs the window-hook handler of the skin manager (once per process, and again after the
// skin engine's globals were reset).
void InstallFormSkinning();

// What the hook does with a notification (activation, creation, destruction of a window).
void HandleWindowHook(int code, platform::WindowHandle window);

// Whether a form gets a skinned frame under the current manager's rules: not the engine's own
// helper forms (a Tag with every bit of -98 set), not a form still loading, not a system box
// (window class "#32770"), message forms only under the dialog rule, other forms under the
// form rule.
bool FormQualifiesForSkinning(framework::TCustomForm& form);

// Applies the rule to a window: makes the provider when the window is a qualifying form that
// has none yet.
void SkinWindowIfWanted(platform::WindowHandle window);

}  // namespace skinctl
