/*
 * Lays out text in stages. ApplyPrefix turns the text into cells carrying underline marks.
 * SplitParagraphs cuts those cells at line breaks. One LineBreaker, configured from the flags, box
 * width and face, wraps every paragraph into LaidLines measured by the face's advances. Each line
 * may then be cut to an ellipsis, is aligned horizontally and gets its vertical position. The face
 * supplies only advances and metrics; nothing is drawn here.
 */
#include "platform/text/TextLayout.h"

#include <algorithm>

#include "platform/Canvas.h"

namespace platform {

namespace {

constexpr int kTabStopChars = 8;

struct Cell {
    char32_t Char = 0;
    bool Underlined = false;
};
using Paragraph = std::vector<Cell>;

bool IsBreak(char32_t ch) { return ch == U'\r' || ch == U'\n'; }

// Resolves "&" prefixes into underline marks.
Paragraph ApplyPrefix(std::u32string_view text, bool prefix) {
    Paragraph cells;
    cells.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!prefix || text[i] != U'&') {
            cells.push_back({text[i], false});
        } else if (i + 1 < text.size()) {
            ++i;
            cells.push_back({text[i], text[i] != U'&'});
        }
    }
    return cells;
}

// Empty input gives no paragraphs and therefore no lines and a height of 0. "a\n\nb" gives "a", ""
// and "b", and CR LF counts as one break.
std::vector<Paragraph> SplitParagraphs(const Paragraph& cells, bool singleLine) {
    std::vector<Paragraph> paragraphs;
    if (cells.empty()) return paragraphs;
    if (singleLine) {
        Paragraph line;
        std::copy_if(cells.begin(), cells.end(), std::back_inserter(line),
                     [](const Cell& c) { return !IsBreak(c.Char); });
        paragraphs.push_back(std::move(line));
        return paragraphs;
    }
    Paragraph current;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!IsBreak(cells[i].Char)) {
            current.push_back(cells[i]);
            continue;
        }
        if (cells[i].Char == U'\r' && i + 1 < cells.size() && cells[i + 1].Char == U'\n') ++i;
        paragraphs.push_back(std::move(current));
        current.clear();
    }
    // A trailing break has already pushed its paragraph, so "a\n" gives only "a".
    if (!IsBreak(cells.back().Char)) paragraphs.push_back(std::move(current));
    return paragraphs;
}

class LineBreaker {
public:
    // Word breaking is off for single-line text; a tab stop of 0 leaves tabs at the face's own
    // advance.
    LineBreaker(FontFace& face, unsigned flags, int width)
        : face_(face),
          width_(width),
          wordBreak_((flags & DT_WORDBREAK) != 0 && (flags & DT_SINGLELINE) == 0),
          tabStop_((flags & DT_EXPANDTABS) != 0 ? kTabStopChars * face.Metrics().AverageCharWidth
                                                : 0) {}

    // The do-while gives an empty paragraph one empty line, so a blank line still takes its
    // height.
    void Break(const Paragraph& cells, std::vector<LaidLine>& lines) {
        std::size_t pos = 0;
        do {
            lines.push_back(NextLine(cells, pos));
        } while (pos < cells.size());
    }

private:
    int Advance(const Cell& cell, int x) {
        // With tab stops every 40: at x = 10 the advance is 30, reaching 40; at x = 40 it is 40,
        // because a tab that starts on a stop moves to the next one.
        if (cell.Char == U'\t' && tabStop_ > 0) return (x / tabStop_ + 1) * tabStop_ - x;
        return face_.Advance(cell.Char);
    }

