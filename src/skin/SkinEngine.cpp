/*
 * Prepares the process-wide skin state once at start: it stores the arguments, fills in the
 * program folder if it is still empty, decodes both shadow templates and answers the version
 * switch.
 */
#include "skin/SkinEngine.h"

#include "skin/EmbeddedResources.h"
#include "skin/SkinGlobals.h"
#include "skin/SkinImages.h"
#include "skin/SkinManager.h"
#include "skin/SkinPaths.h"

namespace skin {

void StartSkinEngine(const std::vector<std::string>& arguments,
                     const std::function<void(const std::string&)>& showInfo) {
    SkinGlobals::CommandLine = arguments;
    // A folder already set is kept; only an empty one is filled from the executable's location.
    if (SkinGlobals::ProgramDirectory.empty())
        SkinGlobals::ProgramDirectory = ExecutableDirectory();
    ShadowTemplates::Active = DecodeShadowTemplate(FindEmbeddedResource("vlSHDA"));
    ShadowTemplates::Inactive = DecodeShadowTemplate(FindEmbeddedResource("vlSHDI"));
    // This runs after CommandLine is stored above, since HasCommandLineSwitch scans it; without a
    // showInfo callback nothing is shown.
    if (HasCommandLineSwitch("/vlver") && showInfo)
        showInfo(std::string("Vellum v") + TsSkinManager::EngineVersion);
}

}  // namespace skin
