/*
 * Checks the skin description reader. It covers integers written in decimal, "$" hex and "0x" hex,
 * with out-of-range and malformed text rejected. Lookup of sections and keys is case-sensitive,
 * and a repeated key keeps its first value. Typed reads return their default when a key is absent
 * or its text does not parse, and a description built from a list of lines reads the same as one
 * built from text.
 */
#include "skin/SkinDescription.h"

#include <gtest/gtest.h>

#include "framework/Exceptions.h"

TEST(SkinDescription, IntegersInTheirThreeSpellings) {
    struct Case {
        const char* Text;
        std::optional<int> Expected;
    };
    // Hex text keeps its 32-bit pattern, so "$FFFFFFFF" reads as -1. Decimal text past the int
    // range, such as 2147483648, gives no value. "$123456789" has nine hex digits, one more than
    // 32 bits hold, so it is rejected too.
    const Case cases[] = {
        {"42", 42},
        {" -7 ", -7},
        {"$FF", 255},
        {"0x1A", 26},
        {"0XFF00FF", 0xFF00FF},
        {"$FFFFFFFF", -1},
        {"-$10", -16},
        {"2147483647", 2147483647},
        {"2147483648", {}},
        {"", {}},
        {"$", {}},
        {"0x", {}},
        {"12a", {}},
        {"1.5", {}},
        {"$123456789", {}},
        {"abc", {}},
    };
    for (const Case& c : cases) {
        // Without the trace, a failure inside the loop would not show which input caused it.
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(skin::ParseInteger(c.Text), c.Expected);
    }
}

TEST(SkinDescription, SectionsAndKeysAreCaseSensitiveAndFirstValueWins) {
    // The text mixes CRLF, LF and a lone CR before the second "[BUTTON]", so a bare CR must also
    // end a line. The comment line and "not a key", which has no '=', add nothing. The repeated
    // [BUTTON] header adds STATES to the first section instead of creating a third one.
    auto d = skin::SkinDescription::Parse(
        "; comment\r\n[BUTTON]\r\nCOLOR = $10\r\ncolor=5\r\nCOLOR=7\r\nnot a key\n"
        "[button]\nCOLOR=3\r[BUTTON]\nSTATES=2\n");
    ASSERT_EQ(d.Sections().size(), 2u);
    EXPECT_EQ(d.Sections()[0].Name, "BUTTON");
    // "COLOR = $10" has spaces around '=' and still reads as 16. The later "COLOR=7" in the same
    // section is ignored.
    EXPECT_EQ(d.ReadInteger("BUTTON", "COLOR", 0), 16);
    EXPECT_EQ(d.ReadInteger("BUTTON", "color", 0), 5);
    EXPECT_EQ(d.ReadInteger("button", "COLOR", 0), 3);
    EXPECT_EQ(d.ReadInteger("BUTTON", "STATES", 3), 2);
    EXPECT_EQ(d.ReadInteger("PANEL", "COLOR", 9), 9);
}

TEST(SkinDescription, TypedReadsApplyTheirDefaults) {
    auto d = skin::SkinDescription::Parse(
        "[GLOBALINFO]\nVERSION=7.45\nBAD=x1\nYES=true\nONE=1\nNO=yes\nBADREAL=7,5\n"
        "SHADOW1BLUR=abc\nSHADOW1OFFSET=$3\n");
    EXPECT_DOUBLE_EQ(d.ReadReal("GLOBALINFO", "VERSION", 0), 7.45);
    // "7,5" uses a comma, so the read fails and returns the default 0.
    EXPECT_DOUBLE_EQ(d.ReadReal("GLOBALINFO", "BADREAL", 0), 0);
    EXPECT_DOUBLE_EQ(d.ReadReal("GLOBALINFO", "MISSING", 1.5), 1.5);
    EXPECT_EQ(d.ReadInteger("GLOBALINFO", "BAD", 4), 4);
    EXPECT_TRUE(d.ReadBool("GLOBALINFO", "YES", false));
    EXPECT_TRUE(d.ReadBool("GLOBALINFO", "ONE", false));
    // A present "yes" reads as false rather than falling back to the default true.
    EXPECT_FALSE(d.ReadBool("GLOBALINFO", "NO", true));
    EXPECT_TRUE(d.ReadBool("GLOBALINFO", "MISSING", true));
    // The default is passed as text and parsed only when the key is absent. A present value that
    // does not parse throws, quoting the text, instead of falling back.
    EXPECT_EQ(d.ReadStrictInteger("GLOBALINFO", "SHADOW1OFFSET", "0"), 3);
    EXPECT_EQ(d.ReadStrictInteger("GLOBALINFO", "ABSENT", "-1"), -1);
    try {
        d.ReadStrictInteger("GLOBALINFO", "SHADOW1BLUR", "-1");
        FAIL() << "a strict key with text must fail";
    } catch (const framework::EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
}

TEST(SkinDescription, LinesFromAListReadLikeText) {
    auto d = skin::SkinDescription::FromLines({"[EDIT]", "COLOR=1", "[EDIT2]", "COLOR=2"});
    EXPECT_EQ(d.ReadInteger("EDIT", "COLOR", 0), 1);
    EXPECT_EQ(d.ReadInteger("EDIT2", "COLOR", 0), 2);
    EXPECT_EQ(d.Read("EDIT", "NONE"), std::nullopt);
}
