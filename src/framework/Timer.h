#pragma once

#include <cstdint>
#include <string>

#include "framework/Component.h"
#include "framework/Event.h"

namespace framework {

class ClassRegistry;

// Calls OnTimer every Interval milliseconds while Enabled, through a window-system timer (so
// it keeps ticking inside modal loops). It starts once its form description is read.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    std::string ClassName() const override { return "TTimer"; }
    const PropertyTable& Properties() const override;
    static const PropertyTable& ClassProperties();

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned ms);
    // Assigns the handler and starts the period afresh.
    void SetOnTimer(TNotifyEvent::Handler handler);
    // Whether a window-system timer runs for it now.
    bool Running() const { return timerId_ != 0; }

    void Loaded() override;

    TNotifyEvent OnTimer;

protected:
    // One tick: runs OnTimer; an exception from it goes to the application's error box.
    virtual void Timer();

private:
    void UpdateTimer();
    void Start();
    void Stop();

    bool enabled_ = true;
    unsigned interval_ = 1000;
    std::uintptr_t timerId_ = 0;
};

void RegisterTimerClasses(ClassRegistry& registry);

}  // namespace framework
