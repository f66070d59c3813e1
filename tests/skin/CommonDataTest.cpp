/*
 * Checks which skin section each control kind falls back to, which kinds the edit, container and
 * no-glow sets hold, how section names are normalised, and the bit value BackgroundKindOf derives
 * from a section's image percent, gradient percent and gradient segments.
 */
#include "skin/CommonData.h"

#include <gtest/gtest.h>

TEST(CommonData, DefaultSectionsByKind) {
    struct Case {
        int Kind;
        const char* Section;
    };
    // Kinds with no section of their own, here 9 and 0, get back the own-class name passed in;
    // KindComboBox maps to EDIT while the raw kind 12 maps to COMBOBOX.
    const Case cases[] = {{skin::KindBitBtn, "BUTTON"},
                          {skin::KindPanel, "PANEL"},
                          {skin::KindComboBox, "EDIT"},
                          {12, "COMBOBOX"},
                          {skin::KindGauge, "GAUGE"},
                          {226, "GROUPBOX"},
                          {9, "TsOwnClass"},
                          {0, "TsOwnClass"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Kind);
        EXPECT_EQ(skin::DefaultSectionForKind(c.Kind, "TsOwnClass"), c.Section);
    }
}

TEST(CommonData, KindSetsAndSectionNames) {
    EXPECT_TRUE(skin::IsEditKind(skin::KindComboBox));
    EXPECT_FALSE(skin::IsEditKind(skin::KindBitBtn));
    EXPECT_TRUE(skin::IsContainerKind(skin::KindPanel));
    EXPECT_TRUE(skin::IsContainerKind(skin::KindGauge));
    EXPECT_FALSE(skin::IsContainerKind(skin::KindSkinProvider));
    EXPECT_TRUE(skin::IsNoGlowKind(skin::KindBitBtn));
    EXPECT_FALSE(skin::IsNoGlowKind(skin::KindComboBox));
    EXPECT_EQ(skin::NormalizeSectionName("button"), "BUTTON");
    EXPECT_EQ(skin::NormalizeSectionName(""), "UNKNOWN");
}

TEST(CommonData, BackgroundKindBits) {
    skin::TsGeneralData s;
    EXPECT_EQ(skin::BackgroundKindOf(s), 0);
    s.ImagePercent = 10;
    // An image percent above zero gives 4 on its own.
    EXPECT_EQ(skin::BackgroundKindOf(s), 4);
    s.GradientPercent = 50;
    EXPECT_EQ(skin::BackgroundKindOf(s), 4);  // no segments
    // One segment's mode adds its bits to the image's 4: mode 0 gives 6, mode 1 gives 5 and mode 2
    // gives 7.
    for (auto [mode, bits] : {std::pair{0, 6}, {1, 5}, {2, 7}}) {
        s.GradientArray = {skin::TsGradPie{0, 0, 50, mode, 0}};
        EXPECT_EQ(skin::BackgroundKindOf(s), bits) << mode;
    }
}
