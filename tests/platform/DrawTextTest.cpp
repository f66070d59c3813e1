/*
 * Checks that Canvas lays out and renders UTF-8 text the way the DT_ flags describe, covering
 * glyph decoding, wrapping, measuring, alignment, ellipsis, tabs, prefixes, clipping, decorations
 * and symbol fonts. The fixture draws black ink with a transparent background onto a 200 by 80
 * bitmap of opaque white paper. Results are compared either pixel for pixel between two drawings,
 * or through the bounding box of non-paper pixels that Ink computes. Draw clears the bitmap before
 * every call, so each snapshot holds only one call's output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "platform/Canvas.h"
#include "platform/text/Utf8.h"

namespace platform {
namespace {

// Untouched pixels keep this value; Ink treats every other value as drawn.
constexpr Pixel kPaper = 0xFFFFFFFF;
constexpr ColorRef kInk = RGB(0, 0, 0);

// Text drawn black on white into a small bitmap, in the labels' font.
class DrawTextTest : public ::testing::Test {
protected:
    // Reset runs from the constructor so every test starts with the label font, black ink and
    // transparent background.
    DrawTextTest() : bitmap_(200, 80, kPaper), canvas_(bitmap_) { Reset(); }

    void Reset(std::string face = "MS Sans Serif", int height = 11) {
        bitmap_.Fill(kPaper);
        // A new Canvas on the same bitmap replaces the old one instead of adjusting it, so
        // settings changed by an earlier step of a test are not kept.
        canvas_ = Canvas(bitmap_);
        FontSpec font;
        font.Face = std::move(face);
        font.Height = height;
        canvas_.SetFont(font);
        canvas_.SetTextColor(kInk);
        canvas_.SetBkMode(BackgroundMode::Transparent);
    }

    // Draws into a fresh bitmap and returns it.
    Bitmap32 Draw(std::string_view text, Rect rect, unsigned flags) {
        // Clearing first keeps ink from earlier calls out of the result; returning the member by
        // value hands back a copy that later drawing cannot change.
        bitmap_.Fill(kPaper);
        canvas_.DrawText(text, rect, flags);
        return bitmap_;
    }

    // Bounding box of every pixel that is not paper, or nullopt when nothing was drawn.
    static std::optional<Rect> Ink(const Bitmap32& b, Rect within = Rect{0, 0, 1 << 20, 1 << 20}) {
        // The default rect covers any bitmap this size and is cut to its bounds, so the scan never
        // reads outside the bitmap.
        within = within.Intersect(b.Bounds());
        std::optional<Rect> box;
        for (int y = within.Top; y < within.Bottom; ++y) {
            for (int x = within.Left; x < within.Right; ++x) {
                if (b.GetPixel(x, y) == kPaper) continue;
                const Rect pixel{x, y, x + 1, y + 1};
                // The first inked pixel seeds the box; each later one widens it.
                box = box ? box->Union(pixel) : pixel;
            }
        }
        return box;
    }

    int LineHeight() { return canvas_.GetTextMetrics().Height; }
    int Width(std::string_view text) { return canvas_.TextExtent(text).Width; }

    Bitmap32 bitmap_;
    Canvas canvas_;
};

TEST_F(DrawTextTest, CzechTextDrawsItsOwnGlyphs) {
    const Rect box{0, 0, 60, 30};
    // A code point at the top of the Unicode range that the font lacks, so this draws the shape
    // used for missing glyphs; each accented letter must draw something different.
    const Bitmap32 fallbackBox = Draw("\xF4\x8F\xBF\xBD", box, DT_SINGLELINE);  // U+10FFFD
    ASSERT_TRUE(Ink(fallbackBox));
    const std::pair<const char*, const char*> letters[] = {{"č", "c"}, {"ř", "r"}, {"á", "a"}};
    for (auto [accented, base] : letters) {
        SCOPED_TRACE(accented);
        const Bitmap32 drawn = Draw(accented, box, DT_SINGLELINE);
        const auto ink = Ink(drawn);
        ASSERT_TRUE(ink);
        EXPECT_NE(drawn, fallbackBox);
        const Bitmap32 plain = Draw(base, box, DT_SINGLELINE);
        EXPECT_LT(ink->Top, Ink(plain)->Top);  // the accent sits above the letter
        // The accent only adds ink above the letter; both letters stand on the same baseline.
        EXPECT_EQ(ink->Bottom, Ink(plain)->Bottom);
    }
    for (const char* phrase : {"Začít přehrávání", "Ukončit program", "Změnit poměr stran"}) {
        SCOPED_TRACE(phrase);
        const auto ink = Ink(Draw(phrase, Rect{0, 0, 200, 20}, DT_SINGLELINE));
        ASSERT_TRUE(ink);
        // The drawn ink ends within two pixels of the measured width, so measuring and drawing
        // agree.
        EXPECT_NEAR(ink->Right, Width(phrase), 2);
        // One glyph per character: UTF-8 bytes are not drawn one by one.
        EXPECT_LT(Width(phrase), Width(std::string(DecodeUtf8(phrase).size() + 4, 'n')));
    }
}

TEST_F(DrawTextTest, MalformedUtf8BecomesReplacementCharacters) {
    const std::pair<std::string, std::u32string> cases[] = {
        {"a\xC4", U"a\uFFFD"},            // truncated at the end
        {"\xC4x", U"\uFFFDx"},            // truncated before a plain byte
        {"\x80\xBF", U"\uFFFD\uFFFD"},    // stray continuation bytes
        {"\xC0\xAF", U"\uFFFD"},          // overlong
        {"\xED\xA0\x80", U"\uFFFD"},      // a surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD"},  // above U+10FFFF
        {"\xFF", U"\uFFFD"},
        {"Změna", U"Změna"},
    };
    // Stray continuation bytes give one replacement each, while an overlong form, a surrogate or a
    // value above the Unicode range gives a single replacement for the whole sequence.
    for (const auto& [bytes, expected] : cases) EXPECT_EQ(DecodeUtf8(bytes), expected) << bytes;
    Rect box{0, 0, 100, 20};
    // A lone lead byte is drawn as a replacement and still returns a positive height.
    EXPECT_GT(canvas_.DrawText("\xC4", box, DT_SINGLELINE), 0);
}

TEST_F(DrawTextTest, CharacterHeightMatchesTheFontHeight) {
    // Liberation Sans, the face behind "MS Sans Serif", has capitals 0.688 em tall.
    for (int height : {11, 13, 15, 33}) {
        SCOPED_TRACE(height);
        Reset("MS Sans Serif", height);
        const FontMetrics metrics = canvas_.GetTextMetrics();
        // The requested height is the character height, so the cell is taller by the internal
        // leading.
        EXPECT_EQ(metrics.Height - metrics.InternalLeading, height);
        const auto ink = Ink(Draw("H", Rect{0, 0, 100, 60}, DT_SINGLELINE));
        ASSERT_TRUE(ink);
        // At height 33 the expected capital is 0.688 × 33 ≈ 22.7 pixels, so the ink must be 22 or
        // 23 rows tall.
        EXPECT_NEAR(ink->Height(), 0.688 * height, 1.0);
        // The rect starts at y = 0, so the baseline lies Ascent rows down and the letter's ink
        // ends exactly there.
        EXPECT_EQ(ink->Bottom, metrics.Ascent);  // stands on the baseline
    }
}

TEST_F(DrawTextTest, WordBreakMeasuresLines) {
    struct Case {
        const char* Text;
        const char* FitsOnALine;  // the rect is as wide as this text
        int Lines;
    };
    const Case cases[] = {
        {"Ukončit program", "Ukončit program", 1},
        {"Ukončit program", "Ukončit progra", 2},
        {"Změnit poměr stran", "Změnit poměr", 2},
        {"Změnit poměr stran", "Změnit", 3},
        {"Změnit poměr stran", "Z", 3},  // words overflow, one per line
        {"Station Update", "Station Update  ", 1},
        {"a  b", "a", 2},  // the spaces at the break vanish
        {"one\ntwo three", "one two three", 2},
        {"one\r\ntwo\rthree\n", "one two three", 3},  // a final break adds no line
        {"\n\n", "x", 2},
        {"", "x", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // The rect is one pixel tall and exactly as wide as FitsOnALine, so only the width decides
        // the breaks; for "Ukončit progra" the word "program" no longer fits and moves to a second
        // line.
        Rect rect{5, 7, 5 + Width(c.FitsOnALine), 8};
        const int height = canvas_.DrawText(c.Text, rect, DT_WORDBREAK | DT_CALCRECT);
        // DT_CALCRECT returns the height of all lines and moves only Bottom, leaving Left and Top
        // where they were.
        EXPECT_EQ(height, c.Lines * LineHeight());
        EXPECT_EQ(rect.Bottom, 7 + height);
        EXPECT_EQ(rect.Left, 5);
        EXPECT_EQ(rect.Top, 7);
    }
}

TEST_F(DrawTextTest, CalcRectMeasuresWithoutDrawing) {
    Rect rect{10, 5, 11, 6};
    canvas_.DrawText("Ukončit program", rect, DT_SINGLELINE | DT_CALCRECT);
    // The rect starts one pixel wide and is resized to the text's width and one line's height.
    EXPECT_EQ(rect, (Rect{10, 5, 10 + Width("Ukončit program"), 5 + LineHeight()}));
    EXPECT_FALSE(Ink(bitmap_));

    // Without word breaks: the widest line.
    rect = Rect{0, 0, 500, 0};
    canvas_.DrawText("ab\nabcdef\nabc", rect, DT_CALCRECT);
    // Without word breaks the width follows the widest line, "abcdef", not the 500-pixel rect.
    EXPECT_EQ(rect.Width(), Width("abcdef"));
    EXPECT_EQ(rect.Height(), 3 * LineHeight());

    // With word breaks too: the widest line, narrower than the rect or (a long word) wider.
    rect = Rect{0, 0, 150, 0};
    canvas_.DrawText("a b", rect, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(rect.Width(), Width("a b"));
    rect = Rect{0, 0, 10, 0};
    // "přehrávání" is wider than 10 pixels, so it stays whole on its own line and widens the rect;
    // "a" takes the second line.
    canvas_.DrawText("přehrávání a", rect, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(rect.Width(), Width("přehrávání"));
    EXPECT_EQ(rect.Height(), 2 * LineHeight());
    EXPECT_FALSE(Ink(bitmap_));

    rect = Rect{3, 4, 50, 50};
    EXPECT_EQ(canvas_.DrawText("", rect, DT_CALCRECT), 0);
    // Empty text returns zero height and shrinks the rect to zero size at its top-left corner.
    EXPECT_EQ(rect, (Rect{3, 4, 3, 4}));
}

TEST_F(DrawTextTest, WrappedLinesStackByLineHeight) {
    const int lineHeight = LineHeight();
    const Bitmap32 one = Draw("H", Rect{0, 0, 100, 80}, 0);
    const Bitmap32 two = Draw("H\nH", Rect{0, 0, 100, 80}, 0);
    const Bitmap32 wrapped = Draw("H H", Rect{0, 0, Width("H "), 80}, DT_WORDBREAK);
    // A break at the space draws the same pixels as an explicit newline, so the space left at the
    // end of the first line leaves no mark.
    EXPECT_EQ(two, wrapped);
    // Each pixel of the two-line drawing equals the one a line height above it in the one-line
    // drawing, so the second line is an exact copy shifted down; the loop stops before leaving the
    // 80-row bitmap.
    for (int y = 0; y + lineHeight < 80; ++y) {
        for (int x = 0; x < 30; ++x) ASSERT_EQ(two.GetPixel(x, y + lineHeight), one.GetPixel(x, y));
    }
}

TEST_F(DrawTextTest, LineBreaksInASingleLineDrawNothing) {
    const Rect box{0, 0, 120, 20};
    // Under DT_SINGLELINE, CR and LF draw nothing and take no width.
    EXPECT_EQ(Draw("ab\r\nc\nd", box, DT_SINGLELINE), Draw("abcd", box, DT_SINGLELINE));
    EXPECT_EQ(canvas_.TextExtent("ab\ncd").Width, Width("abcd"));
}

TEST_F(DrawTextTest, EndEllipsisCutsOnlyWhatDoesNotFit) {
    const std::string text = "Change aspect ratio";
    const unsigned flags = DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP;
    // For each width, down to 6 pixels, the ink must stay inside the box even with DT_NOCLIP, so
    // shortening the text is what keeps it inside, not clipping.
    for (int width : {Width(text) - 1, 70, 40, Width("..."), 6}) {
        SCOPED_TRACE(width);
        const Rect box{10, 0, 10 + width, 20};
        const Bitmap32 drawn = Draw(text, box, flags);
        const auto ink = Ink(drawn);
        ASSERT_TRUE(ink);
        EXPECT_LE(ink->Right, box.Right);
        // The longest start of the text that fits with three dots after it.
        std::size_t keep = text.size();
        while (keep > 0 && Width(text.substr(0, keep) + "...") > width) --keep;
        // The exact comparison needs room for the three dots; narrower boxes are checked only for
        // staying inside.
        if (Width("...") <= width) {
            EXPECT_EQ(drawn, Draw(text.substr(0, keep) + "...", box, DT_SINGLELINE | DT_NOCLIP));
        }
    }
    const Rect wide{10, 0, 10 + Width(text), 20};
    // Text that fits exactly draws the same as without DT_END_ELLIPSIS.
    EXPECT_EQ(Draw(text, wide, flags), Draw(text, wide, DT_SINGLELINE));

    // Each wrapped line gets its own ellipsis.
    Rect rect{0, 0, Width("Změnit"), 0};
    // "přehrávání" is shortened with dots on its own line, so unlike plain word breaking the rect
    // keeps the width of "Změnit" instead of widening.
    canvas_.DrawText("Změnit přehrávání", rect, DT_CALCRECT | DT_WORDBREAK | DT_END_ELLIPSIS);
    EXPECT_EQ(rect.Height(), 2 * LineHeight());
    EXPECT_EQ(rect.Width(), Width("Změnit"));
}

TEST_F(DrawTextTest, AlignmentPlacesEachLine) {
    const Rect box{20, 10, 180, 40};
    const int width = Width("Ukončit");
    struct Case {
        unsigned Flags;
        int ExpectedLeft;
    };
    // The box is 160 wide, so centring puts the text at 20 + (160 − width) / 2; DT_RTLREADING
    // alone right-aligns, and with DT_CENTER it centres.
    const Case cases[] = {
        {DT_LEFT, 20},
        {DT_CENTER, 20 + (160 - width) / 2},
        {DT_RIGHT, 180 - width},
        {DT_RTLREADING, 180 - width},
        {DT_RTLREADING | DT_RIGHT, 180 - width},
        {DT_RTLREADING | DT_CENTER, 20 + (160 - width) / 2},
    };
    const auto left = Ink(Draw("Ukončit", box, DT_SINGLELINE));
    ASSERT_TRUE(left);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Flags);
        const auto ink = Ink(Draw("Ukončit", box, DT_SINGLELINE | c.Flags));
        ASSERT_TRUE(ink);
        // Shifts are measured against the left-aligned drawing, because the glyph's ink need not
        // start at the cell's left edge.
        EXPECT_EQ(ink->Left - left->Left, c.ExpectedLeft - 20);
        EXPECT_EQ(ink->Width(), left->Width());
    }
    // Per line: the short second line is right-aligned on its own.
    const Bitmap32 lines = Draw("Ukončit\nok", box, DT_RIGHT);
    // Scanning from the second line's top sees only "ok", which ends near the right edge and
    // starts right of where "Ukončit" starts.
    const auto second = Ink(lines, Rect{0, 10 + LineHeight(), 200, 80});
    ASSERT_TRUE(second);
    EXPECT_NEAR(second->Right, 180, 2);
    EXPECT_GT(second->Left, 180 - width);
}

TEST_F(DrawTextTest, VerticalPlacementOnlyForSingleLines) {
    const Rect box{0, 0, 100, 60};
    const int lineHeight = LineHeight();
    const int top = Ink(Draw("H", box, DT_SINGLELINE))->Top;
    // DT_BOTTOM moves the line down by 60 − lineHeight and DT_VCENTER by 30 − lineHeight / 2, with
    // integer division; without DT_SINGLELINE both flags leave the text at the top.
    EXPECT_EQ(Ink(Draw("H", box, DT_SINGLELINE | DT_BOTTOM))->Top, top + 60 - lineHeight);
    EXPECT_EQ(Ink(Draw("H", box, DT_SINGLELINE | DT_VCENTER))->Top, top + 30 - lineHeight / 2);
    EXPECT_EQ(Ink(Draw("H", box, DT_VCENTER))->Top, top);
    EXPECT_EQ(Ink(Draw("H", box, DT_BOTTOM | DT_WORDBREAK))->Top, top);
}

TEST_F(DrawTextTest, TabsExpandToStopsOfEightAverageCharacters) {
    // Stops fall every eight average character widths from the rect's left edge.
    const int stop = 8 * canvas_.GetTextMetrics().AverageCharWidth;
    const Rect box{0, 0, 200, 20};
    const Bitmap32 expanded = Draw("ab\tc", box, DT_SINGLELINE | DT_EXPANDTABS);
    bitmap_.Fill(kPaper);
    canvas_.TextOut(0, 0, "ab");
    canvas_.TextOut(stop, 0, "c");
    // The tab moves "c" to the first stop after "ab"; two leading tabs move it to the second stop.
    EXPECT_EQ(expanded, bitmap_);

    const Bitmap32 twoStops = Draw("\t\tc", box, DT_SINGLELINE | DT_EXPANDTABS);
    bitmap_.Fill(kPaper);
    canvas_.TextOut(2 * stop, 0, "c");
    EXPECT_EQ(twoStops, bitmap_);

    // Not expanded, a tab is a blank as wide as a space.
    EXPECT_EQ(Draw("ab\tc", box, DT_SINGLELINE), Draw("ab c", box, DT_SINGLELINE));
}

TEST_F(DrawTextTest, PrefixUnderlinesAndDoubledAmpersandDrawsOne) {
    const Rect box{0, 0, 120, 20};
    // A doubled ampersand draws one, a trailing lone ampersand draws nothing, and DT_NOPREFIX
    // keeps both ampersands of "&&".
    EXPECT_EQ(Draw("Telvaro && Programs", box, DT_SINGLELINE),
              Draw("Telvaro & Programs", box, DT_SINGLELINE | DT_NOPREFIX));
    EXPECT_EQ(Draw("Stop&", box, DT_SINGLELINE), Draw("Stop", box, DT_SINGLELINE));
    EXPECT_NE(Draw("&&", box, DT_SINGLELINE | DT_NOPREFIX), Draw("&", box, DT_SINGLELINE));

    const Bitmap32 plain = Draw("File", box, DT_SINGLELINE);
    const Bitmap32 marked = Draw("&File", box, DT_SINGLELINE);
    const int baseline = canvas_.GetTextMetrics().Ascent;
    const int fWidth = Width("F");
    // Every pixel that differs between the two drawings must lie below the baseline, within the
    // width of "F", and be full ink.
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 120; ++x) {
            if (marked.GetPixel(x, y) == plain.GetPixel(x, y)) continue;
            // Only the underline under "F" is new.
            EXPECT_GT(y, baseline - 1);
            EXPECT_LT(x, fWidth);
            EXPECT_EQ(marked.GetPixel(x, y), ColorToPixel(kInk));
        }
    }
    EXPECT_NE(marked, plain);
}

TEST_F(DrawTextTest, ClippedToTheRectUnlessNoClip) {
    // The box is 30 pixels wide, narrower than the phrase.
    const Rect box{10, 10, 40, 10 + LineHeight()};
    const auto clipped = Ink(Draw("Ukončit program", box, DT_SINGLELINE));
    ASSERT_TRUE(clipped);
    EXPECT_GE(clipped->Left, box.Left);
    EXPECT_LE(clipped->Right, box.Right);
    const auto free = Ink(Draw("Ukončit program", box, DT_SINGLELINE | DT_NOCLIP));
    EXPECT_GT(free->Right, box.Right);

    // The canvas clip holds even with DT_NOCLIP.
    canvas_.IntersectClip(Rect{0, 0, 30, 80});
    // DT_NOCLIP lifts only the rect's own clip, so the canvas clip still cuts the text at x = 30.
    const auto canvasClipped = Ink(Draw("Ukončit program", box, DT_SINGLELINE | DT_NOCLIP));
    EXPECT_LE(canvasClipped->Right, 30);
}

TEST_F(DrawTextTest, ExtremeRectanglesAreSafe) {
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    Rect huge{kMin, kMin, kMax, kMax};
    // Centring inside a rect spanning the whole int range must not overflow and still returns one
    // line's height.
    EXPECT_EQ(canvas_.DrawText("Ukončit", huge, DT_CENTER | DT_VCENTER | DT_SINGLELINE),
              LineHeight());
    Rect edge{kMax - 2, kMax - 2, kMax, kMax};
    canvas_.DrawText("Ukončit program", edge, DT_NOCLIP | DT_RIGHT | DT_WORDBREAK);
    // Drawing at the far ends of the int range touches no pixel of the bitmap.
    canvas_.TextOut(kMax, kMin, "Ukončit");
    EXPECT_FALSE(Ink(bitmap_));
    // Left is kMax − 2, so adding the text's width would pass the int range.
    canvas_.DrawText("Ukončit", edge, DT_CALCRECT);
    EXPECT_EQ(edge.Right, kMax);  // saturates instead of wrapping round
    Rect inverted{50, 50, 10, 10};
    // Right and Bottom lie before Left and Top, so nothing is drawn.
    canvas_.DrawText("a b c", inverted, DT_WORDBREAK | DT_END_ELLIPSIS);
    EXPECT_FALSE(Ink(bitmap_));
}

TEST_F(DrawTextTest, OpaqueBackgroundFillsTheCellAndInkMakesPixelsOpaque) {
    bitmap_.Fill(0x00FFFFFF);  // transparent white
    canvas_.SetBkMode(BackgroundMode::Transparent);
    canvas_.SetTextColor(RGB(0, 0, 255));
    canvas_.TextOut(0, 0, "Hi");
    bool sawFullInk = false;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            const Pixel p = bitmap_.GetPixel(x, y);
            if (p == 0x00FFFFFF) continue;
            // Every touched pixel becomes fully opaque, even where the glyph only partly covers
            // it.
            EXPECT_EQ(p >> 24, 0xFFu);
            EXPECT_EQ(p & 0xFF, 0xFFu);  // blue stays full, red and green fade with coverage
            // At least one pixel must be fully covered, so it holds pure opaque blue.
            sawFullInk |= p == 0xFF0000FF;
        }
    }
    EXPECT_TRUE(sawFullInk);

    bitmap_.Fill(kPaper);
    canvas_.SetBkMode(BackgroundMode::Opaque);
    canvas_.SetBkColor(RGB(255, 0, 0));
    canvas_.TextOut(5, 3, "Hi");
    // The opaque background fills exactly the text cell, the extent's width by one line's height
    // from the draw point, and nothing outside it.
    const Rect cell = Rect::FromSize(5, 3, Width("Hi"), LineHeight());
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 60; ++x) {
            const Pixel p = bitmap_.GetPixel(x, y);
            if (cell.Contains({x, y})) {
                EXPECT_NE(p, kPaper) << x << "," << y;
                EXPECT_EQ((p >> 8) & 0xFF, 0u);  // red background or blue-on-red ink: no green
            } else {
                EXPECT_EQ(p, kPaper) << x << "," << y;
            }
        }
    }
}

TEST_F(DrawTextTest, TextOutUsesTheOriginAndNoPrefix) {
    // TextOut matches DrawText placed at the same top-left with DT_NOPREFIX and DT_NOCLIP, so its
    // "&" is drawn as a character.
    const Bitmap32 drawn = Draw("A&B", Rect{7, 4, 200, 80}, DT_NOPREFIX | DT_NOCLIP);
    bitmap_.Fill(kPaper);
    canvas_.TextOut(7, 4, "A&B");
    EXPECT_EQ(bitmap_, drawn);

    bitmap_.Fill(kPaper);
    // The origin is added to the coordinates: (4, 2) plus (3, 2) lands at the same (7, 4) as
    // before.
    canvas_.SetOrigin(Point{3, 2});
    canvas_.TextOut(4, 2, "A&B");
    EXPECT_EQ(bitmap_, drawn);

    // An empty extent has no width but a full line's height, and the width of "ab" is the sum of
    // its letters' widths.
    EXPECT_EQ(canvas_.TextExtent(""), (Size{0, LineHeight()}));
    EXPECT_EQ(canvas_.TextExtent("ab").Width, Width("a") + Width("b"));
}

TEST_F(DrawTextTest, UnderlineAndStrikeOutAreLinesAcrossTheText) {
    FontSpec font = canvas_.Font();
    const Bitmap32 plain = Draw("mm", Rect{0, 0, 50, 20}, DT_SINGLELINE);
    font.Underline = true;
    canvas_.SetFont(font);
    const Bitmap32 underlined = Draw("mm", Rect{0, 0, 50, 20}, DT_SINGLELINE);
    font.Underline = false;
    font.StrikeOut = true;
    canvas_.SetFont(font);
    const Bitmap32 struck = Draw("mm", Rect{0, 0, 50, 20}, DT_SINGLELINE);
    const int ascent = canvas_.GetTextMetrics().Ascent;
    const int width = Width("mm");
    // A row counts as a line only if it is full ink across the text's width and paper just after
    // it.
    const auto fullRow = [&](const Bitmap32& b, int y) {
        for (int x = 0; x < width; ++x) {
            if (b.GetPixel(x, y) != ColorToPixel(kInk)) return false;
        }
        return b.GetPixel(width, y) == kPaper;
    };
    int underlineRows = 0, strikeRows = 0;
    for (int y = 0; y < LineHeight(); ++y) {
        // Glyphs alone never fill a whole row, because "mm" has gaps.
        EXPECT_FALSE(fullRow(plain, y));
        if (fullRow(underlined, y)) {
            ++underlineRows;
            // Underline rows lie at or below the baseline; strike-out rows lie above it.
            EXPECT_GE(y, ascent);
        }
        if (fullRow(struck, y)) {
            ++strikeRows;
            EXPECT_LT(y, ascent);
        }
    }
    EXPECT_GE(underlineRows, 1);
    EXPECT_GE(strikeRows, 1);
}

TEST_F(DrawTextTest, MarlettSymbolsAreDrawnByUs) {
    // For Marlett the 13-pixel height is the whole cell, with no internal leading.
    Reset("Marlett", 13);
    const FontMetrics metrics = canvas_.GetTextMetrics();
    EXPECT_EQ(metrics.Height, 13);
    const Rect box{0, 0, 13, 13};
    for (const char* glyph : {"6", "0", "1", "2", "r"}) {
        SCOPED_TRACE(glyph);
        const auto ink = Ink(Draw(glyph, box, DT_SINGLELINE | DT_CENTER | DT_VCENTER));
        ASSERT_TRUE(ink);
        // Each symbol's ink stays inside the 13-pixel square, and each symbol advances by the full
        // cell width.
        EXPECT_EQ(ink->Intersect(box), *ink);
        EXPECT_EQ(canvas_.TextExtent(glyph).Width, 13);
    }
    // A letter outside the symbol set draws nothing.
    EXPECT_FALSE(Ink(Draw("x", box, DT_SINGLELINE)));

    // The close cross is mirror-symmetric where it lands.
    Reset("Marlett", 16);
    const Bitmap32 cross = Draw("r", Rect{0, 0, 40, 20}, DT_SINGLELINE);
    const Rect ink = *Ink(cross);
    for (int y = ink.Top; y < ink.Bottom; ++y) {
        for (int x = ink.Left; x < ink.Right; ++x) {
            // Each pixel is compared with its mirror across the ink box, at ink.Left + ink.Right −
            // 1 − x.
            ASSERT_EQ(cross.GetPixel(x, y), cross.GetPixel(ink.Left + ink.Right - 1 - x, y));
        }
    }
    Reset("Webdings", 16);
    const Bitmap32 webArrow = Draw("6", Rect{0, 0, 40, 20}, DT_SINGLELINE);
    Reset("Marlett", 16);
    // The "6" of Webdings draws the same pixels as Marlett's at the same size.
    EXPECT_EQ(webArrow, Draw("6", Rect{0, 0, 40, 20}, DT_SINGLELINE));
}

}  // namespace
}  // namespace platform
