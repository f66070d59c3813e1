/*
 * Paints one combo entry into its bitmap in three steps: the background, then the text, then an
 * optional focus rectangle. Whether the skin has a "SELECTION" section is looked up on each call.
 * That decides whether a selected entry gets skinned text on the section image or plain highlight
 * colours, and whether the focus rectangle is drawn.
 */
#include "skinctl/ComboItemPainter.h"

#include "platform/Canvas.h"
#include "skin/PaintPixels.h"
#include "skin/PaintSection.h"
#include "skin/PaintText.h"

namespace skinctl {

namespace {
// Single line, tabs expanded, no clipping, no prefix characters.
constexpr unsigned ItemTextFlags =
    platform::DT_SINGLELINE | platform::DT_EXPANDTABS | platform::DT_NOCLIP | platform::DT_NOPREFIX;
}  // namespace

void PaintComboItem(platform::Bitmap32& item, const ComboItem& entry,
                    const skin::SkinTables& tables) {
    // A negative index means the skin has no such section; each branch below tests for it.
    const int selection = tables.FindSection("SELECTION");
    const platform::Rect all = item.LogicalBounds();
    // An unselected entry of the edit area (InList false) gets no fill and keeps the face already
    // in the bitmap.
    if (entry.Selected) {
        if (selection >= 0)
            skin::PaintSection(tables, selection, skin::BackgroundOf(item), -1, -1, item,
                               platform::Point{0, 0}, all, 1);
        else
            skin::FillRect32(item, all, tables.HighlightColor(true));
    } else if (entry.InList) {
        skin::FillRect32(item, all, tables.GlobalHotColor());
    }
    platform::Canvas canvas(item);
    canvas.SetFont(entry.Font);
    canvas.SetBkMode(platform::BackgroundMode::Transparent);
    // The text is inset 2 pixels at the right, and 2 plus TextIndent at the left, so that a
    // caller's picture fits before it; the text spans the full height.
    platform::Rect text{2 + entry.TextIndent, 0, all.Right - 2, all.Bottom};
    const unsigned flags = ItemTextFlags | platform::DT_VCENTER;
    if (entry.Selected && selection >= 0) {
        skin::TextSkin style;
        style.Tables = &tables;
        style.SectionIndex = selection;
        skin::DrawSkinText(canvas, entry.Text, true, true, style, flags, text);
    } else {
        canvas.SetTextColor(entry.Selected ? tables.HighlightFontColor(true)
                            : entry.InList ? tables.EditFontColor()
                                           : entry.EditTextColor);
        canvas.DrawText(entry.Text, text, flags);
    }
    // A skin with a selection section shows focus through its image, so only skins without one get
    // the rectangle.
    if (entry.Focused && selection < 0) canvas.DrawFocusRect(all);
}

}  // namespace skinctl
