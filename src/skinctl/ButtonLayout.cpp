/*
 * Places a button's glyph and caption inside its client area. CalcButtonLayout mirrors the layout
 * for right-to-left and centres both parts across the layout axis. It then resolves a -1 margin
 * and a negative spacing from the spare room and positions the parts along the axis with the
 * horizontal or vertical helper. Only the caption's right and bottom edges are filled in at the
 * end.
 */
#include "skinctl/ButtonLayout.h"

#include <algorithm>

namespace skinctl {

using framework::TAlignment;
using framework::TButtonLayout;

// Right-to-left only swaps glyph-left and glyph-right; top and bottom layouts stay.
framework::TButtonLayout MirroredLayout(TButtonLayout layout, bool rightToLeft) {
    if (!rightToLeft) return layout;
    if (layout == TButtonLayout::blGlyphLeft) return TButtonLayout::blGlyphRight;
    if (layout == TButtonLayout::blGlyphRight) return TButtonLayout::blGlyphLeft;
    return layout;
}

namespace {

struct Along {
    int Free;   // the client extent along the layout axis
    int Glyph;  // the glyph extent along it
    int Text;   // the caption extent along it
};

// Margin and spacing once the -1 ("find it yourself") values are resolved.
void ResolveMarginAndSpacing(const Along& a, TAlignment alignment, int& margin, int& spacing) {
    if (margin == -1) {
        if (spacing < 0) {
            // Both unset split the spare room in thirds: free 100, glyph 16 and text 40 leave 44,
            // so margin and spacing are 14.
            margin = spacing = (a.Free - (a.Glyph + a.Text)) / 3;
        } else {
            const int total = spacing + a.Glyph + a.Text;
            // With spacing given, a centred group gets half the spare room, e.g. spacing 4 gives
            // (100 - 60 + 1) / 2 = 20; otherwise the margin is 2.
            margin = alignment == TAlignment::taCenter ? (a.Free - total + 1) / 2 : 2;
        }
    } else if (spacing < 0) {
        // With margin given, spacing is half of what is left after it: (100 - 4 - 56) / 2 = 20.
        spacing = (a.Free - margin - a.Glyph - a.Text) / 2;
    }
}

void PlaceHorizontally(const ButtonLayoutInput& in, TButtonLayout layout, int m, int s,
                       ButtonLayoutResult& out, int& textWidth) {
    const int w = in.Client.Width, gw = in.Glyph.Width, tw = in.Text.Width;
    int glyphX = 0, textX = 0;
    if (layout == TButtonLayout::blGlyphLeft) {
        switch (in.Alignment) {
            case TAlignment::taLeftJustify:
                glyphX = m;
                textX = m + gw + s;
                // The caption is cut so it ends a margin before the right edge: w 100, m 4, gw 16,
                // s 4 give textX 24 and at most 72.
                textWidth = std::min(textWidth, w - m - textX);
                break;
            case TAlignment::taRightJustify:
                textX = w - m - tw;
                glyphX = textX - s - gw;
                break;
            case TAlignment::taCenter:
                // Centred with the glyph on the left, the glyph never starts inside the margin.
                glyphX = std::max((w - tw - s - gw) / 2, m);
                textX = glyphX + gw + s;
                break;
        }
    } else {
        switch (in.Alignment) {
            case TAlignment::taLeftJustify:
                textX = m;
                glyphX = m + tw + s;
                break;
            case TAlignment::taRightJustify:
                glyphX = w - m - gw;
                textX = glyphX - s - tw;
                break;
            case TAlignment::taCenter:
                textX = (w - tw - s - gw) / 2;
                glyphX = textX + tw + s;
                break;
        }
    }
    out.Glyph.X = glyphX;
    out.Text.Left = textX;
}

void PlaceVertically(const ButtonLayoutInput& in, TButtonLayout layout, int s,
                     ButtonLayoutResult& out) {
    const int h = in.Client.Height, gh = in.Glyph.Height, th = in.Text.Height;
    // Vertical layouts ignore the margin and centre glyph, spacing and caption as one block.
    if (layout == TButtonLayout::blGlyphTop) {
        out.Glyph.Y = (h - gh - s - th) / 2;
        out.Text.Top = out.Glyph.Y + gh + s;
    } else {
        // Glyph below the caption: h 60, gh 16, s 4, th 13 give glyph Y 44 - 13 = 31 and caption
        // top 14.
        out.Glyph.Y = (h - gh) - (h - gh - s - th) / 2;
        out.Text.Top = out.Glyph.Y - s - th;
    }
}

}  // namespace

ButtonLayoutResult CalcButtonLayout(const ButtonLayoutInput& in) {
    const TButtonLayout layout = MirroredLayout(in.Layout, in.RightToLeft);
    const bool horizontal =
        layout == TButtonLayout::blGlyphLeft || layout == TButtonLayout::blGlyphRight;
    const int w = in.Client.Width, h = in.Client.Height;
    ButtonLayoutResult out;
    if (horizontal) {
        out.Glyph.Y = (h - in.Glyph.Height + 1) / 2;
        out.Text.Top = (h + 1 - in.Text.Height) / 2;
    } else {
        out.Glyph.X = (w - in.Glyph.Width + 1) / 2;
        out.Text.Left = (w + 1 - in.Text.Width) / 2;
    }
    // Spacing counts only when both the caption and the glyph have width.
    int spacing = in.Text.Width == 0 || in.Glyph.Width == 0 ? 0 : in.Spacing;
    int margin = in.Margin;
    const Along along = horizontal ? Along{w, in.Glyph.Width, in.Text.Width}
                                   : Along{h, in.Glyph.Height, in.Text.Height};
    ResolveMarginAndSpacing(along, in.Alignment, margin, spacing);
    int textWidth = in.Text.Width;
    if (horizontal)
        PlaceHorizontally(in, layout, margin, spacing, out, textWidth);
    else
        PlaceVertically(in, layout, spacing, out);
    out.Text.Right = out.Text.Left + textWidth;
    out.Text.Bottom = out.Text.Top + in.Text.Height;
    return out;
}

}  // namespace skinctl
