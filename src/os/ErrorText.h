#pragma once

#include <string>
#include <system_error>

namespace os {

// The system's text for an errno value ("No such file or directory"). Unlike strerror it can be
// called from any thread: the text is built into a string of its own.
inline std::string ErrorText(int error) { return std::system_category().message(error); }

}  // namespace os
