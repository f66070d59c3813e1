#pragma once

#include <string>
#include <string_view>

namespace platform {

// Replaces a file's content as one step: the bytes go to a temporary file next to it, which is
// flushed to disk and then renamed over the target. A crash or a full disk never leaves the
// target half-written. Throws std::system_error with the reason on failure (the target is
// then untouched).
void WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace platform
