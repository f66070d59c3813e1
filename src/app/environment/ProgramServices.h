#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "os/HttpDownload.h"

namespace app {

// What the program takes from the world around it: where it lives, its web server, the message
// boxes and the browser it opens, how long a download may take, and the wall clock. A default
// one is the real world; a test hands the main window its own.
struct ProgramServices {
    using WallClock = std::chrono::system_clock;

    ProgramServices();

    // Where the files that ship with the program lie; ends with "/". Empty: found from the
    // running program file at start-up (ShippedDataDirectory).
    std::string ProgramDir;
    // Where the user's files are kept (station list, presets, news, update marker); ends with "/".
    // Empty: found from the program directory at start-up (see UserDataDir.h).
    std::string DataDir;
    // host[:port] of the program's web server.
    std::string ServerHost;
    // A plain message box with its top-left corner at (x, y); a negative coordinate centres that
    // axis on the screen.
    std::function<void(const std::string& text, int x, int y)> MessageBox;
    // Opens an address in the user's browser.
    std::function<void(const std::string& address)> OpenAddress;
    os::HttpTimeouts DownloadTimeouts;
    std::function<WallClock::time_point()> Now;
};

}  // namespace app
