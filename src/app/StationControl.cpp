// Station switching, the stall watchdog, presets, volume, mute and picture format.

#include "app/Main.h"

namespace app {

void TFormTV::PublishStationControlHandlers() {}

}  // namespace app
