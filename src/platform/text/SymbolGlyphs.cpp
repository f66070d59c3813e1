/*
 * Draws the few glyphs of the Marlett and Webdings faces directly instead of loading a font.
 * SymbolFaceOf maps a face name to a SymbolFace. RenderSymbolGlyph makes a square SymbolCell as
 * tall as the requested height, lets DrawMarlett choose a shape by character, and moves the
 * finished GlyphImage out of the cell. Each shape derives its sizes from percentages of the cell
 * size through Scaled, so the symbols grow with the height. A character with no shape yields an
 * inkless image.
 */
#include "platform/text/SymbolGlyphs.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

// The four-iterator std::equal also compares lengths, so a name that only begins with "Marlett"
// does not match.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// A square ink cell of `size` pixels that the shapes below paint into.
class SymbolCell {
public:
    // Top equal to the size puts the image's first row that far above the baseline, so the cell
    // stands on the baseline. Left stays 0 and the pen moves by the full cell.
    explicit SymbolCell(int size) : size_(size) {
        image_.Width = image_.Height = image_.Advance = image_.Top = size;
        image_.Coverage.assign(std::size_t(size) * std::size_t(size), 0);
    }

    int Size() const { return size_; }

    // Fills [x0, x1) x [y0, y1), clipped to the cell, with `value`.
    void Fill(int x0, int y0, int x1, int y1, std::uint8_t value = 0xFF) {
        // Clipping both corners lets shapes pass coordinates outside the cell; a range that ends
        // up empty or inverted draws nothing.
        x0 = std::max(x0, 0), y0 = std::max(y0, 0);
        x1 = std::min(x1, size_), y1 = std::min(y1, size_);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) Set(x, y, value);
        }
    }

    // A window-like box: one-line sides and bottom, a title bar of `top` lines.
    void Box(int x0, int y0, int x1, int y1, int line, int top) {
        // Title bar, bottom line, left side, right side; all right and bottom edges are exclusive.
        Fill(x0, y0, x1, y0 + top);
        Fill(x0, y1 - line, x1, y1);
        Fill(x0, y0, x0 + line, y1);
        Fill(x1 - line, y0, x1, y1);
    }

    void Set(int x, int y, std::uint8_t value = 0xFF) {
        if (x < 0 || y < 0 || x >= size_ || y >= size_) return;
        image_.Coverage[std::size_t(y) * std::size_t(size_) + std::size_t(x)] = value;
    }

    // Moves the image out, so a cell is taken once, after all drawing.
    GlyphImage Take() { return std::move(image_); }

private:
    int size_;
    GlyphImage image_;
};

// Rounds to the nearest pixel: Scaled(13, 27) = (351 + 50) / 100 = 4.
int Scaled(int size, int percent) { return (size * percent + 50) / 100; }

// A downward triangle one pixel narrower on each side per row. At s = 13: half 4, rows 5, centre
// 6, top 5; row 0 covers x 2..10 at y 5, and row 4 is the single pixel x 6 at y 9.
void DownArrow(SymbolCell& cell) {
    const int s = cell.Size();
    const int half = std::max(1, Scaled(s, 27));
    const int rows = half + 1;
    const int centre = s / 2;
    const int top = (s - rows) / 2 + 1;
    for (int r = 0; r < rows; ++r)
        cell.Fill(centre - (half - r), top + r, centre + (half - r) + 1, top + r + 1);
}

// At s = 13: left 3, width 6, thickness 2, bottom 10, giving a bar over x 3..8 and y 8..9.
void Minimise(SymbolCell& cell) {
    const int s = cell.Size();
    const int left = Scaled(s, 20);
    const int width = std::max(2, Scaled(s, 45));
    const int thickness = std::max(2, s / 6);
    const int bottom = s - Scaled(s, 20);
    cell.Fill(left, bottom - thickness, left + width, bottom);
}

// One pixel, plus one more for each further 13 pixels of cell size.
int LineWidth(int s) { return std::max(1, s / 13); }

void Maximise(SymbolCell& cell) {
    const int s = cell.Size();
    const int margin = Scaled(s, 15);
    const int line = LineWidth(s);
    cell.Box(margin, margin, s - margin, s - margin, line, 2 * line);
}

void Restore(SymbolCell& cell) {
    const int s = cell.Size();
    const int margin = Scaled(s, 15);
    const int shift = std::max(2, s / 5);
    const int box = s - 2 * margin - shift;
    const int line = LineWidth(s);
    // The front window hides the part of the back one it covers.
    cell.Box(margin + shift, margin, margin + shift + box, margin + box, line, 2 * line);
    cell.Fill(margin, margin + shift, margin + box, margin + shift + box, 0);
    cell.Box(margin, margin + shift, margin + box, margin + shift + box, line, 2 * line);
}

// The X is built from one rule and its mirror image, so it is exactly symmetric.
void Close(SymbolCell& cell) {
    // fromFalling is how far a pixel lies right of the top-left to bottom-right diagonal, and
    // fromRising the same for the mirrored diagonal; a pixel is inked within `thickness` of
    // either. At s = 16: first 4, last 12, thickness 2.
    const int s = cell.Size();
    const int first = Scaled(s, 25);
    const int last = s - first;  // exclusive
    const int thickness = std::max(1, s / 8);
    for (int y = first; y < last; ++y) {
        for (int x = first; x < last; ++x) {
            const int fromFalling = (x - first) - (y - first);
            const int fromRising = (last - 1 - x) - (y - first);
            if ((fromFalling >= 0 && fromFalling < thickness) ||
                (fromRising >= 0 && fromRising < thickness)) {
                cell.Set(x, y);
            }
        }
    }
}

// Returns whether a shape was drawn; otherwise the cell is left untouched.
bool DrawMarlett(SymbolCell& cell, char32_t ch) {
    switch (ch) {
        case U'6':
        case U'u': DownArrow(cell); return true;
        case U'0': Minimise(cell); return true;
        case U'1': Maximise(cell); return true;
        case U'2': Restore(cell); return true;
        case U'r': Close(cell); return true;
        default: return false;
    }
}

}  // namespace

SymbolFace SymbolFaceOf(std::string_view faceName) {
    if (EqualsIgnoreCase(faceName, "Marlett")) return SymbolFace::Marlett;
    if (EqualsIgnoreCase(faceName, "Webdings")) return SymbolFace::Webdings;
    return SymbolFace::None;
}

FontMetrics SymbolMetrics(int height) {
    FontMetrics m;
    m.Ascent = m.Height = m.AverageCharWidth = std::max(1, height);
    return m;
}

GlyphImage RenderSymbolGlyph(SymbolFace face, char32_t ch, int height) {
    SymbolCell cell(std::max(1, height));
    bool drawn = false;
    // The two faces agree on the characters we draw: the same codes mean the same symbols.
    if (face != SymbolFace::None) drawn = DrawMarlett(cell, ch);
    // DrawMarlett has already drawn the arrow into the cell; clearing `drawn` discards that cell
    // in favour of the blank result.
    if (face == SymbolFace::Webdings && ch == U'u') drawn = false;  // not an arrow there
    if (drawn) return cell.Take();
    // No width, height or coverage, so HasInk is false and nothing is blended, while the pen still
    // moves.
    GlyphImage blank;
    blank.Advance = std::max(1, height) / 2;
    return blank;
}

}  // namespace platform
