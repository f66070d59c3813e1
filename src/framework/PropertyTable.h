#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "framework/Collection.h"
#include "framework/Component.h"
#include "framework/Event.h"
#include "framework/IdentMap.h"
#include "framework/Persistent.h"

namespace framework {

enum class PropertyKind {
    Integer,
    Boolean,
    Enum,
    Set,
    String,
    Float,
    Strings,
    Binary,
    Object,
    Collection,
    Component,
    Event,
};

using StringList = std::vector<std::string>;
using ByteList = std::vector<std::uint8_t>;

// Integer, Enum and Set properties: the value travels as int64 (a set as its bit mask, bit n
// for the element of value n). Min and Max are what the setter's type can hold.
struct IntAccessor {
    std::function<std::int64_t(const TPersistent&)> Get;
    std::function<void(TPersistent&, std::int64_t)> Set;
    std::int64_t Min = std::numeric_limits<std::int64_t>::min();
    std::int64_t Max = std::numeric_limits<std::int64_t>::max();
    std::optional<std::int64_t> Default;  // none: always stored
};

template <typename T>
struct ValueAccessor {
    std::function<T(const TPersistent&)> Get;
    std::function<void(TPersistent&, const T&)> Set;
    std::optional<T> Default;  // none: always stored
};

// A sub-object owned by its holder (Font, Glyph, SkinData): reached, never replaced.
struct ObjectAccessor {
    std::function<TPersistent&(const TPersistent&)> Get;
};

struct CollectionAccessor {
    std::function<TCollection&(const TPersistent&)> Get;
};

// A reference to another component of the same root, resolved after the whole description.
struct ComponentAccessor {
    std::function<TComponent*(const TPersistent&)> Get;
    std::function<void(TPersistent&, TComponent*)> Set;
    std::function<bool(const TComponent*)> Accepts;  // is it of the property's class?
};

struct EventAccessor {
    // False when the handler is not of the event's signature.
    std::function<bool(TPersistent&, const std::string& name, const std::any& handler)> Bind;
    std::function<std::string(const TPersistent&)> HandlerName;
};

using PropertyAccess =
    std::variant<IntAccessor, ValueAccessor<bool>, ValueAccessor<std::string>,
                 ValueAccessor<double>, ValueAccessor<StringList>, ValueAccessor<ByteList>,
                 ObjectAccessor, CollectionAccessor, ComponentAccessor, EventAccessor>;

struct PropertyInfo {
    std::string Name;
    PropertyKind Kind = PropertyKind::Integer;
    IdentMap Idents;  // Integer: optional names of values; Enum, Set: the element names
    PropertyAccess Access;

    template <typename A>
    const A& As() const {
        return std::get<A>(Access);
    }
    // Whether the writer stores the value: false when it equals the default (or is empty,
    // unassigned or unnamed for the kinds without a default). Objects are always walked.
    bool IsStored(const TPersistent& object) const;
};

// The published properties of a class, in the order the writer stores them. A class builds
// its table from a copy of its base's table, a line per property:
//     PropertyTable t(TComponent::ClassProperties());
//     t.Int("Left", &TControl::Left, &TControl::SetLeft, 0);
// Registering a name the base already has replaces it in place (a new default, say).
// Getters are const member functions; an object or collection getter returns a mutable
// reference from a const holder (the sub-object usually sits in a unique_ptr).
class PropertyTable {
public:
    PropertyTable() = default;

    const PropertyInfo* Find(std::string_view name) const;
    const std::vector<PropertyInfo>& All() const { return properties_; }
    PropertyTable& Add(PropertyInfo info);

    template <typename CG, typename G, typename CS, typename S>
    PropertyTable& Int(std::string name, G (CG::*get)() const, void (CS::*set)(S),
                       std::optional<std::int64_t> defaultValue, IdentMap idents = {}) {
        using T = std::remove_cvref_t<S>;
        static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>, "integer setter");
        IntAccessor access = MakeIntAccess<T>(get, set);
        access.Default = defaultValue;
        return Add({std::move(name), PropertyKind::Integer, std::move(idents), std::move(access)});
    }

