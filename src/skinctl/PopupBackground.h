#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/Bitmap32.h"
#include "platform/Geometry.h"
#include "platform/Region.h"
#include "platform/WindowTypes.h"
#include "skin/SkinTables.h"
#include "skinctl/MenuLayout.h"

namespace skinctl {

// The width of the skin's menu border: the common border width of the "MAINMENU" border
// image, 3 when that is not positive, 0 without the image.
int MenuSkinBorderWidth(const skin::SkinTables& tables);

// The whole pop-up window's look, frame included: the "MAINMENU" background and border image,
// and inside the border the icon column painted with `iconLineSection` (when the skin has it).
// Entries copy their background from it.
platform::Bitmap32 BuildPopupBackground(const skin::SkinTables& tables,
                                        const std::string& iconLineSection,
                                        const MenuLayout& layout, platform::Size size);

// The pop-up window's shape: its rectangle less the key-coloured corners of the "MAINMENU"
// border image; nothing when the image cuts no corner.
std::optional<platform::Region> PopupRegion(const skin::SkinTables& tables, platform::Size size);

// The backgrounds of the open pop-ups, one per window; a window of a new size gets a new one.
class PopupBackgroundCache {
public:
    platform::Bitmap32* Find(platform::WindowHandle popup, platform::Size size);
    platform::Bitmap32& Store(platform::WindowHandle popup, platform::Bitmap32 background);
    void Forget(platform::WindowHandle popup) { backgrounds_.erase(popup); }
    void Clear() { backgrounds_.clear(); }
    bool Empty() const { return backgrounds_.empty(); }

private:
    std::map<platform::WindowHandle, platform::Bitmap32> backgrounds_;
};

}  // namespace skinctl
