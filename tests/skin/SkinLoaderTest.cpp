/*
 * Tests skin loading from a description and its images, packed into an archive or written to a
 * folder by the fixture helpers. The loaded SkinTables are checked: globals, master bitmap, masks,
 * patterns and textures, and per-section records with their parent inheritance. The SkinLoader
 * suite loads the shared Description once, and each of its tests only reads those tables through
 * T(). Other tests load with options such as common sections or a hue offset, compare folder and
 * packed loads, check error messages, test the recolouring functions, and push out-of-range
 * numbers through loading and painting.
 */
#include "skin/SkinLoader.h"

#include <gtest/gtest.h>

#include "framework/Exceptions.h"
#include "skin/PaintSection.h"
#include "skin/Recolor.h"
#include "skin/support/SkinFixtures.h"

using skintest::Bytes;
using skintest::ToBytes;

namespace {

// BUTTON_HUGE inherits from BUTTON, and SELF names itself as parent. LOWER names its image in
// lower case. PANEL's "^" values take rectangles from the 30×20 master, and its two JPEGs fall on
// either side of the pattern/texture split. The numbers after "!BTN.PNG" are checked below as
// ImageCount 3 and MaskType 1.
constexpr const char* Description =
    "[GLOBALINFO]\n"
    "VERSION=7.5\n"
    "MASTERBITMAP=MASTER.BMP\n"
    "SHADOW1BLUR=3\n"
    "TITLEHEIGHT=0\n"
    "[BUTTON]\n"
    "COLOR=$0000FF\n"
    "FONTCOLOR=$FF000005\n"
    "STATES=2\n"
    "HOTCOLOR=$00FF00\n"
    "BORDERSMASK=!BTN.PNG!3!1!0\n"
    "GRADIENTDATA=-5;255;50;0;0;1;2\n"
    "GRADIENTPERCENT=40\n"
    "[BUTTON_HUGE]\n"
    "PARENTCLASS=BUTTON\n"
    "[SELF]\n"
    "PARENTCLASS=SELF\n"
    "HOTCOLOR=-1\n"
    "[ONE]\n"
    "STATES=1\n"
    "HOTCOLOR=$123456\n"
    "[PANEL]\n"
    "BORDERSMASK=^0000,0000,0030,0020,0000,0000,0000,0000,1,0,1,5\n"
    "IMGTOPLEFT=^0000,0000,0030,0020,0000,0000,0000,0000,1,0,1,0\n"
    "PATTERN=SMALL.JPG\n"
    "HOTPATTERN=BIG.JPG\n"
    "[LOWER]\n"
    "BORDERSMASK=!btn.png!3!1!0\n"
    "GRADIENTDATA=1\n"
    "GRADIENTPERCENT=50\n";

// The pixel at (0,0) has zero alpha. Its value is what gives PANEL's master masks CornerType 1
// below.
platform::Bitmap32 Master() {
    platform::Bitmap32 master(30, 20, 0xFF336699);
    master.SetPixel(0, 0, 0x00FF00FF);
    return master;
}

// At 18×12, the default border widths come out as 18 / 9 = 2 and 12 / 6 = 2.
platform::Bitmap32 ButtonImage() {
    platform::Bitmap32 image(18, 12, 0xFF102030);
    image.SetPixel(1, 0, 0x80C86432);  // half transparent: premultiplied on load
    image.SetPixel(2, 0, 0x00FFFFFF);  // white with no alpha: cleared
    return image;
}

// SMALL.JPG is 999 pixels wide and BIG.JPG is 1000. The tests show the wider one stays a pattern
// and the narrower one becomes a texture mask.
std::vector<skintest::Entry> Files(const std::string& description) {
    return {{"Options.dat", ToBytes(description)},
            {"MASTER.BMP", skintest::EncodeBmp24(Master())},
            {"BTN.PNG", skintest::EncodePng(ButtonImage())},
            {"SMALL.JPG", skintest::EncodeJpeg(999, 900, 128)},
            {"BIG.JPG", skintest::EncodeJpeg(1000, 900, 64)}};
}

// "/skins/" is recorded as SkinData.ImageFolder, which the globals test checks.
skin::SkinTables LoadPacked(const std::string& description, skin::SkinLoadOptions options = {}) {
    return skin::LoadPackedSkin(skintest::Pack(Files(description)), "/skins/", options);
}

// A missing section records a non-fatal failure naming it and returns -1. Get then converts -1 to
// a huge size_t, so at() throws instead of reading out of bounds.
int Section(const skin::SkinTables& t, const char* name) {
    int i = t.FindSection(name);
    EXPECT_GE(i, 0) << name;
    return i;
}

const skin::TsGeneralData& Get(const skin::SkinTables& t, const char* name) {
    return t.Sections.at(std::size_t(Section(t, name)));
}

class SkinLoader : public ::testing::Test {
protected:
    // The tables are loaded once for the whole suite through a raw pointer, which
    // TearDownTestSuite deletes. Every test in the suite shares them, so none may change them.
    static void SetUpTestSuite() { tables_ = new skin::SkinTables(LoadPacked(Description)); }
    static void TearDownTestSuite() { delete tables_; }
    static const skin::SkinTables& T() { return *tables_; }
    static skin::SkinTables* tables_;
};
skin::SkinTables* SkinLoader::tables_ = nullptr;

}  // namespace

