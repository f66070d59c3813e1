#pragma once

#include <functional>
#include <memory>

#include "platform/Backend.h"

namespace platform {

// Connects to an X server (nullptr: the one in DISPLAY) and returns the backend that shows our
// surfaces there. Throws std::runtime_error("Cannot open display ...") when the server cannot
// be reached or its screen cannot show 32-bit pixels.
std::unique_ptr<Backend> CreateX11Backend(const char* displayName = nullptr);

// Called once when the connection to the X server is lost (the server ended, the session was
// closed), on the thread that noticed it, before the process ends with exit code 1: the last
// chance to save what the user owns. It must not use the display any more.
void SetDisplayLostHandler(std::function<void()> handler);

}  // namespace platform
