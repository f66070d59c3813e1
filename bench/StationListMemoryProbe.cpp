// Starts the main window on the headless display with a station list of the given size (0: the
// shipped list of a few stations), opens the station browser, types a word into its search and pages through the
// list, then prints the process's peak and current resident memory. measure-station-list.sh runs
// it for the shipped list and for 20 000 stations and reports the difference. The resident memory
// is printed twice: as it stands, and after the allocator gave back what it keeps free
// (malloc_trim), which is what the stations really hold.
#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "LargeListWindow.h"
#include "app/form/StationBrowser.h"

namespace {

// A line of /proc/self/status in kB, e.g. "VmHWM".
long StatusKb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::stoi(argv[1]) : 20000;
    // "guide": the playlist names a programme guide (on a loopback port nobody serves), so the
    // window's guide service matches the stations while the probe runs.
    const bool guide = argc > 2 && std::string(argv[2]) == "guide";
    benchsupport::LargeListWindow window(count, guide ? "http://127.0.0.1:9/epg.xml.gz" : "");
    window.Press('F', {}, platform::ModControl);
    for (char c : std::string("ceska nova")) window.Press(0, std::string(1, c));
    for (int i = 0; i < 20; ++i) window.Press(platform::VK_NEXT);
    window.Press(platform::VK_ESCAPE);
    const long peak = StatusKb("VmHWM");
    const long rss = StatusKb("VmRSS");
    ::malloc_trim(0);
    std::printf("stations %d peak_rss_kb %ld rss_kb %ld rss_trimmed_kb %ld import_peak_kb %ld\n",
                count, peak, rss, StatusKb("VmRSS"), window.ImportPeakKb());
    return 0;
}