TEST_F(SkinLoader, GlobalsAndMasterImage) {
    EXPECT_DOUBLE_EQ(T().SkinData.Version, 7.5);
    EXPECT_EQ(T().SkinData.Shadow1Blur, 3);
    // TITLEHEIGHT=0 in the description still produces 30 here.
    EXPECT_EQ(T().SkinData.ExTitleHeight, 30);
    EXPECT_EQ(T().SkinData.ExMaxHeight, 30);
    EXPECT_EQ(T().SkinData.ImageFolder, "/skins/");
    ASSERT_EQ(T().MasterBitmap.Width(), 30);
    // Unlike mask images, the master keeps its zero-alpha key pixel as written.
    EXPECT_EQ(T().MasterBitmap.GetPixel(0, 0), 0x00FF00FFu);
    EXPECT_EQ(T().MasterBitmap.GetPixel(1, 0), 0xFF336699u);
}

TEST_F(SkinLoader, FileMaskGetsDefaultBordersAndPreparedPixels) {
    int i = T().FindMaskExact("BUTTON", "BORDERSMASK");
    ASSERT_GE(i, 0);
    const skin::TsMaskData& m = T().Masks[std::size_t(i)];
    EXPECT_EQ(m.R, (platform::Rect{0, 0, 18, 12}));
    EXPECT_EQ(m.ImageCount, 3);
    EXPECT_EQ(m.MaskType, 1);
    EXPECT_EQ(m.ImgType, 0);
    EXPECT_EQ(m.WL, 2);  // 18 / 9
    EXPECT_EQ(m.WR, 2);
    EXPECT_EQ(m.WT, 2);  // 12 / 6
    EXPECT_EQ(m.WB, 2);
    EXPECT_EQ(m.CornerType, 0);
    ASSERT_TRUE(m.Bmp);
    EXPECT_EQ(m.Bmp->GetPixel(0, 0), 0xFF0F1F2Fu);  // ÷ 256 also darkens opaque pixels a step
    EXPECT_EQ(m.Bmp->GetPixel(1, 0), 0x80643219u);  // 200,100,50 × 128 ÷ 256
    EXPECT_EQ(m.Bmp->GetPixel(2, 0), 0u);
    // The lower-case spelling names no item, so the section has no mask.
    EXPECT_EQ(T().FindMaskExact("LOWER", "BORDERSMASK"), -1);
    EXPECT_EQ(Get(T(), "LOWER").BorderMasks[0], -1);
}

