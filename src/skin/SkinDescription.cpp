/*
 * Parses INI-style text into named sections of ordered key/value pairs and reads typed values from
 * them. Parse breaks the text into lines at CR, LF or CRLF, and FromLines groups them; a repeated
 * section header reopens the earlier section and a repeated key keeps its first value.
 * ParseInteger accepts an optional sign, then decimal digits or hex after $ or 0x. The Read
 * methods return the fallback for absent keys.
 */
#include "skin/SkinDescription.h"

#include <charconv>
#include <cstdint>

#include "framework/Exceptions.h"
#include "skin/PackedSkin.h"

namespace skin {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// At most eight digits are read into 32 unsigned bits and reinterpreted, so "FFFFFFFF" gives -1
// and "80000000" gives INT32_MIN; the sign is applied modulo 2^32, so "-$1" also gives -1.
std::optional<int> ParseHex(std::string_view digits, bool negative) {
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (negative) value = 0u - value;
    return int(std::int32_t(value));
}

}  // namespace

std::optional<int> ParseInteger(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    // The sign comes before any hex prefix: "-$10" gives -16.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (!text.empty() && text.front() == '$') return ParseHex(text.substr(1), negative);
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return ParseHex(text.substr(2), negative);
    // Requiring a digit first rejects an empty text, a second sign as in "+-5", and any other
    // leading character.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    // Sixty-four bits leave room for "-2147483648": 2147483648 is parsed, negated and passes the
    // range check; digits beyond 64 bits fail inside from_chars.
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return int(value);
}

std::optional<double> ParseReal(std::string_view text) {
    text = Trim(text);
    // from_chars takes a leading minus but not a plus, so the plus is stripped here.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0;
    auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool IsTrueText(std::string_view text) { return text == "1" || UpperCase(text) == "TRUE"; }

int StrictInteger(std::string_view text) {
    if (auto value = ParseInteger(text)) return *value;
    throw framework::EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

// The index is used only while it covers every key; otherwise a linear scan returns the first pair
// with that key.
const std::string* SkinDescription::Section::Find(std::string_view key) const {
    if (KeyIndex.size() == Keys.size()) {
        auto found = KeyIndex.find(std::string(key));
        return found == KeyIndex.end() ? nullptr : &Keys[found->second].second;
    }
    for (const auto& [name, value] : Keys)
        if (name == key) return &value;
    return nullptr;
}

SkinDescription SkinDescription::Parse(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Running on to i == size flushes the last line; "a\n" gives "a" and an empty line, which
    // FromLines skips like any blank line.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
            lines.emplace_back(text.substr(start, i - start));
            if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    return FromLines(lines);
}

SkinDescription SkinDescription::FromLines(const std::vector<std::string>& lines) {
    SkinDescription description;
    // An index, not a pointer: appending sections moves them.
    std::optional<std::size_t> current;
    for (const std::string& raw : lines) {
        std::string_view line = Trim(raw);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            // Without a closing bracket the rest of the line is the name, so "[Main" names Main;
            // text after the bracket is ignored.
            std::size_t close = line.find(']');
            std::string name(Trim(line.substr(
                1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
            auto [known, added] =
                description.sectionIndex_.emplace(name, description.sections_.size());
            if (added) description.sections_.push_back(Section{name, {}, {}});
            current = known->second;
            continue;
        }
        std::size_t eq = line.find('=');
        // Pairs before the first header, and lines without '=', are dropped.
        if (!current || eq == std::string_view::npos) continue;
        // Only the first '=' splits, so a value may itself contain '='.
        std::string key(Trim(line.substr(0, eq)));
        Section& section = description.sections_[*current];
        if (section.KeyIndex.emplace(key, section.Keys.size()).second)
            section.Keys.emplace_back(std::move(key), std::string(Trim(line.substr(eq + 1))));
    }
    return description;
}

const SkinDescription::Section* SkinDescription::FindSection(std::string_view name) const {
    auto found = sectionIndex_.find(std::string(name));
    return found == sectionIndex_.end() ? nullptr : &sections_[found->second];
}

std::optional<std::string> SkinDescription::Read(std::string_view section,
                                                 std::string_view key) const {
    if (const Section* s = FindSection(section))
        if (const std::string* value = s->Find(key)) return *value;
    return std::nullopt;
}

std::string SkinDescription::ReadString(std::string_view section, std::string_view key,
                                        std::string_view fallback) const {
    if (auto value = Read(section, key)) return *value;
    return std::string(fallback);
}

int SkinDescription::ReadInteger(std::string_view section, std::string_view key,
                                 int fallback) const {
    // A present but unparsable value gives the fallback, and -1 is returned as it stands, unlike
    // UsableInteger.
    if (auto value = Read(section, key)) return ParseInteger(*value).value_or(fallback);
    return fallback;
}

int SkinDescription::ReadStrictInteger(std::string_view section, std::string_view key,
                                       std::string_view fallback) const {
    // The fallback is itself parsed, so an unparsable value, or an absent key with an unparsable
    // fallback, throws EConvertError.
    return StrictInteger(ReadString(section, key, fallback));
}

double SkinDescription::ReadReal(std::string_view section, std::string_view key,
                                 double fallback) const {
    if (auto value = Read(section, key)) return ParseReal(*value).value_or(fallback);
    return fallback;
}

bool SkinDescription::ReadBool(std::string_view section, std::string_view key,
                               bool fallback) const {
    // A present value that is not true text gives false, not the fallback.
    if (auto value = Read(section, key)) return IsTrueText(*value);
    return fallback;
}

}  // namespace skin
