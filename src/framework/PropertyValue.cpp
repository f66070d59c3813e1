/*
 * Provides named constructors for the parsed text form of a property value, and the type names
 * used in error messages. Each factory starts from a default-constructed value, sets Kind and
 * moves its argument into the one payload field that kind uses. Every other field keeps its
 * default. Line stays 0, so a parser that wants positions must set it afterwards.
 */
#include "framework/PropertyValue.h"

#include <utility>

namespace framework {

PropertyValue PropertyValue::MakeInteger(std::int64_t value) {
    PropertyValue v;
    v.Kind = Type::Integer;
    v.Int = value;
    return v;
}

PropertyValue PropertyValue::MakeFloat(double value) {
    PropertyValue v;
    v.Kind = Type::Float;
    v.Float = value;
    return v;
}

PropertyValue PropertyValue::MakeString(std::string value) {
    PropertyValue v;
    v.Kind = Type::String;
    v.Text = std::move(value);
    return v;
}

// An identifier shares Text with strings; only Kind tells them apart.
PropertyValue PropertyValue::MakeIdent(std::string name) {
    PropertyValue v;
    v.Kind = Type::Ident;
    v.Text = std::move(name);
    return v;
}

PropertyValue PropertyValue::MakeSet(std::vector<std::string> names) {
    PropertyValue v;
    v.Kind = Type::Set;
    v.Names = std::move(names);
    return v;
}

PropertyValue PropertyValue::MakeList(std::vector<PropertyValue> items) {
    PropertyValue v;
    v.Kind = Type::List;
    v.Items = std::move(items);
    return v;
}

PropertyValue PropertyValue::MakeBinary(std::vector<std::uint8_t> bytes) {
    PropertyValue v;
    v.Kind = Type::Binary;
    v.Bytes = std::move(bytes);
    return v;
}

PropertyValue PropertyValue::MakeCollection(std::vector<CollectionItemValue> items) {
    PropertyValue v;
    v.Kind = Type::Collection;
    v.Collection = std::move(items);
    return v;
}

const char* TypeName(PropertyValue::Type type) {
    switch (type) {
        case PropertyValue::Type::Integer: return "integer";
        case PropertyValue::Type::Float: return "number";
        case PropertyValue::Type::String: return "string";
        case PropertyValue::Type::Ident: return "identifier";
        case PropertyValue::Type::Set: return "set";
        case PropertyValue::Type::List: return "list";
        case PropertyValue::Type::Binary: return "binary data";
        case PropertyValue::Type::Collection: return "collection";
    }
    // Reached only for a Type value outside the listed enumerators, which a cast can produce.
    return "value";
}

}  // namespace framework
