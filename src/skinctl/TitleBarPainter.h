#pragma once

#include "platform/Bitmap32.h"
#include "platform/Canvas.h"
#include "platform/Font.h"
#include "skin/SkinTables.h"

// Measuring and painting the items of a caption bar into the frame's picture.
namespace skinctl {

class TsTitleBar;
class TvlTitleBarItem;

// The font of the caption items: the window system's caption font.
platform::FontSpec TitleBarItemFont();

// The content of an item: its glyph, its caption and a menu button's arrow, as AutoSize
// measures them.
platform::Size MeasureTitleBarItem(const TvlTitleBarItem& item, platform::Canvas& canvas,
                                   const platform::FontSpec& font);

// The built-in look of a menu item when the skin has none: three frames (normal, hot,
// pressed) side by side, with alpha.
const platform::Bitmap32& BuiltInMenuButton();

struct TitleBarScene {
    const skin::SkinTables* Tables = nullptr;
    int TitleSection = -1;  // the caption strip's section
    bool Active = true;     // the form is active
    platform::Rect Area;    // the caption items' room (window coordinates)
};

// Paints one visible item in a paint state (0 normal, 1 hot, 2 pressed) at its place.
void PaintTitleBarItem(const TsTitleBar& bar, const TitleBarScene& scene,
                       const TvlTitleBarItem& item, int state, platform::Bitmap32& target);

// Paints every visible item of the bar in the look the frame shows.
void PaintTitleBarItems(const TsTitleBar& bar, const TitleBarScene& scene,
                        platform::Bitmap32& cache);

// The item alone in a paint state over the caption strip without items (the fade's picture);
// item-sized, empty when the item lies outside the strip.
platform::Bitmap32 TitleBarItemPicture(const TsTitleBar& bar, const TitleBarScene& scene,
                                       const TvlTitleBarItem& item, int state,
                                       const platform::Bitmap32& cleanCaption);

}  // namespace skinctl
