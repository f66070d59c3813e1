// Reads an XMLTV guide the way the program does, for a station list of every n-th channel of a
// guide made by tools/make_xmltv.py, and reports what it cost: CPU and wall time of the reading,
// peak memory above what the process held before, the cache written and read back.
//
//   GuideReadProbe GUIDE CHANNELS EVERY CACHE
//
// prints one line of key=value figures (used by measure-guide.sh).

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "guide/GuideCache.h"
#include "guide/GuideFile.h"

namespace {

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Resident memory now and at its highest, in MB (from /proc: ru_maxrss cannot be reset).
void Memory(double& now, double& peak) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) now = std::atof(line.c_str() + 6) / 1024;
        if (line.rfind("VmHWM:", 0) == 0) peak = std::atof(line.c_str() + 6) / 1024;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s GUIDE CHANNELS EVERY CACHE\n", argv[0]);
        return 2;
    }
    const int channels = std::atoi(argv[2]), every = std::atoi(argv[3]);
    std::vector<guide::GuideStation> stations;
    for (int c = 0; c < channels; c += every)
        stations.push_back(
            {"ch" + std::to_string(c) + ".test", "", "Channel " + std::to_string(c), 0});
    // The programme window of the guide's first day at 20:00 UTC.
    const guide::UnixTime now = 1797192000;
    const guide::GuideWindow window{now - 2 * 3600, now + 7 * 86400};

    double rssBefore = 0, peakBefore = 0;
    Memory(rssBefore, peakBefore);
    const double cpu0 = CpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    guide::GuideReadResult read = guide::ReadGuideFile(argv[1], stations, window);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double cpu = CpuSeconds() - cpu0;
    double rss = 0, peak = 0;
    Memory(rss, peak);
    if (!read.Guide) {
        std::fprintf(stderr, "not read: %s\n", read.Error.c_str());
        return 1;
    }
    const auto save0 = std::chrono::steady_clock::now();
    if (!guide::SaveGuideCache(argv[4], *read.Guide, stations, now)) return 1;
    const double save =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - save0).count();
    read.Guide.reset();
    const auto load0 = std::chrono::steady_clock::now();
    std::optional<guide::CachedGuide> cached = guide::LoadGuideCache(argv[4], stations);
    const double load =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - load0).count();
    if (!cached) return 1;
    std::printf(
        "stations=%zu channels=%zu programmes=%zu kept=%zu megabytes=%.0f read_cpu_s=%.2f "
        "read_wall_s=%.2f peak_rss_above_start_mb=%.0f guide_rss_mb=%.0f cache_write_ms=%.0f "
        "cache_load_ms=%.1f\n",
        stations.size(), read.Channels, read.Programmes, read.Kept, double(read.BytesRead) / 1e6,
        cpu, wall, peak - rssBefore, rss - rssBefore, save * 1000, load * 1000);
    return 0;
}