    template <typename CG, typename E, typename CS, typename S>
    PropertyTable& Enum(std::string name, E (CG::*get)() const, void (CS::*set)(S),
                        std::type_identity_t<std::optional<E>> defaultValue, IdentMap names) {
        static_assert(std::is_enum_v<E> || std::is_integral_v<E>, "enum getter");
        IntAccessor access = MakeIntAccess<std::remove_cvref_t<S>>(get, set);
        if (defaultValue) access.Default = static_cast<std::int64_t>(*defaultValue);
        return Add({std::move(name), PropertyKind::Enum, std::move(names), std::move(access)});
    }

    template <typename CG, typename T, typename CS, typename S>
    PropertyTable& Set(std::string name, T (CG::*get)() const, void (CS::*set)(S),
                       std::type_identity_t<std::optional<T>> defaultValue, IdentMap elements) {
        static_assert(std::is_unsigned_v<T>, "a set is an unsigned bit mask");
        CheckSetElements(name, elements, std::numeric_limits<T>::digits);
        IntAccessor access = MakeIntAccess<std::remove_cvref_t<S>>(get, set);
        if (defaultValue) access.Default = static_cast<std::int64_t>(*defaultValue);
        return Add({std::move(name), PropertyKind::Set, std::move(elements), std::move(access)});
    }

    template <typename CG, typename CS>
    PropertyTable& Bool(std::string name, bool (CG::*get)() const, void (CS::*set)(bool),
                        std::optional<bool> defaultValue) {
        return Add({std::move(name),
                    PropertyKind::Boolean,
                    {},
                    MakeValueAccess<bool>(get, set, defaultValue)});
    }

    template <typename CG, typename G, typename CS, typename S>
    PropertyTable& String(std::string name, G (CG::*get)() const, void (CS::*set)(S),
                          std::optional<std::string> defaultValue = std::string()) {
        return Add({std::move(name),
                    PropertyKind::String,
                    {},
                    MakeValueAccess<std::string>(get, set, std::move(defaultValue))});
    }

    template <typename CG, typename G, typename CS, typename S>
    PropertyTable& Float(std::string name, G (CG::*get)() const, void (CS::*set)(S),
                         std::optional<double> defaultValue = 0.0) {
        return Add({std::move(name),
                    PropertyKind::Float,
                    {},
                    MakeValueAccess<double>(get, set, defaultValue)});
    }

    // A list of strings, written "Items.Strings = ( 'a' 'b' )"; stored when not empty.
    template <typename CG, typename G, typename CS, typename S>
    PropertyTable& Strings(std::string name, G (CG::*get)() const, void (CS::*set)(S)) {
        return Add({std::move(name),
                    PropertyKind::Strings,
                    {},
                    MakeValueAccess<StringList>(get, set, std::nullopt)});
    }

    // Bytes written as "{ hex }"; stored when not empty.
    template <typename CG, typename G, typename CS, typename S>
    PropertyTable& Binary(std::string name, G (CG::*get)() const, void (CS::*set)(S)) {
        return Add({std::move(name),
                    PropertyKind::Binary,
                    {},
                    MakeValueAccess<ByteList>(get, set, std::nullopt)});
    }

    template <typename C, typename T>
    PropertyTable& Object(std::string name, T& (C::*get)() const) {
        static_assert(std::is_base_of_v<TPersistent, T>, "a sub-object is a TPersistent");
        ObjectAccessor access{[get](const TPersistent& o) -> TPersistent& {
            return (static_cast<const C&>(o).*get)();
        }};
        return Add({std::move(name), PropertyKind::Object, {}, std::move(access)});
    }

    template <typename C, typename T>
    PropertyTable& Collection(std::string name, T& (C::*get)() const) {
        static_assert(std::is_base_of_v<TCollection, T>, "a collection property");
        CollectionAccessor access{[get](const TPersistent& o) -> TCollection& {
            return (static_cast<const C&>(o).*get)();
        }};
        return Add({std::move(name), PropertyKind::Collection, {}, std::move(access)});
    }

