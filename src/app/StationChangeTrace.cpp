/*
 * Times a station change when TELVARO_STATION_TRACE names a file. Construction notes the start
 * time. Destruction takes the handler's own time, then posts a call that posts another. The second
 * measurement is thus taken two queue turns later, and both times are appended to the file in
 * microseconds.
 */
#include "app/StationChangeTrace.h"

#include <cstdlib>
#include <fstream>

#include "platform/WindowSystem.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

long long MicrosecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

void WriteLine(long long handlerUs, long long paintedUs) {
    // The file is opened once, on the first line written, in append mode.
    static std::ofstream out(StationChangeTrace::TraceFile(), std::ios::app);
    out << "station-change handler_us=" << handlerUs << " painted_us=" << paintedUs << '\n'
        << std::flush;
}

}  // namespace

const char* StationChangeTrace::TraceFile() {
    // The variable is read once per process; when it is unset, the empty string turns tracing off.
    static const char* file = [] {
        const char* value = std::getenv("TELVARO_STATION_TRACE");
        return value != nullptr ? value : "";
    }();
    return file;
}

StationChangeTrace::StationChangeTrace() : on_(*TraceFile() != '\0') {
    if (on_) start_ = Clock::now();
}

StationChangeTrace::~StationChangeTrace() {
    // Without a window system there is no queue to post the second measurement to.
    if (!on_ || !platform::WindowSystem::HasCurrent()) return;
    long long handlerUs = MicrosecondsSince(start_);
    auto& ws = platform::WindowSystem::Current();
    ws.PostCall([&ws, start = start_, handlerUs] {
        ws.PostCall([start, handlerUs] { WriteLine(handlerUs, MicrosecondsSince(start)); });
    });
}

}  // namespace app
