/*
 * Ties TTimer's Enabled, Interval and OnTimer to one window-system timer. Each setter goes through
 * UpdateTimer, which kills any running timer and starts a new one unless the component is still
 * being read. A timer read from a description starts only in Loaded, and the destructor kills the
 * timer so that its callback, which holds this, cannot fire after destruction.
 */
#include "framework/Timer.h"

#include "framework/ClassRegistry.h"
#include "framework/ControlHooks.h"
#include "framework/PropertyTable.h"
#include "platform/WindowSystem.h"

namespace framework {

using platform::WindowSystem;

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
    // Made by the reader for a description: Loaded starts it.
    if (owner == nullptr || !owner->Loading()) UpdateTimer();
}

TTimer::~TTimer() { Stop(); }

const PropertyTable& TTimer::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(TComponent::ClassProperties());
        // The defaults given here, true and 1000, match the field initialisers.
        t.Bool("Enabled", &TTimer::Enabled, &TTimer::SetEnabled, true);
        t.Int("Interval", &TTimer::Interval, &TTimer::SetInterval, 1000);
        t.Event("OnTimer", &TTimer::OnTimer);
        return t;
    }();
    return table;
}
const PropertyTable& TTimer::Properties() const { return ClassProperties(); }

void TTimer::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned ms) {
    if (interval_ == ms) return;
    interval_ = ms;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent::Handler handler) {
    OnTimer = std::move(handler);
    UpdateTimer();
}

void TTimer::Loaded() {
    TComponent::Loaded();
    // The reader still marks us as loading here, but every value is in: start now.
    Stop();
    // UpdateTimer would not start the timer here because Loading() is still true, so Start is
    // called directly.
    Start();
}

void TTimer::UpdateTimer() {
    Stop();
    // A timer read from a description waits for Loaded.
    if (!Loading()) Start();
}

void TTimer::Start() {
    // A disabled timer, a zero interval or no window system leaves timerId_ at 0, so Running()
    // reports false.
    if (!enabled_ || interval_ == 0 || !WindowSystem::HasCurrent()) return;
    timerId_ = WindowSystem::Current().SetTimer(
        platform::NullWindow, 0, interval_,
        [this](platform::WindowHandle, std::uintptr_t) { Timer(); });
}

void TTimer::Stop() {
    if (timerId_ == 0) return;
    // Without a window system there is nothing to kill, and the id is only forgotten.
    if (WindowSystem::HasCurrent())
        WindowSystem::Current().KillTimer(platform::NullWindow, timerId_);
    timerId_ = 0;
}

void TTimer::Timer() {
    try {
        // Only std::exception is caught and passed on; the tick itself never throws it out to the
        // window system.
        OnTimer(this);
    } catch (const std::exception& e) {
        ControlHooks::HandleException(e);
    }
}

void RegisterTimerClasses(ClassRegistry& registry) { registry.Register<TTimer>("TTimer"); }

}  // namespace framework
