#pragma once

namespace framework {

class ClassRegistry;

// Registers every standard control class for the form description reader.
void RegisterStandardClasses(ClassRegistry& registry);

}  // namespace framework
