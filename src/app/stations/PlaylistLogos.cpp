/*
 * Fetches station logos on a few low-priority worker threads, scales them to each side in
 * settings_.Sides and stores them in the cache, handing each result back to the window thread. The
 * window thread's Want and WantInTurn mark an address Waiting in entries_ and push it onto asked_
 * (newest first) or inTurn_ (list order) under mutex_. Workers take from asked_ before inTurn_,
 * run Fetch and post Finished, so entries_, pending_ and held_ are only touched on the window
 * thread. Picture reads pictures lazily from memory or the cache. The destructor calls Stop, which
 * must end every worker before the members they use go away.
 */
#include "app/stations/PlaylistLogos.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <exception>

#include "app/stations/LogoScaler.h"

namespace app {

namespace {

// The workers' nice value: a logo must never take time the video needs.
constexpr int WorkerNice = 10;

}  // namespace

PlaylistLogos::PlaylistLogos(platform::PostToWindowThread post, PlaylistLogoSettings settings)
    : post_(std::move(post)), settings_(std::move(settings)), cache_(settings_.CacheFolder) {
    // StartWorkers starts exactly this many threads, so a setting of 0 becomes 1 and 20 becomes 8.
    settings_.Transfers = std::clamp(settings_.Transfers, 1, 8);
}

PlaylistLogos::~PlaylistLogos() { Stop(); }

// --- the window thread -----------------------------------------------------------------------

const platform::Bitmap32* PlaylistLogos::Picture(const std::string& address, int side) {
    if (settings_.CacheFolder.empty() || !IsFetchableLogoAddress(address)) return nullptr;
    // operator[] gives a new address an Unknown entry.
    Entry& entry = entries_[address];
    auto found = entry.Sides.find(side);
    if (found == entry.Sides.end()) {
        // Clearing every entry here makes pointers returned by earlier calls dangle, which is why
        // a picture is good only until the next call.
        if (held_ >= settings_.MaxHeldPictures) DropHeldPictures();
        std::optional<platform::Bitmap32> loaded = cache_.Load(address, side);
        if (loaded) {
            loaded->SetScale(settings_.PictureScale);
            ++held_;
        }
        // A side the cache lacks is stored as an empty optional, so the cache is not read again
        // for it until DropHeldPictures or Finished clears the entry; held_ counts real pictures
        // only.
        found = entries_[address].Sides.emplace(side, std::move(loaded)).first;
    }
    return found->second ? &*found->second : nullptr;
}

std::string PlaylistLogos::PictureFile(const std::string& address, int side) const {
    if (settings_.CacheFolder.empty() || !IsFetchableLogoAddress(address)) return {};
    // The path is given only while the cache holds that side's file.
    return cache_.Has(address, side) ? cache_.PicturePath(address, side) : std::string();
}

void PlaylistLogos::DropHeldPictures() {
    // Read again from the cache when next shown; a few hundred bytes each.
    for (auto& [address, entry] : entries_) entry.Sides.clear();
    // Empty markers were cleared too, so a side the cache lacked is looked for again next time.
    held_ = 0;
}

void PlaylistLogos::Want(const std::string& address) {
    if (Enqueue(address, true)) StartWorkers();
}

void PlaylistLogos::WantInTurn(const std::vector<std::string>& addresses) {
    std::size_t queued = 0;
    for (const std::string& address : addresses) {
        // Only addresses actually queued count: with MaxInTurn 60, cached or already known ones do
        // not use up the 60.
        if (queued >= settings_.MaxInTurn) break;
        if (Enqueue(address, false)) ++queued;
    }
    if (queued > 0) StartWorkers();
}

bool PlaylistLogos::Enqueue(const std::string& address, bool first) {
    if (settings_.CacheFolder.empty() || settings_.Sides.empty() ||
        !IsFetchableLogoAddress(address))
        return false;
    Entry& entry = entries_[address];
    // Waiting, Done, Failed and Skipped addresses are not queued again this run; only an address
    // dropped from asked_ returns to Unknown.
    if (entry.Is != State::Unknown) return false;
    // A single missing side means the logo is fetched again for every side.
    const bool cached = std::all_of(settings_.Sides.begin(), settings_.Sides.end(),
                                    [&](int side) { return cache_.Has(address, side); });
    if (cached) {
        entry.Is = State::Done;
        return false;
    }
    std::optional<std::string> dropped;
    {
        std::lock_guard lock(mutex_);
        // After Stop nothing is queued, so pending_ is not raised for work no worker would take.
        if (stop_) return false;
        if (first) {
            asked_.push_front(address);
            // With MaxWaiting 64, the 65th request pushes out the oldest one at the back.
            if (asked_.size() > settings_.MaxWaiting) {
                dropped = std::move(asked_.back());
                asked_.pop_back();
            }
        } else {
            inTurn_.push_back(address);
        }
    }
    entry.Is = State::Waiting;
    ++pending_;
    if (dropped) {
        // Asked for again when it is shown again.
        entries_[*dropped].Is = State::Unknown;
        // The dropped address's count is undone here, so Idle stays true to what is really
        // waiting.
        --pending_;
    }
    wake_.notify_one();
    return true;
}

void PlaylistLogos::StartWorkers() {
    while (int(workers_.size()) < settings_.Transfers) workers_.emplace_back([this] { Work(); });
}

void PlaylistLogos::Stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        asked_.clear();
        inTurn_.clear();
    }
    // Cancelling aborts running transfers; each worker sees stop_ on waking or cancel_ after its
    // fetch and returns without posting, so join does not wait long.
    cancel_.Cancel();
    wake_.notify_all();
    for (std::thread& worker : workers_)
        if (worker.joinable()) worker.join();
    workers_.clear();
}

