#pragma once

#include "platform/WindowSystem.h"

namespace framework {

// The window system the controls' windows live in: the one the program (or the test) started.
// Controls look it up at each use rather than keep it, since a control may outlive it.
inline platform::WindowSystem& Ws() { return platform::WindowSystem::Current(); }

}  // namespace framework
