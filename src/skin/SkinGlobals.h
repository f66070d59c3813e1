#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Messages.h"
#include "platform/WindowTypes.h"

namespace framework {
class TCustomForm;
}

namespace skin {

class TsSkinManager;

// The state the skin engine shares across the process. Everything runs on the window thread,
// so plain fields are enough; tests reset them through ResetSkinGlobals().
struct SkinGlobals {
    // The first manager created; cleared when it goes.
    static inline TsSkinManager* DefaultManager = nullptr;
    // Set for the whole of every load; skinned buttons and the form provider look at it.
    static inline bool SkinLoadInProgress = false;
    // Set while cmdNewSkin travels; a control that handles it for its own manager clears it.
    static inline bool ApplyingNewSkin = false;
    // The section being repainted by cmdRepaintCurrentSection (upper case).
    static inline std::string CurrentSectionName;
    // Forms that carry a form provider (kept by the form skinning code).
    static inline std::vector<framework::TCustomForm*> ProviderForms;
    // Windows of the system-dialog adapters; the third broadcast pass reaches the visible ones.
    static inline std::vector<platform::WindowHandle> DialogAdapters;
    // The program's command line without the program name, and the folder it runs from
    // (with a trailing separator). Set once at start.
    static inline std::vector<std::string> CommandLine;
    static inline std::string ProgramDirectory;
    // What the window-creation hook does; the form skinning code fills it in.
    static inline std::function<void(int code, platform::WindowHandle window)> FormHook;
    // What the same hook does for pop-up menu windows; the menu skinning code fills it in.
    static inline std::function<void(int code, platform::WindowHandle window)> PopupMenuHook;
};

// Forgets the provider forms and adapters and clears the flags (tests start from here).
void ResetSkinGlobals();

// Whether one of the command-line parameters equals the switch, compared in lower case.
bool HasCommandLineSwitch(std::string_view lowerSwitch);

// The wParam of a skin command: the command in the high word, a flag in the low word.
constexpr platform::WPARAM SkinCommandWParam(int command, int flag = 0) {
    return (static_cast<platform::WPARAM>(command) << 16) |
           static_cast<platform::WPARAM>(flag & 0xFFFF);
}
constexpr int SkinCommandOf(platform::WPARAM wp) { return static_cast<int>((wp >> 16) & 0xFFFF); }
constexpr int SkinCommandFlag(platform::WPARAM wp) { return static_cast<int>(wp & 0xFFFF); }

}  // namespace skin
