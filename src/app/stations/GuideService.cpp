/*
 * Turns a station list into programme-guide stations, formats guide data as text for hints, status
 * lines and the station browser's day lists, and runs GuideService, which keeps the guide current.
 * Start launches one worker thread that runs Run. Run loads the cache first and, when that is
 * stale or missing, tries each source in order through ReadSource, which fetches web addresses via
 * Download before reading them. Results reach the window thread only as posted calls, which swap
 * guide_ and fire OnGuide and OnStatus. Stop raises cancel_ and the download's cancel, then joins
 * the worker; the destructor calls it.
 */
#include "app/stations/GuideService.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>

#include "app/stations/NumberText.h"
#include "app/stations/StationPlayer.h"
#include "guide/GuideCache.h"
#include "os/AtomicFile.h"
#include "os/Translation.h"

namespace app {

namespace {

using guide::UnixTime;

// How far back and ahead the guide keeps programmes.
constexpr UnixTime KeptBefore = UnixTime{2} * 3600;
constexpr UnixTime KeptAhead = UnixTime{7} * 24 * 3600;
// The worker's nice value: reading a large guide must never take time the video needs.
constexpr int WorkerNice = 10;

// Compares only the first prefix.size() characters; substr shortens itself when text is shorter,
// so a short text compares unequal rather than throwing.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool IsWebAddress(std::string_view source) {
    return StartsWith(source, "http://") || StartsWith(source, "https://");
}

// localtime_r fills a caller-owned tm, so calls from the worker and from the window thread do not
// share the static buffer std::localtime uses.
std::tm LocalTm(UnixTime time) {
    const std::time_t t = std::time_t(time);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

}  // namespace

// Any run of separators counts as one and empty pieces are dropped: "a.xml, b.xml" gives two
// addresses, and a text of only separators gives none.
std::vector<std::string> SplitGuideAddresses(std::string_view text) {
    std::vector<std::string> addresses;
    std::string current;
    for (char c : text) {
        if (c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!current.empty()) addresses.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) addresses.push_back(std::move(current));
    return addresses;
}

std::vector<guide::GuideStation> GuideStationsOf(const StationPlayer& model) {
    std::vector<guide::GuideStation> stations;
    // With an empty table count is -1 and the loop adds nothing; otherwise entry n - 1 of the
    // result belongs to station n.
    const int count = int(model.Stations().size()) - 1;  // slot 0 is not used
    for (int n = 1; n <= count; ++n) {
        guide::GuideStation station;
        if (const TPrg* record = model.StationOf(n)) station.Name = record->Name;
        if (const StationDetails* details = model.DetailsOf(n)) {
            station.Id = details->GuideId;
            station.TvgName = details->GuideName;
            // Hours, possibly with a fraction ("-1.5"); anything else moves nothing.
            try {
                std::size_t used = 0;
                // The whole text must parse, so used == size rejects "2h", and a value outside ±24
                // hours is ignored. Rounding goes away from zero: "-1.5" gives -90 minutes and
                // "0.01" gives 1 (0.6 + 0.5, truncated). An empty or unparsable text throws, and
                // the catch leaves the shift unset.
                const double hours = std::stod(details->GuideShift, &used);
                if (used == details->GuideShift.size() && hours >= -24 && hours <= 24)
                    station.ShiftMinutes = int(hours * 60 + (hours < 0 ? -0.5 : 0.5));
            } catch (const std::exception&) {}
        }
        stations.push_back(std::move(station));
    }
    return stations;
}

std::string LocalClock(UnixTime time) {
    const std::tm local = LocalTm(time);
    char text[8];
    // The % 100 keeps each field to at most two digits, so "HH:MM" and its terminator always fit
    // the eight bytes.
    std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour % 100, local.tm_min % 100);
    return text;
}

std::string NowLineText(const guide::NowAndNext& programmes) {
    if (!programmes.Now) return {};
    return os::Fill(os::Tr("now: %1\xE2\x80\x93%2 %3"),
                    {LocalClock(programmes.Now->Start), LocalClock(programmes.Now->Stop),
                     programmes.Now->Title});
}

std::string NextLineText(const guide::NowAndNext& programmes) {
    if (!programmes.Next) return {};
    return os::Fill(os::Tr("next: %1 %2"),
                    {LocalClock(programmes.Next->Start), programmes.Next->Title});
}

