/*
 * Gives the skinned combo's drop-down list the skin's look while its combo is skinned. Entries are
 * drawn by calling back into TsComboBox::PaintListItem. The frame, its width and the scroll bar
 * come from the skin's EDIT section. EditSection is the common gate: whenever it yields -1,
 * because no manager, no skin or no valid EDIT section is present, each painting override falls
 * back to the plain list's behaviour.
 */
#include "skinctl/TsComboDropDown.h"

#include <algorithm>

#include "skin/PaintPixels.h"
#include "skin/PaintSection.h"
#include "skin/SkinManager.h"
#include "skinctl/SkinnedScrollBar.h"
#include "skinctl/TsComboBox.h"

namespace skinctl {

TsComboDropDown::TsComboDropDown(TsComboBox& combo) : TComboDropDown(combo), skinned_(combo) {}

void TsComboDropDown::PaintItem(platform::Canvas& canvas, int index, const platform::Rect& rect,
                                bool hot) {
    if (!skinned_.IsSkinned()) {
        TComboDropDown::PaintItem(canvas, index, rect, hot);
        return;
    }
    skinned_.PaintListItem(canvas, index, rect, hot);
}

int TsComboDropDown::EditSection() const {
    const skin::TsSkinManager* manager = skinned_.SkinData().SkinManager();
    if (!manager || !skinned_.IsSkinned()) return -1;
    // The list uses the EDIT section, not the combo's own COMBOBOX section.
    const int edit = manager->Tables().FindSection("EDIT");
    return manager->Tables().ValidSection(edit) ? edit : -1;
}

int TsComboDropDown::EditBorderMask() const {
    const int edit = EditSection();
    if (edit < 0) return -1;
    const skin::SkinTables& tables = skinned_.SkinData().SkinManager()->Tables();
    // Only the section's first border mask is used for the frame.
    const int mask = tables.Sections[std::size_t(edit)].BorderMasks[0];
    return tables.ValidMask(mask) ? mask : -1;
}

// The frame is as wide as the edit section's border image, so that the whole border shows.
int TsComboDropDown::FrameWidth() const {
    const int mask = EditBorderMask();
    if (mask < 0) return TComboDropDown::FrameWidth();
    const skin::TsMaskData& m =
        skinned_.SkinData().SkinManager()->Tables().Masks[std::size_t(mask)];
    // For example, border widths 3, 2, 3 and 4 give a frame 4 pixels wide. If all four are zero,
    // the plain frame width is used.
    const int widest = std::max({int(m.WL), int(m.WT), int(m.WR), int(m.WB)});
    return widest > 0 ? widest : TComboDropDown::FrameWidth();
}

// The edit section over the whole window, the entries' colour behind its see-through pixels;
// the canvas shows only the frame.
void TsComboDropDown::PaintFrame(platform::Canvas& canvas, const platform::Rect& window) {
    const int edit = EditSection();
    if (edit < 0 || window.IsEmpty()) {
        TComboDropDown::PaintFrame(canvas, window);
        return;
    }
    const skin::SkinTables& tables = skinned_.SkinData().SkinManager()->Tables();
    const skin::TsGeneralData& section = tables.Sections[std::size_t(edit)];
    platform::Bitmap32 look = skin::NewBitmap32(window.Width(), window.Height());
    // Filled first, so that see-through pixels of the section show this colour and not garbage.
    skin::FillRect32(look, look.Bounds(), platform::ResolveColor(tables.GlobalHotColor()));
    // Painted in state 0, with the section's hot texture and normal texture passed to the painter.
    skin::PaintSection(tables, edit, skin::BackgroundOf(look), section.Props[1].TextureIndex,
                       section.Texture, look, platform::Point{0, 0}, look.Bounds(), 0);
    canvas.BitBlt(window, look, platform::Point{0, 0});
}

void TsComboDropDown::PaintScrollBar(platform::Canvas& canvas, const platform::Rect& rect) {
    const int edit = EditSection();
    if (edit < 0) {
        TComboDropDown::PaintScrollBar(canvas, rect);
        return;
    }
    // The scroll bar is drawn in the edit section's look, with the thumb position taken from the
    // base list.
    PaintEditScrollBar(canvas,
                       skinned_.SkinData().SkinManager()->Tables().Sections[std::size_t(edit)],
                       rect, ThumbRect());
}

}  // namespace skinctl
