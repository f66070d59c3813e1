#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace framework {

struct PropertyAssignment;

// One "item ... end" block of a collection value.
struct CollectionItemValue {
    std::vector<PropertyAssignment> Properties;
    int Line = 0;
};

// A property value as the text form writes it, before it meets a property: the reader parses
// text into these, the writer turns property values into these and prints them.
struct PropertyValue {
    enum class Type { Integer, Float, String, Ident, Set, List, Binary, Collection };

    Type Kind = Type::Integer;
    std::int64_t Int = 0;
    double Float = 0.0;
    std::string Text;                  // String (UTF-8) or Ident
    std::vector<std::string> Names;    // Set elements
    std::vector<PropertyValue> Items;  // List
    std::vector<std::uint8_t> Bytes;   // Binary
    std::vector<CollectionItemValue> Collection;
    int Line = 0;

    static PropertyValue MakeInteger(std::int64_t value);
    static PropertyValue MakeFloat(double value);
    static PropertyValue MakeString(std::string value);
    static PropertyValue MakeIdent(std::string name);
    static PropertyValue MakeSet(std::vector<std::string> names);
    static PropertyValue MakeList(std::vector<PropertyValue> items);
    static PropertyValue MakeBinary(std::vector<std::uint8_t> bytes);
    static PropertyValue MakeCollection(std::vector<CollectionItemValue> items);
};

// "Name = value", Name possibly a dotted path into sub-objects.
struct PropertyAssignment {
    std::string Name;
    PropertyValue Value;
    int Line = 0;
};

// How a value type is named in error texts ("string", "identifier"...).
const char* TypeName(PropertyValue::Type type);

}  // namespace framework
