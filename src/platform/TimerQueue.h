#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Clock.h"
#include "platform/WindowTypes.h"

namespace platform {

struct TimerKey {
    WindowHandle Window = NullWindow;
    std::uintptr_t Id = 0;
    friend bool operator==(const TimerKey&, const TimerKey&) = default;
};

// The window thread's timers, with their due times on a Clock. A timer that comes due late,
// however late, ticks once: the next tick is a whole period after the late one, never a burst
// of the ticks that were missed.
class TimerQueue {
public:
    explicit TimerQueue(const Clock& clock) : clock_(clock) {}

    // Starts the timer, or restarts it with the new period and procedure when it exists. A
    // windowless timer with id 0 gets an id of its own; that id is returned.
    std::uintptr_t Set(WindowHandle window, std::uintptr_t id, unsigned periodMs, TimerProc proc);
    bool Kill(WindowHandle window, std::uintptr_t id);
    void KillAllOf(WindowHandle window);

    // The timers due now, each rescheduled a period from now.
    std::vector<TimerKey> TakeDue();
    // The procedure of a running timer (empty for a window's WM_TIMER timer); nullopt once it
    // was killed.
    std::optional<TimerProc> ProcOf(const TimerKey& key) const;
    // When the earliest timer comes due; nullopt without timers.
    std::optional<std::uint64_t> NextDue() const;

private:
    struct Timer {
        TimerKey Key;
        unsigned Period;
        std::uint64_t Due;
        TimerProc Proc;
    };

    const Clock& clock_;
    std::vector<Timer> timers_;
    std::uintptr_t nextOwnId_ = 1;
};

}  // namespace platform
