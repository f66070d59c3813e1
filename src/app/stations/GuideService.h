#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "guide/GuideFile.h"
#include "guide/GuideStation.h"
#include "guide/ProgrammeGuide.h"
#include "os/HttpDownload.h"
#include "platform/ThreadContract.h"

namespace app {

class StationPlayer;

// Where the guide comes from and how often it is read again; the owner reads them from the INI
// store ([Guide] RefreshHours=, Url1=, Url2=, ...).
struct GuideSettings {
    // Where the cache and the fetched guides go; ends with "/". Empty: no cache, nothing fetched.
    std::string CacheDir;
    int RefreshHours = 12;
    // In the order they are tried: the playlist's addresses, then the user's own.
    std::vector<std::string> Sources;
    os::HttpTimeouts Timeouts{5000, long{30} * 60 * 1000};
    std::int64_t MaxDownloadBytes = std::int64_t{2} << 30;
};

// The cache file's name in GuideSettings::CacheDir.
inline constexpr const char* GuideCacheName = "guide.cache";

// The addresses of a playlist header's x-tvg-url: separated by commas or white space.
std::vector<std::string> SplitGuideAddresses(std::string_view text);

// The guide's stations for the model's table: station number n is index n - 1.
std::vector<guide::GuideStation> GuideStationsOf(const StationPlayer& model);

// "HH:MM" of a moment in the user's local time.
std::string LocalClock(guide::UnixTime time);

// "now: 20:00–21:30 Title" and "next: 21:30 Title"; "" when the guide does not know it.
std::string NowLineText(const guide::NowAndNext& programmes);
std::string NextLineText(const guide::NowAndNext& programmes);

// A station's hint: its name, then "now: 20:00–21:30 Title" and "next: 21:30 Title" when the
// guide knows them.
std::string GuideHintText(const std::string& name, const guide::NowAndNext& programmes);

// The line the news panel shows of a guide put in place: "Programme guide: 2 000 stations,
// until Sun 20.12.".
std::string GuideReadyText(const guide::ProgrammeGuide& guide);

// A line of a station's guide as the station browser lists it: a day's heading, or a
// programme ("20:00–21:30 Title"), the one on now marked.
struct GuideListLine {
    std::string Text;
    bool Heading = false;
    bool Current = false;
};

// A station's programmes of today and tomorrow (the user's local days), each day under its
// heading; empty when the guide has none for those days.
std::vector<GuideListLine> GuideListOf(const guide::ProgrammeGuide& guide, std::size_t station,
                                       guide::UnixTime now);

// Keeps the programme guide for the station list: the cache read at start, the sources fetched
// and read again when the cache is old or has nothing for the list, all on a thread of its own
// at low priority. What it finds reaches the window thread through `post`; a guide that cannot
// be read leaves the one in place and says why. One service serves one station list: a new list
// takes a new service.
class GuideService {
public:
    explicit GuideService(platform::PostToWindowThread post);
    ~GuideService();
    GuideService(const GuideService&) = delete;
    GuideService& operator=(const GuideService&) = delete;

    // Window thread. A new guide is in place.
    std::function<void()> OnGuide;
    // Window thread. A line for the user on how the guide's reading goes.
    std::function<void(const std::string& line)> OnStatus;

    // Starts the work for `stations` at `now`; once.
    void Start(std::vector<guide::GuideStation> stations, GuideSettings settings,
               guide::UnixTime now);
    // Ends the work: a transfer or a reading stops within moments. Window thread.
    void Stop();
    // The work is still running (fetching or reading).
    bool Busy() const { return busy_; }

    // What station n (numbered from 1, as the model numbers them) shows at `time` and after.
    // Nothing for a number the guide was not built for.
    guide::NowAndNext At(std::int32_t station, guide::UnixTime time) const;
    // Station n's programmes, sorted by start; empty when the guide has none.
    std::span<const guide::Programme> ProgrammesOf(std::int32_t station) const;
    // The guide in place; null until one was loaded or read.
    const guide::ProgrammeGuide* Guide() const { return guide_.get(); }

private:
    void Run(std::vector<guide::GuideStation> stations, GuideSettings settings,
             guide::UnixTime now);
    // Reads one source; the guide, or null with `error` set.
    std::optional<guide::ProgrammeGuide> ReadSource(
        const std::string& source, const std::vector<guide::GuideStation>& stations,
        const GuideSettings& settings, guide::GuideWindow window, std::string& error);
    bool Download(const std::string& address, os::AtomicFile& file, const GuideSettings& settings,
                  std::string& error);
    void Post(std::function<void()> call);
    void PostGuide(guide::ProgrammeGuide guide, std::string line);
    void PostStatus(std::string line);

    platform::PostToWindowThread post_;
    std::shared_ptr<const guide::ProgrammeGuide> guide_;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    os::DownloadCancel downloadCancel_;
    bool busy_ = false;
    platform::LifeToken life_;
};

}  // namespace app