    template <typename CG, typename T, typename CS, typename U>
    PropertyTable& Component(std::string name, T* (CG::*get)() const, void (CS::*set)(U*)) {
        static_assert(std::is_base_of_v<TComponent, T>, "a component reference");
        ComponentAccessor access;
        access.Get = [get](const TPersistent& o) -> TComponent* {
            return (static_cast<const CG&>(o).*get)();
        };
        access.Set = [set](TPersistent& o, TComponent* c) {
            (static_cast<CS&>(o).*set)(dynamic_cast<U*>(c));
        };
        access.Accepts = [](const TComponent* c) {
            return c == nullptr || dynamic_cast<const U*>(c) != nullptr;
        };
        return Add({std::move(name), PropertyKind::Component, {}, std::move(access)});
    }

    template <typename C, typename Signature>
    PropertyTable& Event(std::string name, TEvent<Signature> C::*member) {
        EventAccessor access;
        access.Bind = [member](TPersistent& o, const std::string& handlerName,
                               const std::any& handler) {
            const auto* fn = std::any_cast<std::function<Signature>>(&handler);
            if (fn == nullptr) return false;
            (static_cast<C&>(o).*member).Bind(handlerName, *fn);
            return true;
        };
        access.HandlerName = [member](const TPersistent& o) {
            const TEvent<Signature>& event = static_cast<const C&>(o).*member;
            return event.Assigned() ? event.HandlerName() : std::string();
        };
        return Add({std::move(name), PropertyKind::Event, {}, std::move(access)});
    }

private:
    template <typename T>
    static std::pair<std::int64_t, std::int64_t> IntRange() {
        using Limits = std::numeric_limits<T>;
        if constexpr (std::is_enum_v<T>) {
            return IntRange<std::underlying_type_t<T>>();
        } else if constexpr (std::is_signed_v<T>) {
            return {static_cast<std::int64_t>(Limits::min()),
                    static_cast<std::int64_t>(Limits::max())};
        } else if constexpr (Limits::digits >= 64) {
            // Every int64 spells some 64-bit mask.
            return {std::numeric_limits<std::int64_t>::min(),
                    std::numeric_limits<std::int64_t>::max()};
        } else {
            // An unsigned field also takes the signed spelling of its bits (colours are
            // often written as negative numbers).
            const std::int64_t half = std::int64_t{1} << (Limits::digits - 1);
            return {-half, static_cast<std::int64_t>(Limits::max())};
        }
    }

    template <typename T, typename CG, typename G, typename CS, typename S>
    static IntAccessor MakeIntAccess(G (CG::*get)() const, void (CS::*set)(S)) {
        IntAccessor access;
        access.Get = [get](const TPersistent& o) {
            return static_cast<std::int64_t>((static_cast<const CG&>(o).*get)());
        };
        access.Set = [set](TPersistent& o, std::int64_t value) {
            if constexpr (std::is_enum_v<T>) {
                (static_cast<CS&>(o).*
                 set)(static_cast<T>(static_cast<std::underlying_type_t<T>>(value)));
            } else {
                (static_cast<CS&>(o).*set)(static_cast<T>(value));
            }
        };
        std::tie(access.Min, access.Max) = IntRange<T>();
        return access;
    }

    template <typename T, typename CG, typename G, typename CS, typename S>
    static ValueAccessor<T> MakeValueAccess(G (CG::*get)() const, void (CS::*set)(S),
                                            std::optional<T> defaultValue) {
        ValueAccessor<T> access;
        access.Get = [get](const TPersistent& o) -> T {
            return (static_cast<const CG&>(o).*get)();
        };
        access.Set = [set](TPersistent& o, const T& value) { (static_cast<CS&>(o).*set)(value); };
        access.Default = std::move(defaultValue);
        return access;
    }

    static void CheckSetElements(const std::string& name, const IdentMap& elements, int bits);

    std::vector<PropertyInfo> properties_;
};

}  // namespace framework
