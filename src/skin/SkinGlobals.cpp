/*
 * Clears the shared skin state and tells whether a switch was given on the command line, comparing
 * each stored argument in lower case.
 */
#include "skin/SkinGlobals.h"

#include <algorithm>
#include <cctype>

namespace skin {

// DefaultManager and ProgramDirectory are left as they are; only the flags, lists, command line
// and hooks are cleared.
void ResetSkinGlobals() {
    SkinGlobals::SkinLoadInProgress = false;
    SkinGlobals::ApplyingNewSkin = false;
    SkinGlobals::CurrentSectionName.clear();
    SkinGlobals::ProviderForms.clear();
    SkinGlobals::DialogAdapters.clear();
    SkinGlobals::CommandLine.clear();
    SkinGlobals::FormHook = nullptr;
    SkinGlobals::PopupMenuHook = nullptr;
}

bool HasCommandLineSwitch(std::string_view lowerSwitch) {
    return std::any_of(
        SkinGlobals::CommandLine.begin(), SkinGlobals::CommandLine.end(),
        [lowerSwitch](const std::string& arg) {
            std::string lower = arg;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
                return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            });
            // Only the argument is lowered, so "/vlver" matches "/VLVer" while a switch passed as
            // "/VLVER" matches nothing.
            return lower == lowerSwitch;
        });
}

}  // namespace skin
