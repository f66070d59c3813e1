#include "skin/SectionChains.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "skin/SectionReader.h"

namespace {

// The walk as written down: the node, its parent, and so on, until a parent is missing or
// a node comes round again.
int WalkedAnswer(const std::vector<int>& parents, const std::vector<int>& own, int node) {
    std::set<int> seen;
    for (int at = node; at >= 0 && seen.insert(at).second; at = parents[std::size_t(at)])
        if (own[std::size_t(at)] >= 0) return own[std::size_t(at)];
    return -1;
}

TEST(SectionChains, EveryNodeGetsTheFirstAnswerAlongItsWalk) {
    struct Case {
        const char* Name;
        std::vector<int> Parents;
        std::vector<int> Own;
        std::vector<int> Expected;
    };
    const Case cases[] = {
        {"chain", {1, 2, -1}, {-1, -1, 7}, {7, 7, 7}},
        {"nearest wins", {1, 2, -1}, {-1, 5, 7}, {5, 5, 7}},
        {"circle without answers", {1, 2, 0}, {-1, -1, -1}, {-1, -1, -1}},
        // Round the circle 0 -> 1 -> 2 -> 0, each node starting from itself.
        {"circle", {1, 2, 0}, {-1, 4, -1}, {4, 4, 4}},
        {"circle of two answers", {1, 2, 0}, {3, -1, 5}, {3, 5, 5}},
        // 3 and 4 hang on the circle; 4's walk passes 3 first.
        {"tail into a circle", {1, 0, -1, 1, 3}, {-1, -1, 9, 6, -1}, {-1, -1, 9, 6, 6}},
        {"self", {0}, {-1}, {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<int> got =
            skin::FirstAlongChains(c.Parents, [&](std::size_t i) { return c.Own[i]; });
        EXPECT_EQ(got, c.Expected);
    }
}

TEST(SectionChains, AgreesWithTheWalkOnRandomParentGraphs) {
    std::mt19937 random(13);
    for (int round = 0; round < 300; ++round) {
        const int count = 1 + int(random() % 40);
        std::vector<int> parents(static_cast<std::size_t>(count), -1);
        std::vector<int> own(static_cast<std::size_t>(count), -1);
        for (int i = 0; i < count; ++i) {
            parents[std::size_t(i)] = int(random() % std::uint32_t(count + 3)) - 3;
            own[std::size_t(i)] = random() % 4 == 0 ? int(random() % 100) : -1;
        }
        std::vector<int> got =
            skin::FirstAlongChains(parents, [&](std::size_t i) { return own[i]; });
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(got[std::size_t(i)], WalkedAnswer(parents, own, i))
                << "round " << round << ", node " << i;
    }
}

TEST(SectionChains, SectionValuesMatchTheWalkOfEachChain) {
    // Integers skip values that are -1 or not numbers; texts take what is there. A parent's
    // value goes through the system-colour conversion, the section's own does not.
    const auto d = skin::SkinDescription::Parse(
        "[BASE]\nSTATES=2\nHOTCOLOR=$FF000005\nFADINGENABLED=1\n"
        "[MID]\nPARENTCLASS=BASE\nSTATES=-1\nGLOW=x\nHOTCOLOR=$FF000005\n"
        "[TOP]\nPARENTCLASS=MID\nGLOW=4\n"
        "[A]\nPARENTCLASS=B\nCOLOR=1\n[B]\nPARENTCLASS=C\nSTATES=1\n[C]\nPARENTCLASS=A\nGLOW=2\n"
        "[SELF]\nPARENTCLASS=SELF\n[LOST]\nPARENTCLASS=NOWHERE\nGLOW=3\n");
    skin::SectionChains chains(d);
    for (std::size_t i = 0; i < d.Sections().size(); ++i) {
        const std::string& name = d.Sections()[i].Name;
        SCOPED_TRACE(name);
        EXPECT_EQ(skin::BuildSection(name, chains.Lookup(i), {}),
                  skin::BuildSection(name, skin::ChainLookup(d, name), {}));
    }
    const auto top = skin::BuildSection("TOP", chains.Lookup(2), {});
    EXPECT_EQ(top.States, 2);
    EXPECT_EQ(top.Glow, 4);
    EXPECT_TRUE(top.FadingEnabled);
    EXPECT_NE(top.HotColor, 0xFF000005u);  // inherited: converted
    const auto mid = skin::BuildSection("MID", chains.Lookup(1), {});
    EXPECT_EQ(mid.HotColor, 0xFF000005u);  // its own: as written
}

}  // namespace
