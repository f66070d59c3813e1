#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace framework {

// Names in form descriptions compare like the original tool compared them: ASCII letters
// without regard to case.
bool SameText(std::string_view a, std::string_view b);

// A table of identifiers and their values: enum names, set elements, colour names.
class IdentMap {
public:
    using Entry = std::pair<std::string, std::int64_t>;

    IdentMap() = default;
    IdentMap(std::initializer_list<Entry> entries) : entries_(entries) {}
    explicit IdentMap(std::vector<Entry> entries) : entries_(std::move(entries)) {}

    // Names numbered 0, 1, 2... in order: the usual shape of an enum table.
    static IdentMap Sequence(std::initializer_list<std::string_view> names);

    std::optional<std::int64_t> ValueOf(std::string_view name) const;
    // The first name with this value, so that aliases listed later never win when writing.
    std::optional<std::string> NameOf(std::int64_t value) const;

    bool Empty() const { return entries_.empty(); }
    const std::vector<Entry>& Entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

}  // namespace framework
