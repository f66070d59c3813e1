/*
 * Reads std::chrono::steady_clock and truncates its time since epoch to whole milliseconds.
 */
#include "platform/Clock.h"

#include <chrono>

namespace platform {

std::uint64_t SteadyClock::NowMs() const {
    using namespace std::chrono;
    return std::uint64_t(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace platform
