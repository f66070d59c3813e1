/*
 * Fills the default services from the real world: the built-in server host, a custom-type message
 * box at (x, y), the shell's opener for addresses, and the system clock.
 */
#include "app/environment/ProgramServices.h"

#include "framework/Dialogs.h"
#include "os/ShellOpen.h"

namespace app {

ProgramServices::ProgramServices()
    : ServerHost(TELVARO_SERVER_HOST),
      MessageBox([](const std::string& text, int x, int y) {
          framework::MessageDlgPos(text, framework::TMsgDlgType::mtCustom, x, y);
      }),
      OpenAddress([](const std::string& address) { os::ShellOpen(address); }),
      Now([] { return WallClock::now(); }) {}

}  // namespace app
