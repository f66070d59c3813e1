/*
 * Tests the process-wide FontLibrary and the hand-drawn symbol glyphs against the fonts installed
 * on the machine running them. The font tests cover how classic face names resolve to installed
 * Liberation and DejaVu files, the rule that turns a character height into a pixel size, the font
 * metrics, and the caching of faces and glyphs. They also check glyph shapes for accented letters,
 * control characters, and bold and italic styles, including bold and italic that the library must
 * synthesise, plus fetching glyphs from several threads at once. Because FontLibrary::Instance is
 * shared, faces loaded by one test stay cached for the tests after it. The symbol tests call
 * RenderSymbolGlyph directly for the Marlett and Webdings codes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/text/FontLibrary.h"
#include "platform/text/SymbolGlyphs.h"

namespace platform {
namespace {

// Builds a FontSpec with only the face, height and style flags set.
FontSpec MakeFont(std::string face, int height, bool bold = false, bool italic = false) {
    FontSpec font;
    font.Face = std::move(face);
    font.Height = height;
    font.Bold = bold;
    font.Italic = italic;
    return font;
}

// The total coverage of a glyph measures how much ink it has, so a heavier or larger glyph gives a
// larger sum.
int InkSum(const GlyphImage& glyph) {
    int sum = 0;
    for (std::uint8_t c : glyph.Coverage) sum += c;
    return sum;
}

TEST(FaceLocatorTest, ClassicFacesMapToInstalledFiles) {
    struct Case {
        const char* Face;
        bool Bold;
        bool Italic;
        const char* File;
    };
    // The expected file names assume the Liberation and DejaVu families are installed. The
    // lower-case "tahoma" row shows that face names match regardless of case.
    const Case cases[] = {
        {"MS Sans Serif", false, false, "LiberationSans-Regular.ttf"},
        {"Tahoma", false, false, "LiberationSans-Regular.ttf"},
        {"tahoma", false, false, "LiberationSans-Regular.ttf"},
        {"Arial", false, false, "LiberationSans-Regular.ttf"},
        {"MS Sans Serif", true, false, "LiberationSans-Bold.ttf"},
        {"Tahoma", false, true, "LiberationSans-Italic.ttf"},
        {"Courier New", false, false, "LiberationMono-Regular.ttf"},
        {"Times New Roman", true, true, "LiberationSerif-BoldItalic.ttf"},
        {"DejaVu Sans", false, false, "DejaVuSans.ttf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Face);
        const FaceLocation location =
            FontLibrary::Instance().Locate(MakeFont(c.Face, 11, c.Bold, c.Italic));
        EXPECT_TRUE(std::filesystem::is_regular_file(location.File));
        // Only the file name is compared, because the folder a font lives in varies from system to
        // system.
        EXPECT_EQ(std::filesystem::path(location.File).filename(), c.File);
        EXPECT_EQ(location.Bold, c.Bold);
        EXPECT_EQ(location.Italic, c.Italic);
    }
}

TEST(FaceLocatorTest, UnknownFaceStillFindsAFile) {
    // An unknown name has no preferred substitutes beyond itself, yet Locate still returns an
    // existing file with a non-empty family.
    EXPECT_EQ(PreferredFamilies("Nonexistent Face 42"),
              std::vector<std::string>{"Nonexistent Face 42"});
    const FaceLocation location =
        FontLibrary::Instance().Locate(MakeFont("Nonexistent Face 42", 11));
    EXPECT_TRUE(std::filesystem::is_regular_file(location.File));
    EXPECT_FALSE(location.Family.empty());
}

// A positive height is used as the pixel size and a negative one by its magnitude, so -13 becomes
// 13. Zero becomes 11, and anything above 1024 is capped at 1024. The cap also applies to
// -2147483647, whose magnitude still fits in an int.
TEST(FontLibraryTest, PixelSizeRule) {
    const std::pair<int, int> cases[] = {{11, 11}, {33, 33},       {-13, 13},          {0, 11},
                                         {1, 1},   {100000, 1024}, {-2147483647, 1024}};
    for (auto [height, expected] : cases)
        EXPECT_EQ(FontLibrary::PixelSize(height), expected) << height;
}

// The requested height is the character height, and the cell is taller by the internal leading.
// For height 11 the leading must lie between 1 and 11/3+1 = 4.
TEST(FontLibraryTest, MetricsFollowTheCharacterHeight) {
    for (int height : {11, 13, 15, 33}) {
        SCOPED_TRACE(height);
        const FontMetrics m =
            FontLibrary::Instance().Face(MakeFont("MS Sans Serif", height))->Metrics();
        EXPECT_EQ(m.Height, m.Ascent + m.Descent);
        EXPECT_EQ(m.InternalLeading, m.Height - height);
        // The classic faces have a little leading, never a whole extra em.
        EXPECT_GE(m.InternalLeading, 1);
        EXPECT_LE(m.InternalLeading, height / 3 + 1);
        EXPECT_GT(m.AverageCharWidth, height / 4);
        EXPECT_LT(m.AverageCharWidth, height);
    }
}

// Faces are cached by name regardless of case, by height and by style, but not by underline. Glyph
// returns a reference to a stored image, so repeated calls give the same address.
TEST(FontLibraryTest, FacesAndGlyphsAreCached) {
    FontLibrary& library = FontLibrary::Instance();
    const auto face = library.Face(MakeFont("Tahoma", 11));
    EXPECT_EQ(face, library.Face(MakeFont("TAHOMA", 11)));
    EXPECT_NE(face, library.Face(MakeFont("Tahoma", 12)));
    EXPECT_NE(face, library.Face(MakeFont("Tahoma", 11, true)));
    FontSpec underlined = MakeFont("Tahoma", 11);
    underlined.Underline = true;
    EXPECT_EQ(face, library.Face(underlined));  // underline is drawn, not a face of its own
    EXPECT_EQ(&face->Glyph(U'A'), &face->Glyph(U'A'));
}

TEST(FontLibraryTest, CzechLettersHaveTheirOwnGlyphs) {
    const auto face = FontLibrary::Instance().Face(MakeFont("MS Sans Serif", 13));
    // A private-use code point gives the library's image for a missing character, which each Czech
    // letter's glyph must differ from.
    const GlyphImage& missing = face->Glyph(U'\U0010FFFD');  // a private code point: no face has it
    const std::pair<char32_t, char32_t> letters[] = {{U'č', U'c'}, {U'ř', U'r'}, {U'á', U'a'},
                                                     {U'Z', U'Z'}, {U'ě', U'e'}, {U'í', U'i'}};
    for (auto [accented, base] : letters) {
        SCOPED_TRACE(static_cast<unsigned>(accented));
        const GlyphImage& glyph = face->Glyph(accented);
        EXPECT_TRUE(glyph.HasInk());
        EXPECT_NE(glyph.Coverage, missing.Coverage);
        if (accented != base) {
            // The accent stands above the base letter.
            EXPECT_GT(glyph.Top, face->Glyph(base).Top);
        }
    }
}

// Control characters draw nothing and take no space, while a tab draws nothing but advances as far
// as a space.
TEST(FontLibraryTest, ControlCharactersAndTabsAreBlank) {
    const auto face = FontLibrary::Instance().Face(MakeFont("MS Sans Serif", 11));
    for (char32_t ch : {U'\n', U'\r', U'\x01', U'\x7F'}) {
        EXPECT_FALSE(face->Glyph(ch).HasInk());
        EXPECT_EQ(face->Advance(ch), 0);
    }
    EXPECT_FALSE(face->Glyph(U'\t').HasInk());
    EXPECT_EQ(face->Advance(U'\t'), face->Advance(U' '));
}

// Bold is expected to add ink to the stem of 'l', and italic is expected to widen its bitmap.
TEST(FontLibraryTest, BoldAndItalicChangeTheGlyphs) {
    FontLibrary& library = FontLibrary::Instance();
    const GlyphImage& regular = library.Face(MakeFont("MS Sans Serif", 15))->Glyph(U'l');
    const GlyphImage& bold = library.Face(MakeFont("MS Sans Serif", 15, true))->Glyph(U'l');
    const GlyphImage& italic =
        library.Face(MakeFont("MS Sans Serif", 15, false, true))->Glyph(U'l');
    EXPECT_GT(InkSum(bold), InkSum(regular));
    EXPECT_GT(italic.Width, regular.Width);  // the slanted stem spans more columns
}

// Locate reports the file's real style, regular here, even though bold italic was asked for. Face
// then synthesises the style: bold must add over 10% ink without narrowing the advance, and italic
// widens the bitmap but keeps the advance.
TEST(FontLibraryTest, MissingBoldAndItalicAreSynthesised) {
    // This face is installed in one regular style only.
    const std::string face = "DejaVu Math TeX Gyre";
    FontLibrary& library = FontLibrary::Instance();
    const FaceLocation location = library.Locate(MakeFont(face, 15, true, true));
    ASSERT_EQ(location.Family, face);
    EXPECT_FALSE(location.Bold);
    EXPECT_FALSE(location.Italic);
    const GlyphImage& regular = library.Face(MakeFont(face, 15))->Glyph(U'l');
    const GlyphImage& bold = library.Face(MakeFont(face, 15, true))->Glyph(U'l');
    const GlyphImage& italic = library.Face(MakeFont(face, 15, false, true))->Glyph(U'l');
    EXPECT_GT(InkSum(bold), InkSum(regular) * 11 / 10);
    EXPECT_GE(bold.Advance, regular.Advance);
    EXPECT_GT(italic.Width, regular.Width);
    EXPECT_EQ(italic.Advance, regular.Advance);
}

// Four threads share one face, and each sums the ink of the characters from '!' up to '|' ('~' is
// excluded). Each thread writes only its own slot of sums, so equal totals show that concurrent
// Glyph calls produce the same images.
TEST(FontLibraryTest, GlyphsCanBeFetchedFromSeveralThreads) {
    const auto face = FontLibrary::Instance().Face(MakeFont("Times New Roman", 17));
    std::vector<std::thread> threads;
    std::vector<int> sums(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (char32_t ch = U'!'; ch < U'~'; ++ch) sums[t] += InkSum(face->Glyph(ch));
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 1; t < 4; ++t) EXPECT_EQ(sums[t], sums[0]);
    EXPECT_GT(sums[0], 0);
}

// ---- the symbol faces ------------------------------------------------------------------

TEST(SymbolGlyphsTest, SymbolFacesAreRecognisedByName) {
    // Symbol faces are matched regardless of case but only by the exact name, so "Marlett2" is not
    // one.
    EXPECT_EQ(SymbolFaceOf("Marlett"), SymbolFace::Marlett);
    EXPECT_EQ(SymbolFaceOf("marlett"), SymbolFace::Marlett);
    EXPECT_EQ(SymbolFaceOf("Webdings"), SymbolFace::Webdings);
    EXPECT_EQ(SymbolFaceOf("Marlett2"), SymbolFace::None);
    EXPECT_TRUE(FontLibrary::Instance().Face(MakeFont("Marlett", 13))->IsSymbol());
}

// Each of the five caption codes must render with ink, as one square cell of the requested height
// standing on the baseline, with every shape different from the others.
TEST(SymbolGlyphsTest, UsedGlyphsHaveInkAndDifferFromEachOther) {
    for (int height : {8, 13, 16, 33}) {
        SCOPED_TRACE(height);
        std::vector<std::vector<std::uint8_t>> seen;
        for (char32_t ch : {U'6', U'0', U'1', U'2', U'r'}) {
            const GlyphImage glyph = RenderSymbolGlyph(SymbolFace::Marlett, ch, height);
            EXPECT_TRUE(glyph.HasInk()) << char(ch);
            EXPECT_EQ(glyph.Advance, height);
            EXPECT_EQ(glyph.Top, height);  // the cell stands on the baseline
            for (const auto& other : seen) EXPECT_NE(glyph.Coverage, other) << char(ch);
            seen.push_back(glyph.Coverage);
        }
        // The system menu's symbols come from Webdings: the same shapes as the caption's.
        for (char32_t ch : {U'6', U'0', U'1', U'2', U'r'})
            EXPECT_EQ(RenderSymbolGlyph(SymbolFace::Webdings, ch, height).Coverage,
                      RenderSymbolGlyph(SymbolFace::Marlett, ch, height).Coverage)
                << char(ch);
    }
}

// Codes without a drawn symbol, including letters outside ASCII, give an empty glyph whose advance
// is half the height: 14 gives 7.
TEST(SymbolGlyphsTest, OtherCharactersAreBlankHalfCells) {
    for (auto [face, ch] :
         {std::pair{SymbolFace::Marlett, U'x'}, std::pair{SymbolFace::Webdings, U'u'},
          std::pair{SymbolFace::Marlett, U'č'}}) {
        const GlyphImage glyph = RenderSymbolGlyph(face, ch, 14);
        EXPECT_FALSE(glyph.HasInk());
        EXPECT_EQ(glyph.Advance, 7);
    }
}

// The close cross must read the same left to right in every row. The arrow's filled width must
// shrink strictly from row to row down to a single pixel, and previous starts at height+1 so the
// first non-empty row always passes.
TEST(SymbolGlyphsTest, CloseIsMirrorSymmetricAndArrowNarrowsDownwards) {
    for (int height : {9, 11, 13, 20, 33}) {
        SCOPED_TRACE(height);
        const GlyphImage close = RenderSymbolGlyph(SymbolFace::Marlett, U'r', height);
        for (int y = 0; y < close.Height; ++y) {
            for (int x = 0; x < close.Width; ++x) {
                const auto at = [&](int col) {
                    return close.Coverage[std::size_t(y * close.Width + col)];
                };
                ASSERT_EQ(at(x), at(close.Width - 1 - x)) << x << "," << y;
            }
        }
        const GlyphImage arrow = RenderSymbolGlyph(SymbolFace::Marlett, U'6', height);
        int previous = height + 1;
        int rows = 0;
        for (int y = 0; y < arrow.Height; ++y) {
            int width = 0;
            for (int x = 0; x < arrow.Width; ++x)
                width += arrow.Coverage[std::size_t(y * arrow.Width + x)] != 0;
            if (width == 0) continue;
            EXPECT_LT(width, previous);
            previous = width;
            ++rows;
        }
        EXPECT_EQ(previous, 1);  // ends in a point
        EXPECT_GE(rows, 2);
    }
}

}  // namespace
}  // namespace platform
