/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call on the window thread. The constructor opens a pipe,
 * starts the watcher thread and only then installs OnSignal, saving the previous handlers. The
 * handler writes the signal number as one byte. Watch reads those bytes and posts onSignal_
 * through PostCall. The pipe and the saved handlers are file-level state, so only one instance may
 * exist at a time, which is checked through pipeFds[0].
 */
#include "platform/SessionSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/WindowSystem.h"

namespace platform {

namespace {

constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler may only write: the signal number goes down a pipe to a thread of ours, which
// hands it to the window thread. A zero byte tells that thread to end.
int pipeFds[2] = {-1, -1};
struct sigaction previous[std::size(Signals)];

void OnSignal(int signal) {
    // errno is saved and restored so that the code the signal interrupted does not see the value
    // left by write.
    int saved = errno;
    auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] ssize_t written = write(pipeFds[1], &byte, 1);
    errno = saved;
}

}  // namespace

SessionSignals::SessionSignals(WindowSystem& windowSystem, std::function<void(int)> onSignal)
    : windowSystem_(windowSystem), onSignal_(std::move(onSignal)) {
    if (pipeFds[0] >= 0) throw std::logic_error("session signals are handled already");
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    watcher_ = std::thread([this] { Watch(); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(Signals); ++i)
        sigaction(Signals[i], &action, &previous[i]);
}

SessionSignals::~SessionSignals() {
    // The old handlers come back before the zero byte is sent, so no signal writes into the pipe
    // after the watcher stops reading it.
    for (std::size_t i = 0; i < std::size(Signals); ++i)
        sigaction(Signals[i], &previous[i], nullptr);
    unsigned char stop = 0;
    [[maybe_unused]] ssize_t written = write(pipeFds[1], &stop, 1);
    watcher_.join();
    close(pipeFds[0]);
    close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

void SessionSignals::Watch() {
    for (;;) {
        unsigned char byte = 0;
        ssize_t n = read(pipeFds[0], &byte, 1);
        // A read interrupted by a signal is retried. End of file, an error or the zero byte ends
        // the thread.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || byte == 0) return;
        int signal = byte;
        // The handler is copied into the posted call, so the window thread does not read this
        // object later.
        windowSystem_.PostCall([call = onSignal_, signal] { call(signal); });
    }
}

}  // namespace platform
