/*
 * Measures one station change: construction marks the handler's start, destruction records the
 * handler time and posts nested calls that append both times to the file named by
 * TELVARO_STATION_TRACE, which stays unset or empty to leave it off.
 */
#include "app/form/StationChangeTrace.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/WindowSystem.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

long long MicrosecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

// Opens in append mode for each line, so lines from earlier runs stay.
void WriteLine(const std::string& file, long long handlerUs, long long paintedUs) {
    std::ofstream(file, std::ios::app)
        << "station-change handler_us=" << handlerUs << " painted_us=" << paintedUs << '\n';
}

}  // namespace

StationChangeTrace::StationChangeTrace() {
    const char* file = std::getenv("TELVARO_STATION_TRACE");
    if (file == nullptr || *file == '\0') return;
    file_ = file;
    start_ = Clock::now();
}

StationChangeTrace::~StationChangeTrace() {
    if (file_.empty() || !platform::WindowSystem::HasCurrent()) return;
    long long handlerUs = MicrosecondsSince(start_);
    auto& ws = platform::WindowSystem::Current();
    // Copies file and start by value because the trace is destroyed before either posted call
    // runs.
    ws.PostCall([&ws, file = file_, start = start_, handlerUs] {
        ws.PostCall(
            [file, start, handlerUs] { WriteLine(file, handlerUs, MicrosecondsSince(start)); });
    });
}

}  // namespace app
