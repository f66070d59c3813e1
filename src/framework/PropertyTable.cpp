/*
 * Implements lookup, registration and the storage test for a class's published property table. Add
 * keeps names unique under SameText: registering a name already present overwrites that entry in
 * its existing slot. The writer's order therefore stays that of first registration, while the
 * newer accessor and default take effect. Find walks the same vector linearly. IsStored dispatches
 * on Kind to the accessor alternative that kind was registered with.
 */
#include "framework/PropertyTable.h"

#include <utility>

namespace framework {

// Returns a pointer into the vector, which stays valid only until a later Add appends and the
// vector reallocates.
const PropertyInfo* PropertyTable::Find(std::string_view name) const {
    for (const PropertyInfo& info : properties_) {
        if (SameText(info.Name, name)) return &info;
    }
    return nullptr;
}

PropertyTable& PropertyTable::Add(PropertyInfo info) {
    for (PropertyInfo& existing : properties_) {
        if (SameText(existing.Name, info.Name)) {
            existing = std::move(info);
            return *this;
        }
    }
    properties_.push_back(std::move(info));
    return *this;
}

void PropertyTable::CheckSetElements(const std::string& name, const IdentMap& elements, int bits) {
    for (const auto& [ident, value] : elements.Entries()) {
        // Element n is bit n, so a mask type with 8 value bits accepts element values 0 to 7 and
        // rejects 8 or any negative value.
        if (value < 0 || value >= bits) {
            throw std::logic_error("Set property " + name + ": element " + ident +
                                   " does not fit the bit mask");
        }
    }
}

namespace {
template <typename T>
bool DiffersFromDefault(const ValueAccessor<T>& access, const TPersistent& object) {
    return !access.Default || access.Get(object) != *access.Default;
}
}  // namespace

bool PropertyInfo::IsStored(const TPersistent& object) const {
    switch (Kind) {
        case PropertyKind::Integer:
        case PropertyKind::Enum:
        case PropertyKind::Set: {
            const auto& access = As<IntAccessor>();
            return !access.Default || access.Get(object) != *access.Default;
        }
        case PropertyKind::Boolean: return DiffersFromDefault(As<ValueAccessor<bool>>(), object);
        case PropertyKind::String:
            return DiffersFromDefault(As<ValueAccessor<std::string>>(), object);
        case PropertyKind::Float: return DiffersFromDefault(As<ValueAccessor<double>>(), object);
        case PropertyKind::Strings: return !As<ValueAccessor<StringList>>().Get(object).empty();
        case PropertyKind::Binary: return !As<ValueAccessor<ByteList>>().Get(object).empty();
        case PropertyKind::Object: return true;
        case PropertyKind::Collection: return As<CollectionAccessor>().Get(object).Count() > 0;
        case PropertyKind::Component: return As<ComponentAccessor>().Get(object) != nullptr;
        case PropertyKind::Event: return !As<EventAccessor>().HandlerName(object).empty();
    }
    return true;
}

}  // namespace framework
