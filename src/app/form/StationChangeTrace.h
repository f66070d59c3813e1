#pragma once

// An opt-in trace for measuring station changes. With TELVARO_STATION_TRACE=<file> in the
// environment every station change appends one line to <file>:
//     station-change handler_us=<how long the handler held the window thread>
//                    painted_us=<by when the window had painted what the change shows>
// both counted in microseconds from the handler's start. The painting is timed by a call posted
// from a call posted at the handler's end: the window system runs a call posted while it runs
// posted calls only in its next round, after that round has painted. Without the variable
// nothing is measured.

#include <chrono>
#include <string>

namespace app {

class StationChangeTrace {
public:
    StationChangeTrace();
    ~StationChangeTrace();
    StationChangeTrace(const StationChangeTrace&) = delete;
    StationChangeTrace& operator=(const StationChangeTrace&) = delete;

private:
    // The file named by the variable; empty when tracing is off.
    std::string file_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace app
