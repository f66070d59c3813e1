/*
 * Compares names case-insensitively for ASCII letters and keeps IdentMap tables of (name, value)
 * pairs. Lookups scan the table in order in both directions, so the first matching entry wins.
 */
#include "framework/IdentMap.h"

namespace framework {

namespace {
// Only A to Z are folded; all other bytes, including non-ASCII ones, must match exactly.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

IdentMap IdentMap::Sequence(std::initializer_list<std::string_view> names) {
    std::vector<Entry> entries;
    std::int64_t value = 0;
    // Example: {"tlTop", "tlCenter"} gives tlTop = 0 and tlCenter = 1.
    for (std::string_view name : names) entries.emplace_back(std::string(name), value++);
    return IdentMap(std::move(entries));
}

std::optional<std::int64_t> IdentMap::ValueOf(std::string_view name) const {
    for (const auto& [ident, value] : entries_) {
        if (SameText(ident, name)) return value;
    }
    return std::nullopt;
}

std::optional<std::string> IdentMap::NameOf(std::int64_t value) const {
    for (const auto& [ident, identValue] : entries_) {
        if (identValue == value) return ident;
    }
    return std::nullopt;
}

}  // namespace framework