    // One line from `pos`; leaves `pos` at the start of the next line.
    LaidLine NextLine(const Paragraph& cells, std::size_t& pos) {
        constexpr std::size_t none = std::size_t(-1);
        LaidLine line;
        std::size_t breakAt = none;  // where the last run of spaces after a word begins
        int widthAtBreak = 0;
        int x = 0;
        std::size_t i = pos;
        for (; i < cells.size(); ++i) {
            const Cell& cell = cells[i];
            const int advance = Advance(cell, x);
            if (wordBreak_ && cell.Char == U' ') {
                // Only a space that follows a non-space records a break, so spaces at the start of
                // a line never make one.
                if (i > pos && cells[i - 1].Char != U' ') breakAt = i, widthAtBreak = x;
            } else if (wordBreak_ && breakAt != none && x + advance > width_) {
                break;
            }
            line.Glyphs.push_back({cell.Char, x, advance, cell.Underlined});
            x += advance;
        }
        // The paragraph's remainder fits, or no break was needed: everything from pos is the line.
        if (i == cells.size()) {
            line.Width = x;
            pos = i;
            return line;
        }
        // Example "ab cd" when only "ab c" fits: the space records breakAt 2 and the width of
        // "ab"; "d" overflows, so this line is "ab" and the next one starts at "cd" once the space
        // is skipped.
        line.Glyphs.resize(breakAt - pos);
        line.Width = widthAtBreak;
        pos = breakAt;
        while (pos < cells.size() && cells[pos].Char == U' ') ++pos;
        return line;
    }

    FontFace& face_;
    int width_;
    bool wordBreak_;
    int tabStop_;
};

// Cuts a line that is too wide so that it ends in dots within `width`.
void ApplyEllipsis(LaidLine& line, int width, FontFace& face) {
    // With box width 20 and dot advance 3, all three dots fit (9), so glyphs are dropped until the
    // last glyph ends at x 11 or less, and the dots follow it. If even one dot is wider than the
    // box, the line is only cut.
    if (line.Width <= width) return;
    const int dot = face.Advance(U'.');
    int dots = 3;
    while (dots > 0 && dots * dot > width) --dots;
    while (!line.Glyphs.empty() &&
           line.Glyphs.back().X + line.Glyphs.back().Advance + dots * dot > width) {
        line.Glyphs.pop_back();
    }
    int x = line.Glyphs.empty() ? 0 : line.Glyphs.back().X + line.Glyphs.back().Advance;
    for (int i = 0; i < dots; ++i, x += dot) line.Glyphs.push_back({U'.', x, dot, false});
    line.Width = x;
}

int AlignedX(const LaidLine& line, unsigned flags, int width) {
    // Centring gives a negative start for a line wider than the box; DT_RTLREADING alone aligns
    // right.
    if ((flags & DT_CENTER) != 0) return (width - line.Width) / 2;
    if ((flags & (DT_RIGHT | DT_RTLREADING)) != 0) return width - line.Width;
    return 0;
}

int SingleLineY(unsigned flags, int boxHeight, int lineHeight) {
    if ((flags & DT_VCENTER) != 0) return boxHeight / 2 - lineHeight / 2;
    if ((flags & DT_BOTTOM) != 0) return boxHeight - lineHeight;
    return 0;
}

}  // namespace

TextLayout LayoutText(std::u32string_view text, unsigned flags, Size box, FontFace& face) {
    const bool singleLine = (flags & DT_SINGLELINE) != 0;
    TextLayout layout;
    layout.LineHeight = face.Metrics().Height;

    const Paragraph cells = ApplyPrefix(text, (flags & DT_NOPREFIX) == 0);
    LineBreaker breaker(face, flags, box.Width);
    for (const Paragraph& paragraph : SplitParagraphs(cells, singleLine)) {
        breaker.Break(paragraph, layout.Lines);
    }

    const bool ellipsis = (flags & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) != 0;
    int widest = 0;
    for (std::size_t i = 0; i < layout.Lines.size(); ++i) {
        LaidLine& line = layout.Lines[i];
        if (ellipsis) ApplyEllipsis(line, box.Width, face);
        line.X = AlignedX(line, flags, box.Width);
        // In multi-line text lines stack from the top, so the vertical flags have no effect.
        line.Y = singleLine ? SingleLineY(flags, box.Height, layout.LineHeight)
                            : int(i) * layout.LineHeight;
        widest = std::max(widest, line.Width);
    }
    // Counts the lines after wrapping, so wrapped text grows taller.
    layout.Height = int(layout.Lines.size()) * layout.LineHeight;
    // Measured, the text takes the width of its widest line, wrapped or not (a word wider than
    // the box widens it): callers centre the measured block themselves.
    layout.NeededWidth = widest;
    return layout;
}

}  // namespace platform
