#pragma once

namespace framework {
class ClassRegistry;
}

namespace skinctl {

// Registers the skinned controls for the form description reader.
void RegisterSkinControlClasses(framework::ClassRegistry& registry);

}  // namespace skinctl