std::string GuideHintText(const std::string& name, const guide::NowAndNext& programmes) {
    std::string hint = name;
    // Each line is added only when its programme is known, so a station without guide data shows
    // just its name.
    if (programmes.Now) hint += "\n" + NowLineText(programmes);
    if (programmes.Next) hint += "\n" + NextLineText(programmes);
    return hint;
}

std::string GuideReadyText(const guide::ProgrammeGuide& guide) {
    std::size_t stations = 0;
    UnixTime until = 0;
    // Counts only stations with at least one programme, and takes the latest stop of all
    // programmes as the date the guide covers until.
    for (std::size_t s = 0; s < guide.StationCount(); ++s) {
        const auto programmes = guide.ProgrammesOf(s);
        if (programmes.empty()) continue;
        ++stations;
        for (const guide::Programme& p : programmes) until = std::max(until, p.Stop);
    }
    // until stays 0 only when no station has a programme, so the line then gives the count without
    // a date.
    if (until == 0)
        return os::Fill(
            os::TrPlural("Programme guide: %1 station", "Programme guide: %1 stations", stations),
            {GroupedDigits(static_cast<long long>(stations))});
    const std::tm local = LocalTm(until);
    char day[32];
    std::strftime(day, sizeof day, "%a %d.%m.", &local);
    return os::Fill(os::TrPlural("Programme guide: %1 station, until %2",
                                 "Programme guide: %1 stations, until %2", stations),
                    {GroupedDigits(static_cast<long long>(stations)), day});
}

std::vector<GuideListLine> GuideListOf(const guide::ProgrammeGuide& guide, std::size_t station,
                                       UnixTime now) {
    std::vector<GuideListLine> lines;
    // A station index past the guide's stations gives an empty list.
    if (station >= guide.StationCount()) return lines;
    std::tm midnight = LocalTm(now);
    midnight.tm_hour = midnight.tm_min = midnight.tm_sec = 0;
    // tm_isdst = -1 lets mktime work out daylight saving itself, so each day's bounds land on
    // local midnight even on a day of 23 or 25 hours.
    midnight.tm_isdst = -1;
    for (int day = 0; day < 2; ++day) {
        std::tm from = midnight, to = midnight;
        from.tm_mday += day;
        to.tm_mday += day + 1;
        // mktime normalises an overflowing tm_mday. Day 0 therefore spans today's midnight to
        // tomorrow's, and day 1 runs to the midnight after that, across month ends too.
        const UnixTime dayStart = UnixTime(std::mktime(&from));
        const UnixTime dayEnd = UnixTime(std::mktime(&to));
        bool headed = false;
        for (const guide::Programme& p : guide.ProgrammesOf(station)) {
            // Today begins with what runs past midnight from the evening before.
            const bool inDay = p.Start >= dayStart || (day == 0 && p.Stop > dayStart);
            // A programme that started before the day counts only for today. A 23:30–00:30
            // programme from last night is listed under today. One running from today's 23:30 into
            // tomorrow is listed under today and not again under tomorrow.
            if (p.Start >= dayEnd || !inDay) continue;
            // The heading is pushed only before a day's first programme, so a day without
            // programmes has no heading at all.
            if (!headed) {
                char date[32];
                std::strftime(date, sizeof date, "%a %d.%m.", &from);
                lines.push_back(
                    {os::Fill(day == 0 ? os::Tr("Today, %1") : os::Tr("Tomorrow, %1"), {date}),
                     true});
                headed = true;
            }
            const guide::ProgrammeView view = guide.View(p);
            // A line is marked current when now lies in [Start, Stop), so at the exact stop time
            // the following programme is the marked one.
            lines.push_back({LocalClock(p.Start) + "\xE2\x80\x93" + LocalClock(p.Stop) + " " +
                                 std::string(view.Title),
                             false, p.Start <= now && now < p.Stop});
        }
    }
    return lines;
}

// --- the service ---------------------------------------------------------------------------------

GuideService::GuideService(platform::PostToWindowThread post) : post_(std::move(post)) {}

GuideService::~GuideService() { Stop(); }

