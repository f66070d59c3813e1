#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start. The window system takes its time from here, so tests
// can drive timers and double clicks by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint64_t NowMs() const = 0;
};

class SteadyClock final : public Clock {
public:
    std::uint64_t NowMs() const override;
};

class ManualClock final : public Clock {
public:
    explicit ManualClock(std::uint64_t start = 1000) : now_(start) {}
    std::uint64_t NowMs() const override { return now_.load(); }
    void Advance(std::uint64_t ms) { now_ += ms; }
    void Set(std::uint64_t ms) { now_ = ms; }

private:
    std::atomic<std::uint64_t> now_;
};

}  // namespace platform
