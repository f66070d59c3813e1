/*
 * Forwards SIGTERM, SIGINT and SIGHUP to a callback on the window thread. The handler writes the
 * signal number as one byte into a pipe; a watcher thread reads each byte and posts onSignal
 * through postToWindowThread. The destructor restores the old handlers, then sends a zero byte
 * that ends the watcher.
 */
#include "os/SessionSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "os/ErrorText.h"
#include "os/UniqueFd.h"

namespace os {

namespace {

constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler may only write: the signal number goes down a pipe to a thread of ours, which
// hands it to the window thread. A zero byte tells that thread to end.
UniqueFd wakeRead, wakeWrite;
struct sigaction previous[std::size(Signals)];

void OnSignal(int signal) {
    // errno is restored so the interrupted code does not see the write's error.
    int saved = errno;
    auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] ssize_t written = write(wakeWrite.Get(), &byte, 1);
    errno = saved;
}

}  // namespace

SessionSignals::SessionSignals(PostCall postToWindowThread, std::function<void(int)> onSignal)
    : postToWindowThread_(std::move(postToWindowThread)), onSignal_(std::move(onSignal)) {
    // The pipe is file-scope state shared by all instances, so a second live one is refused.
    if (wakeRead.Valid()) throw std::logic_error("session signals are handled already");
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + ErrorText(errno));
    wakeRead.Reset(pipeFds[0]);
    wakeWrite.Reset(pipeFds[1]);
    watcher_ = std::thread([this] { Watch(); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(Signals); ++i)
        sigaction(Signals[i], &action, &previous[i]);
}

SessionSignals::~SessionSignals() {
    // The handlers go back first, so no signal writes to the pipe once it is closed.
    for (std::size_t i = 0; i < std::size(Signals); ++i)
        sigaction(Signals[i], &previous[i], nullptr);
    unsigned char stop = 0;
    [[maybe_unused]] ssize_t written = write(wakeWrite.Get(), &stop, 1);
    watcher_.join();
    wakeRead.Reset();
    wakeWrite.Reset();
}

void SessionSignals::Watch() {
    for (;;) {
        unsigned char byte = 0;
        ssize_t n = read(wakeRead.Get(), &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        // End of file or a zero byte ends the loop; no signal number is zero.
        if (n <= 0 || byte == 0) return;
        int signal = byte;
        postToWindowThread_([call = onSignal_, signal] { call(signal); });
    }
}

}  // namespace os
