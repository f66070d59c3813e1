#pragma once

#include "platform/Messages.h"

namespace framework {
class TControl;
class TWinControl;
}  // namespace framework

namespace skin {

// Delivers a skin command to one control: through its window when it has one (so that a
// subclassed window procedure sees it), else by a direct call.
platform::LRESULT SendSkinCommand(framework::TControl& control, platform::WPARAM wp,
                                  platform::LPARAM lp);

// Asks whether the control's skinning code handles skin commands (cmdIsHandled answers 1).
bool HandlesSkinCommands(framework::TControl& control);

// The command to every control inside the parent, at every depth: controls without a window
// by a direct call, windowed ones only when they handle skin commands.
void SendSkinCommandToChildren(framework::TWinControl& parent, platform::WPARAM wp,
                               platform::LPARAM lp);

// The three passes: (a) the application's forms from the last to the first (not MDI children,
// not being destroyed or loaded, not handling the commands themselves) and their controls,
// (b) the forms that carry a form provider and their controls, (c) the visible dialog
// adapter windows.
void BroadcastSkinCommand(int command, platform::LPARAM lp);

}  // namespace skin
