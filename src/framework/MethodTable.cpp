#include "framework/MethodTable.h"

#include "framework/IdentMap.h"

namespace framework {

void MethodTable::AddErased(std::string name, std::any handler) {
    // Publishing a name again replaces the handler: the last registration wins.
    for (Method& method : methods_) {
        if (SameText(method.Name, name)) {
            method.Handler = std::move(handler);
            return;
        }
    }
    methods_.push_back(Method{std::move(name), std::move(handler)});
}

const MethodTable::Method* MethodTable::Find(std::string_view name) const {
    for (const Method& method : methods_) {
        if (SameText(method.Name, name)) return &method;
    }
    return nullptr;
}

}  // namespace framework
