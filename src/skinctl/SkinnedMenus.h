#pragma once

// Puts pop-up menus in the skin's hands: their entries are drawn by the skin's menu painter
// and their windows get the skin's frame.

namespace framework {
class TComponent;
class TPopupMenu;
}  // namespace framework

namespace skinctl {

// Makes the menu owner-drawn and gives every item (sub-items too) the painter's draw and
// measure handlers where the item has none of its own. Nothing happens while no skin is
// active or the manager's SkinnedPopups is off. The skinned system menu comes here too: name
// it with the system-menu prefix and put the system command in each item's Tag.
void SkinPopupMenu(framework::TPopupMenu& menu);

// Takes the painter's handlers off again; an item's own handlers stay, and so does the
// owner-drawn switch (an item without handlers is drawn the plain way).
void UnskinPopupMenu(framework::TPopupMenu& menu);

// The same for every pop-up menu the form owns (a form's skin provider calls these when the
// skin comes and goes).
void SkinFormMenus(framework::TComponent& form);
void UnskinFormMenus(framework::TComponent& form);

// Lets the skin manager's window hook give pop-up menu windows the skin's frame.
void EnableSkinnedPopupWindows();

}  // namespace skinctl
