#pragma once

#include <map>

#include "platform/WindowTypes.h"

namespace platform {

// The thread hooks that hear of window creation, activation and destruction. The newest hook
// hears first.
class CbtHooks {
public:
    HookId Add(CbtHook hook);
    void Remove(HookId id);
    void Notify(int code, WindowHandle window) const;

private:
    std::map<HookId, CbtHook> hooks_;
    HookId nextId_ = 1;
};

}  // namespace platform
