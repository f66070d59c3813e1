#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/Exceptions.h"

namespace framework {

class TComponent;

// "Class TFoo not found".
class EClassNotFound : public Exception {
public:
    using Exception::Exception;
};

// Class names of a form description → factories. A factory creates the component with the
// given owner, which then owns it.
class ClassRegistry {
public:
    using Factory = std::function<TComponent*(TComponent* owner)>;

    // The registry the program's classes register in.
    static ClassRegistry& Default();

    // Registering a name again replaces its factory.
    void Register(std::string className, Factory factory);

    template <typename T>
    void Register(std::string className) {
        Register(std::move(className),
                 [](TComponent* owner) -> TComponent* { return new T(owner); });
    }

    bool Contains(std::string_view className) const { return Find(className) != nullptr; }
    // Creates a component of the named class, owned by owner (which must not be null).
    TComponent& Create(std::string_view className, TComponent& owner) const;

private:
    struct Entry {
        std::string ClassName;
        Factory Create;
    };
    const Entry* Find(std::string_view className) const;

    std::vector<Entry> entries_;
};

}  // namespace framework
