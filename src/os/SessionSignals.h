#pragma once

#include <functional>
#include <thread>

namespace os {

// Turns the signals that end a desktop session (SIGTERM at logout or shutdown, SIGINT from a
// terminal, SIGHUP when the terminal goes) into a call on the window thread, so that the
// program can close the way a click on its close box does instead of dying with unsaved work.
// The watcher thread hands each signal to `postToWindowThread`, which queues the call for the
// window thread (the window system's PostCall). One instance at a time; it puts the previous
// handlers back when it goes.
class SessionSignals {
public:
    using PostCall = std::function<void(std::function<void()> call)>;

    SessionSignals(PostCall postToWindowThread, std::function<void(int signal)> onSignal);
    ~SessionSignals();
    SessionSignals(const SessionSignals&) = delete;
    SessionSignals& operator=(const SessionSignals&) = delete;

private:
    void Watch();

    PostCall postToWindowThread_;
    std::function<void(int)> onSignal_;
    std::thread watcher_;
};

}  // namespace os
