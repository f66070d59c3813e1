// Finding stations as the user types: the folding that makes "ceska" find "Česká", and the
// filter over names, groups and numbers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/stations/StationSearch.h"

namespace {

TEST(StationSearchTest, FoldingDropsCaseAndAccents) {
    struct Case {
        const char* text;
        const char* folded;
    };
    const std::vector<Case> cases = {
        {"Česká televize", "ceska televize"},
        {"ŽLUŤOUČKÝ kůň ÚPĚL ďábelské ódy", "zlutoucky kun upel dabelske ody"},
        {"Ärger Öl Übel Straße", "arger ol ubel strasse"},
        {"Łódź Ørsted Ÿ ſ", "lodz orsted y s"},
        {"ПЕРВЫЙ канал", "первый канал"},
        {"ΕΡΤ Ελλάδα", "ερτ ελλάδα"},    // Greek capitals lowered; accented letters stay
        {"CNN × 2 ÷ 3", "cnn × 2 ÷ 3"},  // signs are no letters
        {"日本 TV", "日本 tv"},
        {"bad \xC3 byte", "bad \xC3 byte"},  // a broken byte stays itself
    };
    for (const Case& c : cases) EXPECT_EQ(app::FoldForSearch(c.text), c.folded) << c.text;
}

TEST(StationSearchTest, FiltersByNameGroupAndNumberWithinTheChosenGroup) {
    const std::vector<std::string> names = {"ČT1 HD",      "Nova Cinema", "ČT sport",
                                            "Eurosport 1", "Prima",       "Sport Club"};
    const std::vector<std::string> groups = {"Zprávy", "Filmy", "Sport", "Sport", "", "Filmy"};
    const app::StationSearch search(names, groups);
    EXPECT_EQ(search.Groups(), (std::vector<std::string>{"Zprávy", "Filmy", "Sport"}));
    using Found = std::vector<std::int32_t>;
    struct Case {
        const char* typed;
        int group;
        Found found;
    };
    const std::vector<Case> cases = {
        {"", -1, {1, 2, 3, 4, 5, 6}},
        {"  ", -1, {1, 2, 3, 4, 5, 6}},
        {"ct", -1, {1, 3}},        // "ČT" folded
        {"SPORT", -1, {3, 4, 6}},  // names and the group "Sport"
        {"sport", 1, {6}},         // within Filmy only
        {"", 2, {3, 4}},
        {"zpravy", -1, {1}},  // a group's name
        {"5", -1, {5}},       // a station's number
        {"1", -1, {1, 4}},    // number 1, and "Eurosport 1"
        {"xyz", -1, {}},
        {"nova cinema", -1, {2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(search.Filter(c.typed, c.group), c.found) << '"' << c.typed << "\" " << c.group;
}

}  // namespace