void GuideService::Start(std::vector<guide::GuideStation> stations, GuideSettings settings,
                         UnixTime now) {
    // Does nothing when a worker was already started, there is no cache folder, or there are no
    // stations; busy_ then keeps its value.
    if (worker_.joinable() || settings.CacheDir.empty() || stations.empty()) return;
    // busy_ is set here before the worker exists; the worker changes it only through posted calls,
    // so it is written on the window thread.
    busy_ = true;
    // The lambda captures this, so the worker must end before the object goes; the destructor's
    // Stop joins it.
    worker_ = std::thread([this, stations = std::move(stations), settings = std::move(settings),
                           now]() mutable { Run(std::move(stations), std::move(settings), now); });
}

void GuideService::Stop() {
    // Both flags are raised before the join. cancel_ is checked between sources and by the reader,
    // and downloadCancel_ by the transfer, so the join need not wait out a whole download or
    // reading.
    cancel_.store(true);
    downloadCancel_.Cancel();
    if (worker_.joinable()) worker_.join();
    // Cleared here as well, because a cancelled Run returns without posting the change.
    busy_ = false;
}

guide::NowAndNext GuideService::At(std::int32_t station, UnixTime time) const {
    // Stations are numbered from 1 and the guide indexes from 0, so station 1 is index 0. Station
    // 0, negatives and numbers past the guide give an empty result, as does having no guide yet.
    if (!guide_ || station < 1 || std::size_t(station) > guide_->StationCount()) return {};
    return guide_->At(std::size_t(station - 1), time);
}

std::span<const guide::Programme> GuideService::ProgrammesOf(std::int32_t station) const {
    if (!guide_ || station < 1 || std::size_t(station) > guide_->StationCount()) return {};
    return guide_->ProgrammesOf(std::size_t(station - 1));
}

void GuideService::Post(std::function<void()> call) {
    // Without a post function the call is dropped, so OnGuide and OnStatus never fire.
    if (post_) post_(life_.Watch(), std::move(call));
}

void GuideService::PostGuide(guide::ProgrammeGuide guide, std::string line) {
    // The guide goes into a shared pointer to const that the posted call hands to guide_; guide_
    // is assigned only inside posted calls, on the window thread.
    auto shared = std::make_shared<const guide::ProgrammeGuide>(std::move(guide));
    Post([this, shared, line = std::move(line)] {
        guide_ = shared;
        if (OnGuide) OnGuide();
        // An empty line, as for a stale cache being shown, swaps the guide and fires OnGuide but
        // says nothing.
        if (OnStatus && !line.empty()) OnStatus(line);
    });
}

void GuideService::PostStatus(std::string line) {
    Post([this, line = std::move(line)] {
        if (OnStatus) OnStatus(line);
    });
}

void GuideService::Run(std::vector<guide::GuideStation> stations, GuideSettings settings,
                       UnixTime now) {
    // This thread only: the window thread keeps its own priority.
    setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), WorkerNice);
    std::error_code ignored;
    // A folder that cannot be made is ignored: loading and saving the cache then fail quietly, and
    // the sources are still tried.
    std::filesystem::create_directories(settings.CacheDir, ignored);
    const std::string cachePath = settings.CacheDir + GuideCacheName;

    // The cache first: the guide shows at once, and a fresh one is all there is to do.
    bool fresh = false;
    if (auto cached = guide::LoadGuideCache(cachePath, stations)) {
        // The cache is fresh only when it holds programmes and is younger than RefreshHours. With
        // 12 hours, a cache read 5 h ago gives 18000 < 43200, so it is fresh. A negative age
        // (clock set back) makes it stale, and so does a negative setting, which is taken as 0.
        const UnixTime age = now - cached->ReadAt;
        fresh = !cached->Guide.Empty() && age >= 0 &&
                age < UnixTime(std::max(0, settings.RefreshHours)) * 3600;
        if (!cached->Guide.Empty()) {
            // A stale cache is still put in place so the list has programmes meanwhile, but
            // without a status line, since a reading follows.
            std::string line = fresh ? GuideReadyText(cached->Guide) : std::string();
            PostGuide(std::move(cached->Guide), std::move(line));
        }
    }
    // Nothing more is needed when the cache is fresh, there are no sources, or Stop came; busy_ is
    // cleared through the window thread.
    if (fresh || settings.Sources.empty() || cancel_.load()) {
        Post([this] { busy_ = false; });
        return;
    }

    const guide::GuideWindow window{now - KeptBefore, now + KeptAhead};
    std::string error;
    // Sources are tried in order until one reads. error keeps only the latest failure's message,
    // which is what the user is told if all of them fail.
    for (const std::string& source : settings.Sources) {
        if (cancel_.load()) break;
        std::string sourceError;
        std::optional<guide::ProgrammeGuide> read =
            ReadSource(source, stations, settings, window, sourceError);
        if (!read) {
            error = sourceError;
            continue;
        }
        // Kept for the next start; a cache that cannot be written only costs that start a reading.
        guide::SaveGuideCache(cachePath, *read, stations, now);
        std::string line = GuideReadyText(*read);
        PostGuide(std::move(*read), std::move(line));
        Post([this] { busy_ = false; });
        return;
    }
    if (cancel_.load()) return;
    PostStatus(
        os::Fill(os::Tr("Programme guide not updated: %1; the previous one is kept"), {error}));
    Post([this] { busy_ = false; });
}

