#pragma once

#include <string>
#include <string_view>

#include "framework/ClassRegistry.h"
#include "framework/Component.h"

namespace framework {

// Builds a form from its text description onto an existing root component:
// - the text's root class must be the root's class; the root takes the text's name;
// - every nested object is created through the registry with the ROOT as owner, in
//   description order, named, handed its enclosing component through SetParentComponent,
//   and only then given its properties, through the setters, in text order;
// - every component read is in the Loading state until the end;
// - component references are resolved once the whole text is read; then Loaded() is called
//   on every component created, in creation order, and on the root last; then Loading is
//   cleared everywhere;
// - events bind by name to the handlers the root publishes in its MethodTable.
// Errors raise EReadError ("Error reading FormTV.Foo: Property Foo does not exist (line 3)").
// After a failed read the components already created stay with the root, which frees them.
void ReadComponentText(TComponent& root, std::string_view text,
                       const ClassRegistry& registry = ClassRegistry::Default());

// The same from a file; a file that cannot be read raises EFOpenError.
void ReadComponentFile(TComponent& root, const std::string& path,
                       const ClassRegistry& registry = ClassRegistry::Default());

}  // namespace framework
