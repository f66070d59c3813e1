#include "framework/Convert.h"

#include "framework/Exceptions.h"

namespace framework {

namespace {

bool IsHexMark(char c) { return c == '$' || c == 'x' || c == 'X'; }

// Moves past a hexadecimal prefix ("$", "x" or "0x") and tells the base the digits are in.
int ReadBase(std::string_view text, std::size_t& i) {
    if (i < text.size() && IsHexMark(text[i])) {
        ++i;
        return 16;
    }
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        i += 2;
        return 16;
    }
    return 10;
}

// The value of a digit in either case; 99 for what is no digit at all.
int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

}  // namespace

std::int32_t StrToInt(std::string_view text) {
    auto fail = [&]() -> std::int32_t {
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    };
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const int base = ReadBase(text, i);
    if (i >= text.size()) return fail();
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i]);
        if (digit >= base) return fail();
        value = value * std::uint64_t(base) + std::uint64_t(digit);
        if (value > 0xFFFFFFFFull) return fail();
    }
    if (base == 16 && !negative) return std::int32_t(std::uint32_t(value));  // $FFFFFFFF is -1
    if (negative ? value > 0x80000000ull : value > 0x7FFFFFFFull) return fail();
    return negative ? std::int32_t(-std::int64_t(value)) : std::int32_t(value);
}

}  // namespace framework
