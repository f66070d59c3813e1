/*
 * Checks how ParseImageKey sorts a skin image value into its forms and reads each form's fields,
 * and how ParseGradient splits a gradient text into segments.
 */
#include "skin/ImageKeys.h"

#include <gtest/gtest.h>

#include "framework/Exceptions.h"
#include "skin/Gradient.h"

using skin::ImageKeyForm;

TEST(ImageKeys, FormsAreToldApartByFirstCharacterThenContent) {
    struct Case {
        const char* Value;
        ImageKeyForm Form;
    };
    // The first character selects the form: '!' for a file, '^' for a border, '@' for a glyph and
    // '~' for a texture. Plain names are told apart by extension, in any case, and the older form
    // by its '#' and bracketed groups. A lower-case file name after '!', a bare '#', a number and
    // an empty text all give None.
    const Case cases[] = {
        {"!BTN.PNG!3!1!0", ImageKeyForm::File},
        {"!btn.png!3!1!0", ImageKeyForm::None},  // names must be written in upper case
        {"^0000,0000,0030,0020,0003,0003,0003,0003,3,1,1,0", ImageKeyForm::Border},
        {"@0001,0002,0030,0010,3,1", ImageKeyForm::Glyph},
        {"~0000,0000,0010,0010,03,1", ImageKeyForm::Texture},
        {"button.bmp", ImageKeyForm::Bitmap},
        {"back.Jpeg", ImageKeyForm::Jpeg},
        {"BTN#1 (0,0,30,20) (3,1,2,0)", ImageKeyForm::Older},
        {"#", ImageKeyForm::None},
        {"12", ImageKeyForm::None},
        {"", ImageKeyForm::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(skin::ParseImageKey(c.Value).Form, c.Form);
    }
}

TEST(ImageKeys, FileFormWords) {
    // The short file form holds the name, image count, mask type and image type. Without more
    // words it has no border widths and a draw mode of 1.
    skin::ImageKey shortForm = skin::ParseImageKey("!BTN.PNG!3!1!7");
    EXPECT_EQ(shortForm.FileName, "BTN.PNG");
    EXPECT_EQ(shortForm.ImageCount, 3);
    EXPECT_EQ(shortForm.MaskType, 1);
    EXPECT_EQ(shortForm.ImageType, 4);  // types above 4 count as 4
    EXPECT_FALSE(shortForm.HasBorderWidths);
    EXPECT_EQ(shortForm.DrawMode, 1);

    // Words five to eight are the border widths, and a word that is not a number reads as 0; the
    // draw mode comes last.
    skin::ImageKey full = skin::ParseImageKey("!A.BMP!2!0!1!4!5!6!x!3");
    EXPECT_TRUE(full.HasBorderWidths);
    EXPECT_EQ(full.BorderLeft, 4);
    EXPECT_EQ(full.BorderTop, 5);
    EXPECT_EQ(full.BorderRight, 6);
    EXPECT_EQ(full.BorderBottom, 0);  // not a number
    EXPECT_EQ(full.DrawMode, 3);
}

TEST(ImageKeys, FixedWidthFieldsAndTheOlderForm) {
    // Border fields are four-digit numbers: the source rectangle first, then the four border
    // widths, count, mask type, draw mode and common border.
    skin::ImageKey border = skin::ParseImageKey("^0010,0020,0040,0050,0001,0002,0003,0004,3,1,5,7");
    EXPECT_EQ(border.Source, (platform::Rect{10, 20, 40, 50}));
    EXPECT_EQ(border.BorderLeft, 1);
    EXPECT_EQ(border.BorderBottom, 4);
    EXPECT_EQ(border.ImageCount, 3);
    EXPECT_EQ(border.MaskType, 1);
    EXPECT_EQ(border.DrawMode, 5);
    EXPECT_EQ(border.CommonBorder, 7);

    // A texture key without a sixth field gets mask type 0.
    skin::ImageKey shortTexture = skin::ParseImageKey("~0000,0000,0010,0010,03");
    EXPECT_EQ(shortTexture.ImageType, 1);
    EXPECT_EQ(shortTexture.DrawMode, 3);
    EXPECT_EQ(shortTexture.MaskType, 0);
    EXPECT_EQ(skin::ParseImageKey("~0000,0000,0010,0010,03,1").MaskType, 1);

    skin::ImageKey glyph = skin::ParseImageKey("@0001,0002,0030,0010,3,1");
    EXPECT_EQ(glyph.ImageType, 2);
    EXPECT_EQ(glyph.ImageCount, 3);
    EXPECT_EQ(glyph.MaskType, 1);

    skin::ImageKey older = skin::ParseImageKey("BTN#1 (1, 2,30,20) (0,-1)");
    EXPECT_EQ(older.Source, (platform::Rect{1, 2, 30, 20}));
    EXPECT_EQ(older.ImageCount, 1);  // at least 1
    EXPECT_EQ(older.MaskType, 0);    // at least 0
    EXPECT_EQ(older.CommonBorder, 0);
    EXPECT_EQ(older.DrawMode, 1);  // absent
}

TEST(Gradient, SegmentsOfFiveWords) {
    // Each segment takes five words. Here the colour -5 becomes 0, $FF is read as hex and 150
    // percent is capped at 100; the two words left over do not make a segment.
    skin::TsGradArray seven = skin::ParseGradient("-5;$FF;150;1;0;7;8");
    ASSERT_EQ(seven.size(), 1u);
    EXPECT_EQ(seven[0].Color1, 0u);
    EXPECT_EQ(seven[0].Color2, 0xFFu);
    EXPECT_EQ(seven[0].Percent, 100);
    EXPECT_EQ(seven[0].Mode, 1);

    // A percent of -3 is raised to 0, and a non-number in the second segment's fifth word passes.
    // The same in a percent word, tested below, throws EConvertError.
    skin::TsGradArray two = skin::ParseGradient("1;2;-3;2;0;4;5;50;0;x;");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].Percent, 0);
    EXPECT_EQ(two[1].Color1, 4u);
    EXPECT_TRUE(skin::ParseGradient(" ").empty());
    EXPECT_TRUE(skin::IsNoGradient("1"));
    EXPECT_THROW(skin::ParseGradient("1;2;x;0;0"), framework::EConvertError);
}