// PANEL's BORDERSMASK ends in 5, which sets all four borders to 5. IMGTOPLEFT ends in 0, so its
// borders are computed from the 30×20 rectangle as 10 wide and 6 high.
TEST_F(SkinLoader, MasterMasksTakeCommonOrComputedBorders) {
    const skin::TsMaskData& common =
        T().Masks.at(std::size_t(T().FindMaskExact("PANEL", "BORDERSMASK")));
    EXPECT_EQ((std::array<int, 4>{common.WL, common.WT, common.WR, common.WB}),
              (std::array<int, 4>{5, 5, 5, 5}));
    EXPECT_EQ(common.CornerType, 1);  // the master's top-left pixel is the key colour
    const skin::TsMaskData& computed =
        T().Masks.at(std::size_t(T().FindMaskExact("PANEL", "IMGTOPLEFT")));
    EXPECT_EQ((std::array<int, 4>{computed.WL, computed.WT, computed.WR, computed.WB}),
              (std::array<int, 4>{10, 6, 10, 6}));
    EXPECT_EQ(T().MaskBorderLeft(T().FindMaskExact("PANEL", "IMGTOPLEFT")), 10);
    // BUTTON's 12-pixel-high image with two states gives a state height of 6.
    EXPECT_EQ(T().MaskStateHeight(T().FindMaskExact("BUTTON", "BORDERSMASK")), 6);
}

// Only HOTPATTERN, from the 1000-wide JPEG, lands in Patterns. The 999-wide PATTERN becomes a mask
// with ImgType 1, forced opaque. Both the section's Texture and its first property record point at
// that mask.
TEST_F(SkinLoader, LargeJpegStaysAPatternAndASmallerOneBecomesATexture) {
    ASSERT_EQ(T().Patterns.size(), 1u);
    EXPECT_EQ(T().Patterns[0].ClassName, "PANEL");
    EXPECT_EQ(T().Patterns[0].PropertyName, "HOTPATTERN");
    EXPECT_EQ(T().Patterns[0].Img->Width(), 1000);
    int panel = Section(T(), "PANEL");
    int texture = T().FindTexture(panel, "PANEL", "PATTERN");
    ASSERT_GE(texture, 0);
    EXPECT_EQ(T().Masks[std::size_t(texture)].ImgType, 1);
    EXPECT_EQ(T().Masks[std::size_t(texture)].R, (platform::Rect{0, 0, 999, 900}));
    EXPECT_EQ(T().Masks[std::size_t(texture)].Bmp->GetPixel(5, 5) >> 24, 0xFFu);
    EXPECT_EQ(Get(T(), "PANEL").Texture, texture);
    EXPECT_EQ(Get(T(), "PANEL").Props[0].TextureIndex, texture);
    EXPECT_EQ(T().FindPattern(panel, "PANEL", "HOTPATTERN"), 0);
}

// BUTTON_HUGE has only PARENTCLASS, so every other value comes through BUTTON. SELF's
// self-reference ends without looping and leaves the default values.
TEST_F(SkinLoader, SectionValuesFollowTheParentChain) {
    const skin::TsGeneralData& button = Get(T(), "BUTTON");
    const skin::TsGeneralData& huge = Get(T(), "BUTTON_HUGE");
    EXPECT_EQ(button.Color, 0x0000FFu);
    EXPECT_EQ(button.FontColor[0], 0xFF000005u);  // own value: taken as written
    EXPECT_EQ(huge.FontColor[0], platform::GetSysColor(platform::COLOR_WINDOW));  // inherited
    EXPECT_EQ(huge.Color, 0x0000FFu);
    EXPECT_EQ(huge.States, 2);
    EXPECT_EQ(huge.HotColor, 0x00FF00u);
    EXPECT_EQ(huge.BorderMasks[0], T().FindMaskExact("BUTTON", "BORDERSMASK"));
    EXPECT_EQ(Get(T(), "SELF").HotColor, 0xFFFFFFu);  // -1 everywhere: the default
    EXPECT_EQ(Get(T(), "SELF").States, 3);
}

TEST_F(SkinLoader, StatesAndGradients) {
    // With STATES=1, the hot property record equals the normal one, and HotColor stays at the
    // 0xFFFFFF default despite HOTCOLOR=$123456.
    const skin::TsGeneralData& one = Get(T(), "ONE");
    EXPECT_EQ(one.Props[1], one.Props[0]);
    EXPECT_EQ(one.HotColor, 0xFFFFFFu);
    const skin::TsGeneralData& button = Get(T(), "BUTTON");
    ASSERT_EQ(button.GradientArray.size(), 1u);
    EXPECT_EQ(button.GradientArray[0].Color1, 0u);
    EXPECT_EQ(button.GradientPercent, 40);
    EXPECT_EQ(button.Props[1].Color, 0x00FF00u);
    // LOWER's one-field GRADIENTDATA leaves GradientPercent at 0, both on the section and in its
    // first property record, despite GRADIENTPERCENT=50.
    EXPECT_EQ(Get(T(), "LOWER").GradientPercent, 0);
    EXPECT_EQ(Get(T(), "LOWER").Props[0].GradientPercent, 0);
}

