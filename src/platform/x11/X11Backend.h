#pragma once

#include <memory>

#include "platform/Backend.h"

namespace platform {

// Connects to an X server (nullptr: the one in DISPLAY) and returns the backend that shows our
// surfaces there. Throws std::runtime_error("Cannot open display ...") when the server cannot
// be reached or its screen cannot show 32-bit pixels.
std::unique_ptr<Backend> CreateX11Backend(const char* displayName = nullptr);

}  // namespace platform
