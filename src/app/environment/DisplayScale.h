#pragma once

#include <memory>
#include <string>

#include "platform/Backend.h"

namespace app {

// The user's own choice of scale in the program's settings ([Window] Scale=, e.g. 1.5 or 150%);
// empty when there is none, or "auto".
std::string StoredWindowScale();

// The display at the scale the user's desktop asks for: TELVARO_SCALE, else the settings' scale,
// else the desktop's font resolution (Xft.dpi), else GDK_SCALE. At 1 the display is handed back
// as it is.
std::unique_ptr<platform::Backend> WithDeviceScale(std::unique_ptr<platform::Backend> display);

}  // namespace app
