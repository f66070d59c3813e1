// Station-list update, news, update check, the clock and the menu actions.

#include "app/Main.h"

namespace app {

void TFormTV::PublishUpdateHandlers() {}

}  // namespace app
