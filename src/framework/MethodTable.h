#pragma once

#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace framework {

// The handlers a root form publishes by name, so that a form description can bind
// "OnClick = btnPlayClick". Each handler keeps its exact signature (as std::function<Sig>
// inside std::any): an event accepts only a handler of its own signature.
class MethodTable {
public:
    struct Method {
        std::string Name;
        std::any Handler;  // std::function<Signature>
    };

    template <typename Signature>
    void Add(std::string name, std::function<Signature> handler) {
        AddErased(std::move(name), std::any(std::move(handler)));
    }

    // A member function of the form: Methods().Add("btnPlayClick", this, &TFormTV::btnPlayClick).
    template <typename C, typename R, typename... Args>
    void Add(std::string name, C* object, R (C::*method)(Args...)) {
        Add<R(Args...)>(std::move(name), std::function<R(Args...)>([object, method](Args... args) {
                            return (object->*method)(std::forward<Args>(args)...);
                        }));
    }

    // The handler published under this name (names compare without regard to case), or null.
    const Method* Find(std::string_view name) const;
    const std::vector<Method>& All() const { return methods_; }

private:
    void AddErased(std::string name, std::any handler);

    std::vector<Method> methods_;
};

}  // namespace framework
