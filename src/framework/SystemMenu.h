#pragma once

#include <vector>

#include "framework/Menus.h"
#include "platform/Geometry.h"
#include "platform/WindowTypes.h"

namespace framework {

class TCustomForm;

// A form's system menu as a popup menu: the window system's entries for the form's frame, each
// posting its WM_SYSCOMMAND to the form when chosen. Rebuilt before every showing, so that it
// follows the frame's state (minimised, maximised, sizeable).
class TSystemMenu : public TPopupMenu {
public:
    TSystemMenu(TComponent* owner, TCustomForm& form);
    std::string ClassName() const override { return "TSystemMenu"; }

    TCustomForm& Form() const { return *form_; }
    // Reads the entries again from the form's window; each item carries its command in its Tag.
    virtual void Refresh();
    // The command an item posts, 0 for a separator or an item of someone else.
    platform::WPARAM CommandOf(const TMenuItem* item) const;
    // Shows the menu with its top-left corner at a screen point and runs it modally.
    void ShowAt(platform::Point screen);
    // Opens the menu below the caption icon (iconScreen: the icon on the screen). The menu is
    // modal, so the second press of a double click on the icon is the press that dismisses it:
    // a press on the icon within the double-click time closes the form, as a double click on
    // the icon does.
    void ShowFromIcon(const platform::Rect& iconScreen);

private:
    TCustomForm* form_;
    std::vector<std::pair<TMenuItem*, platform::WPARAM>> commands_;
};

}  // namespace framework
