// The guide kept between starts: what comes back, for a list that changed meanwhile, and
// caches that must not be used.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guide/GuideCache.h"

namespace {

using guide::GuideStation;
using guide::UnixTime;

constexpr UnixTime Evening = 1797192000;

guide::ProgrammeGuide TwoStationGuide() {
    guide::GuideBuilder builder(2);
    builder.Add(0, Evening, Evening + 1800, "Zprávy", "Co se stalo dnes");
    builder.Add(0, Evening + 1800, Evening + 5400, "Film", "");
    builder.Add(1, Evening - 600, Evening + 600, "Sport", "Fotbal");
    return builder.Finish();
}

const std::vector<GuideStation> Stations = {{"ct1.cz", "", "ČT1", 0}, {"", "", "Nova", 60}};

TEST(GuideCacheTest, AGuideComesBackForTheStationsItWasReadFor) {
    const std::string bytes = guide::GuideCacheBytes(TwoStationGuide(), Stations, Evening - 100);
    // The list changed: Nova moved to the front, a new station came, ČT1 is now third.
    const std::vector<GuideStation> now = {Stations[1], {"", "", "New", 0}, Stations[0]};
    std::string error;
    std::optional<guide::CachedGuide> cached = guide::GuideFromCacheBytes(bytes, now, &error);
    ASSERT_TRUE(cached) << error;
    EXPECT_EQ(cached->ReadAt, Evening - 100);
    const guide::ProgrammeGuide& g = cached->Guide;
    EXPECT_EQ(g.StationCount(), 3u);
    EXPECT_EQ(g.At(0, Evening).Now->Title, "Sport");
    EXPECT_EQ(g.At(0, Evening).Now->Description, "Fotbal");
    EXPECT_TRUE(g.ProgrammesOf(1).empty());
    guide::NowAndNext ct1 = g.At(2, Evening + 60);
    EXPECT_EQ(ct1.Now->Title, "Zprávy");
    EXPECT_EQ(ct1.Now->Description, "Co se stalo dnes");
    EXPECT_EQ(ct1.Next->Title, "Film");
    EXPECT_EQ(ct1.Next->Start, Evening + 1800);
    // A station whose shift changed is another station to the guide: its times would be wrong.
    std::vector<GuideStation> shifted = Stations;
    shifted[1].ShiftMinutes = 0;
    EXPECT_TRUE(guide::GuideFromCacheBytes(bytes, shifted)->Guide.ProgrammesOf(1).empty());
}

TEST(GuideCacheTest, ACacheCutAnywhereOrWithWrongNumbersIsNotUsed) {
    const std::string bytes = guide::GuideCacheBytes(TwoStationGuide(), Stations, Evening);
    for (std::size_t length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE(guide::GuideFromCacheBytes(bytes.substr(0, length), Stations)) << length;
    EXPECT_FALSE(guide::GuideFromCacheBytes(bytes + "x", Stations));
    // Every single byte changed in turn: the reader never reads out of bounds (the sanitizer
    // watches) and what it accepts is a guide whose texts lie inside the file.
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::string changed = bytes;
        changed[at] = char(changed[at] ^ 0x5a);
        if (std::optional<guide::CachedGuide> c = guide::GuideFromCacheBytes(changed, Stations)) {
            for (std::size_t s = 0; s < c->Guide.StationCount(); ++s)
                for (const guide::Programme& p : c->Guide.ProgrammesOf(s)) {
                    EXPECT_LE(c->Guide.View(p).Title.size(), 64u);
                }
        }
    }
}

TEST(GuideCacheTest, NowAndNextAtTheEdgesOfProgrammes) {
    const guide::ProgrammeGuide g = TwoStationGuide();
    struct Case {
        UnixTime time;
        const char* now;
        const char* next;
    };
    const Case cases[] = {
        {Evening - 1, "", "Zprávy"},        {Evening, "Zprávy", "Film"},
        {Evening + 1799, "Zprávy", "Film"}, {Evening + 1800, "Film", ""},
        {Evening + 5399, "Film", ""},       {Evening + 5400, "", ""},
    };
    for (const Case& c : cases) {
        guide::NowAndNext at = g.At(0, c.time);
        EXPECT_EQ(at.Now ? at.Now->Title : "", c.now) << c.time - Evening;
        EXPECT_EQ(at.Next ? at.Next->Title : "", c.next) << c.time - Evening;
    }
    EXPECT_FALSE(g.At(7, Evening).Now);  // no such station
}

TEST(GuideCacheTest, TextsAreCutAtACharactersStart) {
    guide::GuideBuilder builder(1);
    std::string title;
    for (int i = 0; i < 200; ++i) title += "č";  // two bytes each: 400 in all
    builder.Add(0, Evening, Evening + 60, title, "");
    const guide::ProgrammeGuide g = builder.Finish();
    const std::string_view kept = g.At(0, Evening).Now->Title;
    EXPECT_EQ(kept.size(), guide::GuideBuilder::MaxTitle);
    EXPECT_EQ(kept, title.substr(0, guide::GuideBuilder::MaxTitle));
    EXPECT_EQ(std::string(guide::CutAtCharacter("ač", 2)), "a");
}

}  // namespace
