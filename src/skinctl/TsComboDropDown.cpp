#include "skinctl/TsComboDropDown.h"

#include "skin/PaintPixels.h"
#include "skin/SkinManager.h"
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

void TsComboDropDown::PaintScrollBar(platform::Canvas& canvas, const platform::Rect& rect) {
    const skin::TsSkinManager* manager = skinned_.SkinData().SkinManager();
    const int edit = manager && skinned_.IsSkinned() ? manager->Tables().FindSection("EDIT") : -1;
    if (edit < 0) {
        TComboDropDown::PaintScrollBar(canvas, rect);
        return;
    }
    // The track in the edit section's colour, the thumb and the two ends in its hot colour,
    // the arrows in its text colour.
    const skin::TsGeneralData& section = manager->Tables().Sections[std::size_t(edit)];
    const platform::ColorRef track = section.Props[0].Color;
    const platform::ColorRef raised = section.States > 1 ? section.Props[1].Color : track;
    const platform::ColorRef ink = section.Props[0].FontColor[0];
    canvas.FillRect(rect, track);
    const platform::Rect thumb = ThumbRect();
    const int end = rect.Width();
    const platform::Rect up{rect.Left, rect.Top, rect.Right, rect.Top + end};
    const platform::Rect down{rect.Left, rect.Bottom - end, rect.Right, rect.Bottom};
    for (const platform::Rect& r : {up, down, thumb}) {
        canvas.FillRect(r.Inflate(-1, -1), raised);
        canvas.FrameRect(r.Inflate(-1, -1), ink);
    }
    const int cx = rect.Left + rect.Width() / 2;
    for (int i = 0; i < 4; ++i) {
        canvas.FillRect(platform::Rect{cx - i, up.Top + 6 + i, cx + i + 1, up.Top + 7 + i}, ink);
        canvas.FillRect(
            platform::Rect{cx - i, down.Bottom - 7 - i, cx + i + 1, down.Bottom - 6 - i}, ink);
    }
}

}  // namespace skinctl
