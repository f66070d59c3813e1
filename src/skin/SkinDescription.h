#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace skin {

// Integers as skins write them: decimal with an optional sign, or hexadecimal after "$" or
// "0x" (eight hex digits wrap into the signed range, so "$FFFFFFFF" is -1). Surrounding
// blanks are allowed; anything else gives nothing.
std::optional<int> ParseInteger(std::string_view text);

// A real with "." as the decimal separator; nothing for text that is not a number.
std::optional<double> ParseReal(std::string_view text);

// A skin description: INI text read in memory, section and key names case-sensitive.
// Lines are "[SECTION]" or "KEY=VALUE"; blanks around names and values are dropped, lines
// starting with ";" and lines without "=" are ignored. A repeated section adds its keys to
// the first one, and a repeated key keeps its first value, so lookups answer what a reader
// scanning from the top would find first.
class SkinDescription {
public:
    struct Section {
        std::string Name;
        std::vector<std::pair<std::string, std::string>> Keys;
        // Key name to its place in Keys, filled by the reader; a section made by hand
        // without it is searched from the top.
        std::unordered_map<std::string, std::size_t> KeyIndex;
        const std::string* Find(std::string_view key) const;
    };

    static SkinDescription Parse(std::string_view text);
    static SkinDescription FromLines(const std::vector<std::string>& lines);

    const std::vector<Section>& Sections() const { return sections_; }
    const Section* FindSection(std::string_view name) const;

    std::optional<std::string> Read(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;
    // Text that is not an integer counts as missing.
    int ReadInteger(std::string_view section, std::string_view key, int fallback) const;
    // The strict form: the text (fallback when the key is absent) must be an integer, or the
    // load fails with "'<text>' is not a valid integer value".
    int ReadStrictInteger(std::string_view section, std::string_view key,
                          std::string_view fallback) const;
    double ReadReal(std::string_view section, std::string_view key, double fallback) const;
    // True for "1" or "TRUE" in any case, false for anything else; fallback when absent.
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

private:
    std::vector<Section> sections_;
    std::unordered_map<std::string, std::size_t> sectionIndex_;
};

bool IsTrueText(std::string_view text);

// StrToInt: the integer or EConvertError "'<text>' is not a valid integer value".
int StrictInteger(std::string_view text);

}  // namespace skin