TEST_F(SkinLoader, LookupsAndResolvedIndexes) {
    // Lookups are case-sensitive, and an empty name or a section index of -1 finds nothing.
    EXPECT_EQ(T().FindSection("button"), -1);
    EXPECT_EQ(T().FindSection(""), -1);
    EXPECT_EQ(T().FindMask(-1, "BUTTON", "BORDERSMASK"), -1);
    // GLOBALINFO comes first in the description, so it resolves to index 0. Sections that do not
    // exist, such as ComboBtn, resolve to -1.
    EXPECT_EQ(T().Indexes.GlobalInfo, 0);
    EXPECT_EQ(T().Indexes.ComboBtn, -1);
    EXPECT_EQ(T().GlobalColor(), 0xFFFFFFu);
    EXPECT_EQ(T().HighlightColor(false), platform::GetSysColor(platform::COLOR_HIGHLIGHT));
}

// The folder holds "btn.png" while the description names "BTN.PNG", so a match here shows that
// folder lookup ignores case. Every table is compared. Only ImageFolder differs, taking the
// folder's prefix.
TEST(SkinLoaderForms, FolderAndPackedFormsGiveIdenticalTables) {
    skintest::TempFolder folder;
    for (const skintest::Entry& e : Files(Description))
        folder.Write(e.Name == "BTN.PNG" ? "btn.png" : e.Name, e.Data);  // case-blind lookup
    skin::SkinTables fromFolder = skin::LoadFolderSkin(folder.Prefix(), {});
    skin::SkinTables packed = LoadPacked(Description);
    EXPECT_EQ(fromFolder.Sections, packed.Sections);
    EXPECT_EQ(fromFolder.Masks, packed.Masks);
    EXPECT_EQ(fromFolder.Patterns, packed.Patterns);
    EXPECT_EQ(fromFolder.MasterBitmap, packed.MasterBitmap);
    EXPECT_EQ(fromFolder.Indexes, packed.Indexes);
    EXPECT_EQ(fromFolder.SkinData.ImageFolder, folder.Prefix());
}

TEST(SkinLoaderForms, LoadFailures) {
    // The lambda returns the exception text, or "no error" when loading succeeds. A load that
    // should fail but does not then shows up as a mismatched string rather than an escaped
    // exception.
    auto message = [](auto load) -> std::string {
        try {
            load();
        } catch (const framework::Exception& e) {
            return e.what();
        }
        return "no error";
    };
    EXPECT_EQ(message([] {
                  skin::LoadPackedSkin(skintest::Pack({{"A.BMP", {1}}}), "", {});
              }),
              "Packed skin has no description (Options.dat)");
    // A four-byte stub that is not a full packed file.
    EXPECT_EQ(message([] { skin::LoadPackedSkin(ToBytes("PK\3\4"), "", {}); }),
              "Loaded data is not a packed Tessera file");
    EXPECT_EQ(message([] { LoadPacked("[GLOBALINFO]\nSHADOW1BLUR=soft\n"); }),
              "'soft' is not a valid integer value");
    EXPECT_EQ(message([] { LoadPacked("[X]\nGRADIENTDATA=1;2;3;four;5\n"); }),
              "'four' is not a valid integer value");
    // The data starts like a PNG but breaks right after the signature, so the image decoder's
    // message comes back prefixed with the file name.
    EXPECT_EQ(message([] {
                  skin::LoadPackedSkin(
                      skintest::Pack({{"Options.dat", ToBytes("[X]\nA=!B.PNG!1!0!0\n")},
                                      {"B.PNG", ToBytes("\x89PNG\r\n\x1a\n broken")}}),
                      "", {});
              }),
              "Skin image \"B.PNG\": Cannot load image. Invalid or unexpected PNG image format.");
    // The empty folder has no description file. The path in the message varies, so only its start
    // is compared.
    skintest::TempFolder empty;
    EXPECT_EQ(
        message([&] { skin::LoadFolderSkin(empty.Prefix(), {}); }).rfind("Cannot open file", 0),
        0u);
}

