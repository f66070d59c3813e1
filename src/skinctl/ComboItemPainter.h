#pragma once

#include <string>

#include "platform/Bitmap32.h"
#include "platform/Font.h"
#include "skin/SkinTables.h"

namespace skinctl {

// How one entry of a skinned combo box is drawn: in its drop-down list, or on the closed
// combo's face (the edit area).
struct ComboItem {
    std::string Text;
    bool Selected = false;
    bool Focused = false;
    bool InList = true;
    platform::FontSpec Font;
    platform::ColorRef EditTextColor = 0;  // the control's font colour, for the edit area
    int TextIndent = 0;  // room before the text, for a picture the caller draws there
};

// Paints the entry over `item` (an entry-sized bitmap; for the edit area it already holds the
// face behind the text). Selected entries lie on the skin's selection image, or its selection
// colour; unselected list entries on the skin's hot window colour; the text is inset by two
// pixels. Without a selection section a focused entry gets a focus rectangle.
void PaintComboItem(platform::Bitmap32& item, const ComboItem& entry,
                    const skin::SkinTables& tables);

}  // namespace skinctl
