/*
 * Keeps the thread's timers in one vector keyed by window and id, with due times read from the
 * Clock given at construction. Set adds or restarts a timer. TakeDue is polled to collect every
 * timer at or past its due time and push each one a period past now. NextDue gives the earliest
 * due time, so a caller can decide how long to wait. ProcOf looks a key up again afterwards, so a
 * timer killed in between yields nullopt.
 */
#include "platform/TimerQueue.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace platform {

namespace {
// A period of 0 still waits a millisecond, so a zero timer cannot starve the loop.
std::uint64_t DueAfter(std::uint64_t now, unsigned periodMs) {
    return now + std::max(1u, periodMs);
}

// Ids the program does not choose itself stay clear of the small ids windows use.
constexpr std::uintptr_t FirstOwnTimerId = 0x10000;
}  // namespace

std::uintptr_t TimerQueue::Set(WindowHandle window, std::uintptr_t id, unsigned periodMs,
                               TimerProc proc) {
    // Only windowless calls with id 0 draw from the counter, so the first such call returns
    // FirstOwnTimerId + 1.
    if (IsNull(window) && id == 0) id = FirstOwnTimerId + nextOwnId_++;
    if (IsNull(window) && !proc)
        throw std::invalid_argument("a timer without window needs a procedure");
    TimerKey key{window, id};
    std::uint64_t due = DueAfter(clock_.NowMs(), periodMs);
    // An existing key is restarted in place rather than added again, so each key appears at most
    // once.
    for (Timer& t : timers_)
        if (t.Key == key) {
            t.Period = periodMs;
            t.Due = due;
            t.Proc = std::move(proc);
            return id;
        }
    timers_.push_back(Timer{key, periodMs, due, std::move(proc)});
    return id;
}

bool TimerQueue::Kill(WindowHandle window, std::uintptr_t id) {
    TimerKey key{window, id};
    return std::erase_if(timers_, [&](const Timer& t) { return t.Key == key; }) > 0;
}

void TimerQueue::KillAllOf(WindowHandle window) {
    std::erase_if(timers_, [window](const Timer& t) { return t.Key.Window == window; });
}

std::vector<TimerKey> TimerQueue::TakeDue() {
    std::uint64_t now = clock_.NowMs();
    std::vector<TimerKey> due;
    for (Timer& t : timers_)
        if (t.Due <= now) {
            // Rescheduled from now, not from the old due time: with period 100, due 1000 and a
            // poll at 1350, the next due time is 1450, with a single tick.
            t.Due = DueAfter(now, t.Period);
            due.push_back(t.Key);
        }
    return due;
}

std::optional<TimerProc> TimerQueue::ProcOf(const TimerKey& key) const {
    auto it =
        std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.Key == key; });
    if (it == timers_.end()) return std::nullopt;
    return it->Proc;
}

std::optional<std::uint64_t> TimerQueue::NextDue() const {
    if (timers_.empty()) return std::nullopt;
    // The earliest due time may already lie in the past; callers then get a time at or before now.
    return std::min_element(timers_.begin(), timers_.end(),
                            [](const Timer& a, const Timer& b) { return a.Due < b.Due; })
        ->Due;
}

}  // namespace platform
