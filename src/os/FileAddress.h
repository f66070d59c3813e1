#pragma once

#include <string>

namespace os {

// A file name as a file:// address: every byte other than letters, digits and / - . _ ~ is
// written as %XX, so any name (spaces, '#', '?', non-ASCII) reads back as itself.
std::string FileAddress(const std::string& fileName);

}  // namespace os
