#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/PropertyValue.h"

namespace framework {

// One "object Name: TClass ... end" block of a form description, parsed but not yet built.
struct ObjectNode {
    std::string Name;  // may be empty: "object TClass"
    std::string ClassName;
    std::vector<PropertyAssignment> Properties;
    std::vector<ObjectNode> Children;
    int Line = 0;
};

// Parses the text form of a form description: exactly one root object block. Syntax errors
// raise EReadError with the line number.
ObjectNode ParseFormText(std::string_view text);

}  // namespace framework
