#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app/stations/LogoCache.h"
#include "app/stations/LogoPicture.h"
#include "app/stations/LogoSource.h"
#include "os/HttpDownload.h"
#include "platform/Bitmap32.h"
#include "platform/ThreadContract.h"

namespace app {

struct PlaylistLogoSettings {
    // The logo cache's folder, ending with "/".
    std::string CacheFolder;
    // The squares the window shows logos in, in pixels; a fetched logo is scaled and kept at each.
    std::vector<int> Sides;
    // How many of those pixels make one of the window's logical pixels: the pictures are marked
    // with it, so a high-density window draws them pixel for pixel.
    double PictureScale = 1.0;
    LogoFetchLimits Fetch;
    LogoPictureLimits Picture;
    // Transfers at once: enough that one slow server does not hold up the rest, few enough
    // that a long list does not flood the network or the server.
    int Transfers = 3;
    // A logo that could not be fetched is not asked for again before this has passed.
    std::chrono::seconds RetryAfter{std::chrono::hours(12)};
    // Fetches one start makes at most, whatever the user scrolls through.
    int MaxFetchesPerStart = 300;
    // Logos asked for and waiting; the oldest request goes when a newer one would pass this
    // (rows scrolled past no longer need theirs first).
    std::size_t MaxWaiting = 64;
    // The list's own logos fetched in turn, after those asked for, at most this many.
    std::size_t MaxInTurn = 60;
    // Scaled pictures kept in memory; past it they are read again from the cache as needed.
    std::size_t MaxHeldPictures = 2000;
};

// The logos a playlist names by tvg-logo: fetched off the window thread a few at a time, only
// when something asks for them (the presets, the current station, the rows the browser shows)
// and then the list's first stations in turn; decoded within limits, scaled to the sizes the
// window shows and kept in the cache, so the next start needs no network. A failed fetch is
// noted and not tried again for a while. What arrives reaches the window thread through `post`.
class PlaylistLogos {
public:
    PlaylistLogos(platform::PostToWindowThread post, PlaylistLogoSettings settings);
    ~PlaylistLogos();
    PlaylistLogos(const PlaylistLogos&) = delete;
    PlaylistLogos& operator=(const PlaylistLogos&) = delete;

    // Window thread. The logo of an address was fetched and is in place.
    std::function<void(const std::string& address)> OnLogo;

    // Window thread. The address's logo at `side`, from memory or the cache; null while there
    // is none. Good until the next call.
    const platform::Bitmap32* Picture(const std::string& address, int side);
    // Window thread. The cache file of the address's logo at `side`; "" while there is none.
    std::string PictureFile(const std::string& address, int side) const;
    // Window thread. Asks for the address's logo: fetched soon, before those asked for earlier,
    // unless it is in the cache, failed lately, or the start fetched its share.
    void Want(const std::string& address);
    // Window thread. The list's logos, in its order, fetched after all asked for.
    void WantInTurn(const std::vector<std::string>& addresses);
    // Ends the work: transfers stop within moments and the threads are joined. Window thread.
    void Stop();
    // Nothing is waiting or being fetched. Window thread.
    bool Idle() const { return pending_ == 0; }

private:
    enum class State { Unknown, Waiting, Done, Failed, Skipped };
    struct Entry {
        State Is = State::Unknown;
        // Per side: the picture, or nothing when the cache had none the last time it was read.
        std::map<int, std::optional<platform::Bitmap32>> Sides;
    };
    struct Outcome {
        State Is = State::Failed;
        std::vector<platform::Bitmap32> Pictures;
    };

    bool Enqueue(const std::string& address, bool first);
    void StartWorkers();
    void Work();
    Outcome Fetch(const std::string& address);
    Outcome FetchOnce(const std::string& address);
    void Finished(const std::string& address, Outcome outcome);
    void DropHeldPictures();

    platform::PostToWindowThread post_;
    PlaylistLogoSettings settings_;
    LogoCache cache_;

    // The window thread's.
    std::unordered_map<std::string, Entry> entries_;
    std::size_t pending_ = 0;
    std::size_t held_ = 0;

    // Shared with the workers, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> asked_;   // newest first
    std::deque<std::string> inTurn_;  // in list order
    bool stop_ = false;

    std::vector<std::thread> workers_;
    std::once_flag tidied_;
    std::atomic<int> fetches_{0};
    os::DownloadCancel cancel_;
    platform::LifeToken life_;
};

}  // namespace app