std::optional<guide::ProgrammeGuide> GuideService::ReadSource(
    const std::string& source, const std::vector<guide::GuideStation>& stations,
    const GuideSettings& settings, guide::GuideWindow window, std::string& error) {
    // The AtomicFile lives until this call returns, so the downloaded file stays in place while
    // the reader uses its temporary path; it is never committed.
    std::optional<os::AtomicFile> fetched;
    std::string path;
    if (IsWebAddress(source)) {
        // Fetched beside the cache and read from there; the file goes again once read.
        try {
            fetched.emplace(settings.CacheDir + "fetched-guide");
        } catch (const std::exception& e) {
            error = e.what();
            return std::nullopt;
        }
        PostStatus(os::Tr("Programme guide: fetching\xE2\x80\xA6"));
        if (!Download(source, *fetched, settings, error)) return std::nullopt;
        path = fetched->TemporaryPath();
    } else {
        path = StartsWith(source, "file://") ? source.substr(7) : source;
    }
    PostStatus(os::Tr("Programme guide: reading\xE2\x80\xA6"));
    // cancel_ is handed to the reader so that Stop can end a long reading midway.
    guide::GuideReadResult read = guide::ReadGuideFile(path, stations, window, &cancel_);
    if (!read.Guide) {
        // A reader failure without a message still gives the user a reason.
        error = read.Error.empty() ? os::Tr("the guide could not be read") : read.Error;
        return std::nullopt;
    }
    return std::move(read.Guide);
}

bool GuideService::Download(const std::string& address, os::AtomicFile& file,
                            const GuideSettings& settings, std::string& error) {
    // The transfer runs on a thread of its own while this one tells how far it got.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    os::DownloadResult result;
    // The lambda captures locals by reference, and the join below keeps them alive until the
    // transfer is over. Exceptions are caught into r.Error so none escape the thread.
    std::thread transfer([&] {
        os::DownloadResult r;
        try {
            r = os::DownloadInto(address, file, settings.Timeouts, &downloadCancel_,
                                 settings.MaxDownloadBytes);
        } catch (const std::exception& e) {
            r.Error = e.what();
        }
        // result and done are set together under the mutex, so the waiting loop never sees done
        // without the result.
        std::lock_guard lock(mutex);
        result = std::move(r);
        done = true;
        finished.notify_one();
    });
    long long shownMb = -1;
    {
        std::unique_lock lock(mutex);
        // Wakes when done is set or every 250 ms. On each timeout it checks the temporary file's
        // size and posts only when the whole-megabyte count changes, so 3.2 then 3.9 MB post once,
        // as 3. A file not yet created fails stat and is skipped.
        while (!finished.wait_for(lock, std::chrono::milliseconds(250), [&] { return done; })) {
            struct stat st {};
            if (::stat(file.TemporaryPath().c_str(), &st) != 0) continue;
            // Shifting by 20 divides by 1,048,576, rounding down.
            const long long mb = (long long)(st.st_size >> 20);
            if (mb == shownMb) continue;
            shownMb = mb;
            PostStatus(os::Fill(os::Tr("Programme guide: fetching\xE2\x80\xA6 %1 MB"),
                                {std::to_string(mb)}));
        }
    }
    // The join comes after done was seen, so it waits only for the transfer thread's own exit.
    transfer.join();
    // A failed transfer without a message still gets a reason for the user.
    if (!result.Ok) error = result.Error.empty() ? os::Tr("the transfer failed") : result.Error;
    return result.Ok;
}

}  // namespace app
