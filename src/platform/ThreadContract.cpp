/*
 * Prints the name of the call to stderr and aborts when the caller is not on the window thread.
 */
#include "platform/ThreadContract.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

void ExpectWindowThread(std::thread::id windowThread, const char* what) {
    if (std::this_thread::get_id() == windowThread) return;
    std::fprintf(stderr, "telvaro: %s was called off the window thread\n", what);
    std::abort();
}

}  // namespace platform
