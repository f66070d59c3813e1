#pragma once

#include "framework/ClassRegistry.h"

namespace services {

// Makes TOneInstance and TFormPlacement known to the form description reader.
void RegisterServiceClasses(framework::ClassRegistry& registry);

}  // namespace services
