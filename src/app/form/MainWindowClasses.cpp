/*
 * Fills a class registry with the standard classes, the skinned controls, the player classes and
 * the services, then registers the skin manager's class under the name TsSkinManager.
 */
#include "app/form/MainWindowClasses.h"

#include "framework/ClassRegistry.h"
#include "framework/StandardClasses.h"
#include "playback/VlcPlayerPanel.h"
#include "services/ServiceClasses.h"
#include "skin/SkinManager.h"
#include "skinctl/SkinControlClasses.h"

namespace app {

void RegisterMainWindowClasses(framework::ClassRegistry& classes) {
    framework::RegisterStandardClasses(classes);
    skinctl::RegisterSkinControlClasses(classes);
    playback::RegisterPlayerClasses(classes);
    services::RegisterServiceClasses(classes);
    classes.Register<skin::TsSkinManager>("TsSkinManager");
}

}  // namespace app