void PlaylistLogos::Finished(const std::string& address, Outcome outcome) {
    // The guard keeps pending_ from wrapping below zero.
    if (pending_ > 0) --pending_;
    Entry& entry = entries_[address];
    entry.Is = outcome.Is;
    if (outcome.Is != State::Done) return;
    // What was read of the cache before (nothing, most likely) is out of date now.
    for (auto& [side, picture] : entry.Sides)
        if (picture) --held_;
    entry.Sides.clear();
    // Pictures pair with Sides by index because FetchOnce built them in Sides order.
    for (std::size_t i = 0; i < outcome.Pictures.size() && i < settings_.Sides.size(); ++i) {
        outcome.Pictures[i].SetScale(settings_.PictureScale);
        entry.Sides.emplace(settings_.Sides[i], std::move(outcome.Pictures[i]));
        ++held_;
    }
    if (OnLogo) OnLogo(address);
}

// --- the workers -------------------------------------------------------------------------------

void PlaylistLogos::Work() {
    // Given a thread id, Linux applies this nice value to this worker thread alone.
    setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), WorkerNice);
    // The first worker tidies the cache once; the others wait in call_once until it is done.
    std::call_once(tidied_, [this] { cache_.RemoveLeftovers(); });
    for (;;) {
        std::string address;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !asked_.empty() || !inTurn_.empty(); });
            if (stop_) return;
            // Addresses asked for go before the list's own, whatever order they were queued in.
            std::deque<std::string>& from = asked_.empty() ? inTurn_ : asked_;
            address = std::move(from.front());
            from.pop_front();
        }
        Outcome outcome = Fetch(address);
        // After Stop the outcome is dropped, not posted.
        if (cancel_.Cancelled()) return;
        if (post_)
            post_(life_.Watch(),
                  [this, address = std::move(address), outcome = std::move(outcome)]() mutable {
                      Finished(address, std::move(outcome));
                  });
    }
}

PlaylistLogos::Outcome PlaylistLogos::Fetch(const std::string& address) {
    try {
        // An exception becomes Skipped, which notes no failure in the cache, so the next start may
        // try again.
        return FetchOnce(address);
    } catch (const std::exception&) {
        // Out of memory scaling, most likely: no logo this time, and no note against the address.
        return Outcome{State::Skipped, {}};
    }
}

PlaylistLogos::Outcome PlaylistLogos::FetchOnce(const std::string& address) {
    // A recent failure answers at once, without a transfer and without using the start's share.
    if (cache_.FailedRecently(address, settings_.RetryAfter)) return Outcome{State::Failed, {}};
    // fetch_add counts across all workers: with 300 allowed, the 301st attempt is Skipped; failed
    // attempts count too.
    if (fetches_.fetch_add(1) >= settings_.MaxFetchesPerStart) return Outcome{State::Skipped, {}};
    const LogoBytes bytes = FetchLogoBytes(address, cache_.Folder(), settings_.Fetch, &cancel_);
    DecodedLogo decoded;
    if (bytes.Ok)
        decoded = DecodeLogoPicture(bytes.Bytes, settings_.Picture);
    else
        decoded.Error = bytes.Error;
    if (!decoded.Picture) {
        // A cancelled transfer says nothing about the server.
        if (!cancel_.Cancelled()) cache_.NoteFailure(address, decoded.Error);
        return Outcome{State::Failed, {}};
    }
    Outcome outcome{State::Done, {}};
    // Every side is scaled from the one decoded picture and saved as it is made.
    for (const int side : settings_.Sides) {
        outcome.Pictures.push_back(FitLogo(*decoded.Picture, side));
        cache_.Save(address, outcome.Pictures.back());
    }
    cache_.ClearFailure(address);
    return outcome;
}

}  // namespace app
