#pragma once

// The skin's painter of pop-up menus. It measures and draws every entry of a skinned menu over
// a background of the whole pop-up (the skin's menu face, the icon column and the border
// image), so that menus look like the rest of the skin. One painter serves the process and
// follows the default manager's skin.

#include <string>

#include "framework/Event.h"
#include "framework/Menus.h"
#include "platform/Bitmap32.h"
#include "platform/Canvas.h"
#include "platform/Font.h"
#include "platform/Geometry.h"
#include "platform/WindowTypes.h"
#include "skinctl/MenuLayout.h"
#include "skinctl/PopupBackground.h"

namespace skin {
class TsSkinManager;
}

namespace skinctl {

enum class TMenuEntryKind { Separator, Title, Normal };

// A separator is "-"; a title entry's caption starts and ends with "-".
TMenuEntryKind MenuEntryKindOf(const framework::TMenuItem& item);

using TsMenuDrawItemEvent =
    framework::TEvent<void(framework::TMenuItem* item, platform::Canvas& canvas,
                           TMenuEntryKind kind, bool selected, platform::Rect rect)>;

// Entries of a skinned system menu carry their system command (SC_MINIMIZE, SC_MAXIMIZE,
// SC_RESTORE, SC_CLOSE) in their Tag; this is the prefix of such a menu's component name.
constexpr const char* SystemMenuNamePrefix = "vlSysMenu";
// The symbol (a "Webdings" character) an entry of the system menu shows, 0 for none.
char SystemMenuSymbol(const framework::TMenuItem& item);

class TsSkinableMenus {
public:
    static TsSkinableMenus& Instance();

    unsigned Alignment = platform::DT_LEFT;
    int BevelWidth = 0;
    int BorderWidth = 3;
    int Margin = 2;
    int Spacing = 8;
    // Called for every entry after the skin has drawn it (canvas and rectangle: the entry's).
    TsMenuDrawItemEvent OnDrawItem;

    // The manager whose skin menus are painted with: the default one while it is active with a
    // skin loaded; null otherwise.
    static skin::TsSkinManager* Manager();
    // The width of the skin's menu border, worked out once per skin.
    int SkinBorderWidth();
    MenuLayout Layout();
    // The font of the entries: the system's menu font.
    static platform::FontSpec EntryFont();

    platform::Size MeasureItem(const framework::TMenuItem& item, platform::Canvas& canvas);
    // Draws an entry of an open pop-up at rect (client coordinates of its window). Entries of
    // a system menu show their command's symbol.
    void DrawItem(framework::TMenuItem& item, platform::Canvas& canvas, platform::Rect rect,
                  bool selected);

    // The look of the whole pop-up window of this size, built once per window and size.
    platform::Bitmap32& PopupBackground(platform::WindowHandle popup, platform::Size size);
    void ForgetPopup(platform::WindowHandle popup) { backgrounds_.Forget(popup); }
    bool HasPopupBackgrounds() const { return !backgrounds_.Empty(); }

private:
    TsSkinableMenus() = default;
    // What was worked out for an earlier skin goes when the skin changes.
    void FollowSkin();
    void PaintEntry(platform::Bitmap32& entry, framework::TMenuItem& item, bool selected,
                    char symbol);

    const skin::TsSkinManager* skinOwner_ = nullptr;
    int skinLoad_ = -1;
    int skinBorderWidth_ = -1;
    PopupBackgroundCache backgrounds_;
};

}  // namespace skinctl
