#pragma once

#include <string>

namespace app {

// The directory of the running program file, with its trailing "/".
std::string ExecutableDirectory();

}  // namespace app