// The [BUTTON] line updates the skin's existing section and keeps its other keys. [EXTRA] is
// appended as a new section that inherits from BUTTON. The "; comment stays" line adds no key.
TEST(SkinLoaderForms, CommonSectionsUpdateAndAppend) {
    skin::SkinLoadOptions options;
    options.CommonSections = {"[BUTTON]",           "HOTCOLOR = $000080", "[EXTRA]",
                              "PARENTCLASS=BUTTON", "; comment stays",    "GLOBAL=MASTER.BMP"};
    skin::SkinTables t = LoadPacked(Description, options);
    const skin::TsGeneralData& button = Get(t, "BUTTON");
    EXPECT_EQ(button.HotColor, 0x000080u);
    EXPECT_EQ(button.Color, 0x0000FFu);  // kept from the skin's own section
    const skin::TsGeneralData& extra = Get(t, "EXTRA");
    EXPECT_EQ(extra.Color, 0x0000FFu);  // from the parent's record
    EXPECT_EQ(extra.ParentClass, "BUTTON");
    EXPECT_EQ(extra.BorderMasks[0], t.FindMaskExact("BUTTON", "BORDERSMASK"));
    int extraMask = t.FindMaskExact("EXTRA", "GLOBAL");
    ASSERT_GE(extraMask, 0);
    EXPECT_EQ(t.Masks[std::size_t(extraMask)].ImageCount, 3);
}

TEST(Recolor, HueAndSaturation) {
    struct Case {
        platform::ColorRef In;
        int Hue, Saturation;
        platform::ColorRef Out;
    };
    const Case cases[] = {
        {0x0000FF, 120, 0, 0x00FF00},                                // red to green
        {0x0000FF, 240, 0, 0xFF0000},                                // red to blue
        {0x0000FF, -120, 0, 0xFF0000}, {0x808080, 90, 0, 0x808080},  // grey keeps its value
        {0x0000FF, 0, 50, 0x0000FF},   // 255 + (255-85)/2 clamps to 255, 0 - 85/2 to 0
        {0x404080, 0, 100, 0x2B2BAB},  // a = 85.33: 128 + 42.67, 64 - 21.33
        {0x404080, 0, -100, 0x555555},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.In << " " << std::dec << c.Hue << " " << c.Saturation);
        platform::ColorRef out =
            skin::SaturateColor(skin::HueShiftColor(c.In, c.Hue), c.Saturation);
        EXPECT_EQ(out, c.Out);
    }
    // Pixels are ARGB while ColorRef values are 0x00BBGGRR, so red is 0x00FF0000 here against
    // 0x0000FF above. The alpha byte 0x80 passes through unchanged.
    EXPECT_EQ(skin::HueShiftPixel(0x80FF0000, 120), 0x8000FF00u);
}

// A 120-degree shift turns BUTTON's red into green. The zero-alpha key pixel and the grey JPEG
// pixel, which has no hue, stay as they were.
TEST(Recolor, LoadAppliesHueToColoursAndImagesButSparesKeyAndGrey) {
    skin::SkinLoadOptions options;
    options.HueOffset = 120;
    skin::SkinTables t = LoadPacked(Description, options);
    EXPECT_EQ(Get(t, "BUTTON").Color, 0x00FF00u);
    EXPECT_EQ(Get(t, "BUTTON").Props[0].Color, 0x00FF00u);
    EXPECT_EQ(t.MasterBitmap.GetPixel(0, 0), 0x00FF00FFu);
    EXPECT_NE(t.MasterBitmap.GetPixel(1, 0), 0xFF336699u);
    const auto& jpeg = *t.Masks.at(std::size_t(t.FindMaskExact("PANEL", "PATTERN"))).Bmp;
    EXPECT_EQ(jpeg.GetPixel(0, 0), 0xFF808080u);
}

