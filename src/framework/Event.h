#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "framework/Persistent.h"

namespace framework {

template <typename Signature>
class TEvent;

// An event property: a handler that may be unassigned. A handler bound from a form
// description keeps its name, so that the writer can store the binding again.
template <typename R, typename... Args>
class TEvent<R(Args...)> {
public:
    using Signature = R(Args...);
    using Handler = std::function<Signature>;

    TEvent() = default;
    TEvent(Handler handler) : handler_(std::move(handler)) {}  // NOLINT: assignable like a field

    TEvent& operator=(Handler handler) {
        handler_ = std::move(handler);
        name_.clear();
        return *this;
    }

    // Binds a handler that the root form published under a name.
    void Bind(std::string name, Handler handler) {
        handler_ = std::move(handler);
        name_ = handler_ ? std::move(name) : std::string();
    }
    void Clear() {
        handler_ = nullptr;
        name_.clear();
    }

    bool Assigned() const { return static_cast<bool>(handler_); }
    // The handler when it is a callable of type F (a plain function pointer, say), else null:
    // lets whoever assigned a handler recognise it later.
    template <typename F>
    const F* Target() const {
        return handler_.template target<F>();
    }
    explicit operator bool() const { return Assigned(); }
    // The name the handler was bound by; empty for a handler assigned in code.
    const std::string& HandlerName() const { return name_; }

    // Calls the handler; an unassigned event does nothing (and returns R's default).
    R operator()(Args... args) const {
        if (!handler_) {
            if constexpr (std::is_void_v<R>) {
                return;
            } else {
                return R{};
            }
        }
        return handler_(std::forward<Args>(args)...);
    }

private:
    Handler handler_;
    std::string name_;
};

using TNotifyEvent = TEvent<void(TObject* sender)>;

}  // namespace framework
