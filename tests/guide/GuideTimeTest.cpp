// Guide times as guides write them, and the ones no guide should.

#include <gtest/gtest.h>

#include "guide/GuideTime.h"

namespace {

using guide::ParseGuideTime;

TEST(GuideTimeTest, ReadsTheFormsGuidesUseAndRefusesTheRest) {
    // 2026-12-13 20:00:00 UTC.
    constexpr guide::UnixTime Evening = 1797192000;
    struct Case {
        const char* text;
        std::optional<guide::UnixTime> time;
    };
    // The zone is the offset of local time from UTC, so 21:00 +0100, 15:00 -0500 and 05:30 +0930
    // on the next day are all 20:00 UTC. A bare date is midnight UTC, twenty hours before Evening.
    // An offset of fifteen hours, a zone without a sign or with only two digits, trailing text,
    // dashes and an empty string are refused.
    const Case cases[] = {
        {"20261213200000 +0000", Evening},
        {"20261213210000 +0100", Evening},
        {"20261213150000 -0500", Evening},
        {"20261213200000", Evening},  // no zone: UTC
        {"202612132000 +0000", Evening},
        {"2026121320 +0000", Evening},
        {"20261213", Evening - 20 * 3600},
        {"20261214053000 +0930", Evening},
        {"20240229000000 +0000", 1709164800},  // a leap day
        {"19700101000000 +0000", 0},
        {"20230229000000 +0000", std::nullopt},  // no such day
        {"20261313200000 +0000", std::nullopt},
        {"20261213250000 +0000", std::nullopt},
        {"20261213200000 +1500", std::nullopt},
        {"20261213200000 0100", std::nullopt},
        {"20261213200000 +01", std::nullopt},
        {"20261213200000 +0100x", std::nullopt},
        {"2026-12-13 20:00", std::nullopt},
        {"", std::nullopt},
    };
    // Comparing optionals also checks that refused texts give no value; the failing text is
    // printed.
    for (const Case& c : cases) EXPECT_EQ(ParseGuideTime(c.text), c.time) << c.text;
}

}  // namespace
