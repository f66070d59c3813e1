#pragma once

#include <vector>

#include "platform/Bitmap32.h"

namespace app {

// The program's own picture in the sizes a desktop shows for a window (16, 32 and 48 pixels:
// task bars, window switchers), with straight alpha. They are the icons that ship with the
// desktop entry, built into the program.
const std::vector<platform::Bitmap32>& ProgramIconPictures();

}  // namespace app
