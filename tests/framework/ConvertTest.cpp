/*
 * Checks framework::StrToInt against a table of accepted texts and a list of refused ones: decimal
 * with leading blanks and an optional sign, hexadecimal marked by $, x, X or 0x, and refusal
 * through EConvertError with a fixed message.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "framework/Convert.h"
#include "framework/Exceptions.h"

namespace {

using framework::StrToInt;

TEST(StrToInt, ReadsDecimalAndHexadecimalWithTheirLimits) {
    struct Case {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"0", 0},
        {"  12", 12},
        {"+7", 7},
        {"-5", -5},
        {"$ff", 255},
        {"x1A", 26},
        {"X10", 16},
        {"0x10", 16},
        {"-0X10", -16},
        {"$FFFFFFFF", -1},  // hexadecimal fills all 32 bits
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
    };
    // Streaming the text into each failure names the failing entry.
    for (const Case& c : cases) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

TEST(StrToInt, RefusesWhatIsNoWholeNumberOrDoesNotFit) {
    // Trailing blanks, lone signs or prefixes, fractions and values one past either 32-bit limit
    // are refused; nine hexadecimal digits overflow although eight fill all bits.
    for (const char* text : {"", " ", "-", "$", "0x", "12a", "1 ", "1.5", "--1", "2147483648",
                             "-2147483649", "$100000000", "abc"}) {
        try {
            StrToInt(text);
            // Reached only when no exception was thrown.
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const framework::EConvertError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

}  // namespace
