#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/WindowTypes.h"

namespace platform {

// One entry of a window's system menu. Text is the caption, then a tab and the shortcut when
// there is one; Command is what WM_SYSCOMMAND carries when the entry is chosen (0: a separator).
struct SystemMenuEntry {
    WPARAM Command = 0;
    std::string Text;
    bool Visible = true;
    bool Enabled = true;
};

// The system menu of a top-level window with this style, in the user's language: Restore,
// Move, Size, Minimise, Maximise, a separator and Close, shown and enabled by what the frame
// allows and whether the window is minimised or maximised. Empty without WS_SYSMENU.
std::vector<SystemMenuEntry> SystemMenuOf(std::uint32_t style);

// The language the menu texts are in: "cs" or "en", from LC_ALL, LC_MESSAGES or LANG.
std::string SystemMenuLanguage();

}  // namespace platform
