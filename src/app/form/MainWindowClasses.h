#pragma once

namespace framework {
class ClassRegistry;
}

namespace app {

// Registers every class the main window's description names: the standard controls, the
// skinned ones, the video panel, the services and the skin manager. Once per registry.
void RegisterMainWindowClasses(framework::ClassRegistry& classes);

}  // namespace app
