#pragma once

#include <string>

namespace app {

// A whole number with its thousands apart, as the window writes counts: "12 345", "-1 000".
std::string GroupedDigits(long long value);

}  // namespace app
