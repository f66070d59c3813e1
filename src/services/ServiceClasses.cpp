/*
 * Adds the two service classes to a ClassRegistry, each under its own C++ class name.
 */
#include "services/ServiceClasses.h"

#include "services/FormPlacement.h"
#include "services/InstCtrl.h"

namespace services {

void RegisterServiceClasses(framework::ClassRegistry& registry) {
    registry.Register<TOneInstance>("TOneInstance");
    registry.Register<TFormPlacement>("TFormPlacement");
}

}  // namespace services
