#pragma once

// Drives a nested modal loop (a menu, a message form) from a test: the steps run one per pump
// round from inside whatever loop is pumping, each as a message posted to a hidden window. The
// hand-driven clock moves on by `stepMs` before each step, so timers that come due fire in the
// same round. When the steps run out and the loop still runs a few rounds later, the script asks the window
// system to quit, which ends every modal loop: the test then fails on FailsafeUsed() instead
// of hanging.

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/WindowSystem.h"

namespace testsupport {

class LoopScript {
public:
    LoopScript(platform::WindowSystem& ws, platform::ManualClock& clock, unsigned stepMs = 10)
        : ws_(ws), clock_(clock), stepMs_(stepMs) {
        platform::CreateParams p;
        p.ClassName = "LoopScript";
        p.Style = platform::WS_POPUP;
        p.Bounds = platform::Rect{0, 0, 1, 1};
        p.Proc = platform::MakeWndProc([this](platform::WindowHandle h, platform::UINT msg,
                                              platform::WPARAM wp, platform::LPARAM lp) {
            if (msg == platform::WM_USER) {
                Next();
                return platform::LRESULT(0);
            }
            return ws_.DefWindowProc(h, msg, wp, lp);
        });
        window_ = ws_.CreateWindow(p);
    }
    ~LoopScript() { Stop(); }
    LoopScript(const LoopScript&) = delete;
    LoopScript& operator=(const LoopScript&) = delete;

    LoopScript& Then(std::function<void()> step) {
        steps_.push_back(std::move(step));
        return *this;
    }
    // Posts the first step; it runs in the next pump round.
    void Start() { ws_.PostMessage(window_, platform::WM_USER); }
    // Drops the steps not run yet (for a test that pumps on after its loop ended).
    void Stop() {
        if (ws_.IsWindow(window_)) ws_.DestroyWindow(window_);
    }
    bool FailsafeUsed() const { return failsafeUsed_; }
    std::size_t StepsRun() const { return next_; }

private:
    void Next() {
        clock_.Advance(stepMs_);
        if (next_ < steps_.size()) {
            auto step = steps_[next_++];
            step();
            ws_.PostMessage(window_, platform::WM_USER);
            return;
        }
        // Input queued by the last step is handled in the round after it; give the loop a few
        // rounds to end by itself before pulling the plug.
        if (++idleRounds_ <= kGraceRounds) {
            ws_.PostMessage(window_, platform::WM_USER);
            return;
        }
        failsafeUsed_ = true;
        ws_.PostQuitMessage(0);
    }

    platform::WindowSystem& ws_;
    platform::ManualClock& clock_;
    unsigned stepMs_;
    platform::WindowHandle window_{};
    std::vector<std::function<void()>> steps_;
    std::size_t next_ = 0;
    bool failsafeUsed_ = false;
    int idleRounds_ = 0;
    static constexpr int kGraceRounds = 3;
};

}  // namespace testsupport