// A shift of 120 takes red to green. If the shared image were shifted once per key, a second pass
// would take it on to blue.
TEST(Recolor, AnImageSharedByManyKeysIsRecolouredOnce) {
    const std::string text =
        "[GLOBALINFO]\nVERSION=7.5\n[A]\nBORDERSMASK=SAME.BMP\n[B]\nBORDERSMASK=SAME.BMP\n"
        "[C]\nIMGTOPLEFT=!SAME.BMP!3!1!0\n";
    skin::SkinLoadOptions options;
    options.HueOffset = 120;
    skin::SkinTables t = skin::LoadPackedSkin(
        skintest::Pack({{"Options.dat", ToBytes(text)},
                        {"SAME.BMP", skintest::EncodeBmp24(platform::Bitmap32(3, 2, 0xFFFF0000))}}),
        "", options);
    // One mask per key, all three built from the same SAME.BMP.
    ASSERT_EQ(t.Masks.size(), 3u);
    for (const skin::TsMaskData& m : t.Masks)
        EXPECT_EQ(m.Bmp->GetPixel(0, 0), 0xFF00FF00u) << m.ClassName;  // red turned green once
}

// The tests show values clamped into range: image count and mask type to -32768 and 32767,
// percents and transparency to 0..100, negative STATES to 0, and rectangle coordinates to ±2^28.
TEST(SkinLoaderLimits, OutOfRangeValuesBehaveLikeTheNearestValidOne) {
    // Each of these overflowed a signed int somewhere between reading and painting.
    const std::string text =
        "[GLOBALINFO]\nVERSION=7.5\nMASTERBITMAP=MASTER.BMP\n"
        "[FILE]\nBORDERSMASK=!BTN.PNG!-2147483648!2147483647!0\n"
        "[SHARES]\nIMAGEPERCENT=2147483647\nGRADIENTPERCENT=2147483647\n"
        "GRADIENTDATA=255;65280;50;0;0\nPATTERN=~0000,0000,0010,0010,00\n"
        "HOTIMAGEPERCENT=-2147483648\nHOTGRADIENTPERCENT=-5\nSTATES=-2147483648\n"
        "[OLDER]\nBORDERSMASK=X#1 (-2147483648,0,2147483647,10) (2147483647,2147483647,0,1)\n"
        "[CLEAR]\nTRANSPARENCY=2147483647\nHOTTRANSPARENCY=-2147483648\nSTATES=2\n";
    skin::SkinTables t =
        skin::LoadPackedSkin(skintest::Pack({{"Options.dat", ToBytes(text)},
                                             {"MASTER.BMP", skintest::EncodeBmp24(Master())},
                                             {"BTN.PNG", skintest::EncodePng(ButtonImage())}}),
                             "", {});
    const skin::TsMaskData& file = t.Masks.at(std::size_t(t.FindMaskExact("FILE", "BORDERSMASK")));
    EXPECT_EQ(file.ImageCount, -32768);
    EXPECT_EQ(file.MaskType, 32767);
    const skin::TsGeneralData& shares = Get(t, "SHARES");
    EXPECT_EQ(shares.ImagePercent, 100);
    EXPECT_EQ(shares.GradientPercent, 100);
    EXPECT_EQ(shares.HotImagePercent, 0);
    EXPECT_EQ(shares.States, 0);
    const skin::TsMaskData& older =
        t.Masks.at(std::size_t(t.FindMaskExact("OLDER", "BORDERSMASK")));
    EXPECT_EQ(older.R, (platform::Rect{-(1 << 28), 0, 1 << 28, 10}));
    EXPECT_EQ(older.ImageCount, 32767);
    const skin::TsGeneralData& clear = Get(t, "CLEAR");
    EXPECT_EQ(clear.Props[0].Transparency, 100);
    EXPECT_EQ(clear.Props[1].Transparency, 0);
    // Painting every section in every state stays inside the canvas (and, under the
    // sanitizers, free of overflow).
    platform::Bitmap32 canvas(40, 20, 0xFF000000);
    // The parent bitmap is larger than the canvas and is offset by 3,4, so painting must read from
    // an offset source. State 2 is painted even for sections with fewer states.
    platform::Bitmap32 parent(60, 40, 0xFF808080);
    for (std::size_t i = 0; i < t.Sections.size(); ++i)
        for (int state = 0; state < 3; ++state)
            skin::PaintSection(t, int(i), skin::BackgroundInfo{&parent, 3, 4, skin::KeyColor, true},
                               -1, -1, canvas, platform::Point{}, canvas.Bounds(), state);
}
