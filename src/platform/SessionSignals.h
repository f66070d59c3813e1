#pragma once

#include <functional>
#include <thread>

namespace platform {

class WindowSystem;

// Turns the signals that end a desktop session (SIGTERM at logout or shutdown, SIGINT from a
// terminal, SIGHUP when the terminal goes) into a call on the window thread, so that the
// program can close the way a click on its close box does instead of dying with unsaved work.
// One instance at a time; it puts the previous handlers back when it goes.
class SessionSignals {
public:
    SessionSignals(WindowSystem& windowSystem, std::function<void(int signal)> onSignal);
    ~SessionSignals();
    SessionSignals(const SessionSignals&) = delete;
    SessionSignals& operator=(const SessionSignals&) = delete;

private:
    void Watch();

    WindowSystem& windowSystem_;
    std::function<void(int)> onSignal_;
    std::thread watcher_;
};

}  // namespace platform
