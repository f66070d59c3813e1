/*
 * Keeps hooks in a map keyed by increasing ids; Notify walks it backwards, so the most recently
 * added hook runs first.
 */
#include "platform/CbtHooks.h"

#include <utility>

namespace platform {

HookId CbtHooks::Add(CbtHook hook) {
    HookId id = nextId_++;
    hooks_.emplace(id, std::move(hook));
    return id;
}

void CbtHooks::Remove(HookId id) { hooks_.erase(id); }

void CbtHooks::Notify(int code, WindowHandle window) const {
    for (auto it = hooks_.rbegin(); it != hooks_.rend(); ++it) it->second(code, window);
}

}  // namespace platform
