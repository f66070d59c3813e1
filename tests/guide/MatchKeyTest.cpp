// Station names and a guide's channel names meet without case, accents or extra blanks.

#include <gtest/gtest.h>

#include "guide/MatchKey.h"

namespace {

TEST(MatchKeyTest, CaseAccentsAndBlanksDoNotCount) {
    struct Case {
        const char* text;
        const char* key;
    };
    const Case cases[] = {
        {"ČT1 HD", "ct1 hd"},
        {"  Nova   Cinema\t", "nova cinema"},
        {"Šlágr TV", "slagr tv"},
        {"Prima ZOOM", "prima zoom"},
        {"Ørsted Łódź Straße", "orsted lodz strase"},
        {"Первый канал", "Первый канал"},  // other scripts stay as they are
        {"a\xff"
         "b",
         "a\xef\xbf\xbd"
         "b"},  // a broken byte is one U+FFFD
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(guide::MatchKey(c.text), c.key) << c.text;
}

}  // namespace
