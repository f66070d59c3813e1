// The one UTF-8 decoder and encoder: what is well formed, and the one policy for what is not.

#include <gtest/gtest.h>

#include <string>

#include "platform/text/Utf8.h"

namespace {

using platform::ReadUtf8;
using platform::ReplacementChar;

// Each case reads one sequence at offset 0. A malformed sequence yields the replacement character,
// and its length counts only the bytes consumed before the break. For example, a two-byte lead
// followed by ASCII gives length 1, so the ASCII byte is read next as itself.
TEST(Utf8Test, EachSequenceIsReadWithItsLengthAndMalformedOnesStopAtTheByteThatBreaksThem) {
    struct Case {
        const char* Name;
        std::string Bytes;
        char32_t CodePoint;
        std::size_t Length;
        bool WellFormed;
    } const cases[] = {
        {"ASCII", "A", U'A', 1, true},
        {"two bytes", "\xC5\x99", U'ř', 2, true},
        {"three bytes", "\xE2\x82\xAC", U'€', 3, true},
        {"four bytes", "\xF0\x9F\x93\xBA", U'\U0001F4FA', 4, true},
        {"stray continuation", "\x99", ReplacementChar, 1, false},
        {"cut short by the end", "\xE2\x82", ReplacementChar, 2, false},
        {"cut short by ASCII",
         "\xC5"
         "A",
         ReplacementChar, 1, false},
        {"overlong", "\xC0\xAF", ReplacementChar, 2, false},
        {"surrogate", "\xED\xA0\x80", ReplacementChar, 3, false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", ReplacementChar, 4, false},
        {"no lead byte at all", "\xFF", ReplacementChar, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const platform::Utf8Sequence s = ReadUtf8(c.Bytes, 0);
        EXPECT_EQ(s.CodePoint, c.CodePoint);
        EXPECT_EQ(s.Length, c.Length);
        EXPECT_EQ(s.WellFormed, c.WellFormed);
        // Each case is a single sequence or starts with a malformed one, so whole-string validity
        // must agree with the one-sequence flag.
        EXPECT_EQ(platform::IsValidUtf8(c.Bytes), c.WellFormed);
    }
    // The cut-short sequence before 'b' becomes one replacement character, and 'b' is still
    // decoded rather than swallowed.
    EXPECT_EQ(platform::DecodeUtf8("a\xC5"
                                   "b\xE2\x82\xAC"),
              (std::u32string{U'a', 0xFFFD, U'b', U'€'}));
}

// These code points sit on each boundary between encoded lengths and at both ends of the range.
// Each must encode to valid UTF-8 and decode back to itself.
TEST(Utf8Test, EncodingRoundTripsEveryScalarAndReplacesWhatIsNone) {
    for (char32_t cp :
         {U'\0', U'\x7F', U'\x80', U'\x7FF', U'\x800', U'\xFFFF', U'\U00010000', U'\U0010FFFF'}) {
        const std::string bytes = platform::EncodeUtf8(cp);
        EXPECT_TRUE(platform::IsValidUtf8(bytes)) << std::uint32_t(cp);
        EXPECT_EQ(platform::DecodeUtf8(bytes), std::u32string(1, cp));
    }
    // A surrogate and a value past the range are not scalar values, so both encode to the same
    // replacement sequence.
    EXPECT_EQ(platform::EncodeUtf8(0xD800), "\xEF\xBF\xBD");
    EXPECT_EQ(platform::EncodeUtf8(0x110000), "\xEF\xBF\xBD");
}

}  // namespace
