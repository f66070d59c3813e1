#pragma once

#include <string>

namespace os {

// Opens a web address (or file) in the user's default application, the way a desktop does:
// `xdg-open <target>` started directly (no shell, so nothing in the address is interpreted),
// not waited for. Returns false when the opener could not be started.
bool ShellOpen(const std::string& target);

}  // namespace os
