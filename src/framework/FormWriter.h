#pragma once

#include <string>

#include "framework/Component.h"

namespace framework {

// Writes a root component and everything it owns in the text form the reader takes. Values
// equal to their defaults, empty lists, unassigned events and handlers assigned in code (they
// have no name) are not written. Components nest under their parent component when it is
// one of the root's components, under the root otherwise; siblings keep creation order.
std::string WriteComponentText(const TComponent& root);

// The same into a file; a file that cannot be written raises EFOpenError.
void WriteComponentFile(const TComponent& root, const std::string& path);

}  // namespace framework
