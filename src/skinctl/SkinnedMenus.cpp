/*
 * Hands pop-up menu items to TsSkinableMenus by storing two plain function pointers in each item's
 * draw and measure events, recursing into sub-items. Removal compares what an event holds with
 * these same functions, so handlers the item's owner set are neither replaced nor removed.
 * Skinning a menu also sets the pop-up window hook, so the menu's windows get the adapter's frame.
 * The form-wide calls apply the same steps to each TPopupMenu among the form's components.
 */
#include "skinctl/SkinnedMenus.h"

#include "framework/Menus.h"
#include "skin/SkinGlobals.h"
#include "skin/SkinManager.h"
#include "skinctl/PopupMenuAdapter.h"
#include "skinctl/TsSkinableMenus.h"

namespace skinctl {

using framework::TMenuItem;

namespace {

void DrawEntry(framework::TObject* sender, platform::Canvas& canvas, platform::Rect rect,
               bool selected) {
    // Senders other than a TMenuItem are ignored.
    if (auto* item = dynamic_cast<TMenuItem*>(sender))
        TsSkinableMenus::Instance().DrawItem(*item, canvas, rect, selected);
}

void MeasureEntry(framework::TObject* sender, platform::Canvas& canvas, int& width, int& height) {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    // For a non-item the caller's width and height stay as they were.
    if (!item) return;
    const platform::Size size = TsSkinableMenus::Instance().MeasureItem(*item, canvas);
    width = size.Width;
    height = size.Height;
}

using DrawHandler = void (*)(framework::TObject*, platform::Canvas&, platform::Rect, bool);
using MeasureHandler = void (*)(framework::TObject*, platform::Canvas&, int&, int&);

// Ours are the plain functions above: what an item carries is recognised by them, so the
// handlers of the item's owner are never taken.
bool IsSkinsDraw(const TMenuItem& item) {
    // Null unless the event holds a DrawHandler; a handler of any other kind is never taken for
    // the skin's.
    const DrawHandler* h = item.OnDrawItem.Target<DrawHandler>();
    return h && *h == &DrawEntry;
}
bool IsSkinsMeasure(const TMenuItem& item) {
    const MeasureHandler* h = item.OnMeasureItem.Target<MeasureHandler>();
    return h && *h == &MeasureEntry;
}

void GiveHandlers(TMenuItem& item) {
    // Cast to DrawHandler so the event stores exactly the pointer type that IsSkinsDraw looks for.
    if (!item.OnDrawItem) item.OnDrawItem = DrawHandler(&DrawEntry);
    if (!item.OnMeasureItem) item.OnMeasureItem = MeasureHandler(&MeasureEntry);
    // Sub-items get the handlers too, at any depth.
    for (TMenuItem* child : item.Items()) GiveHandlers(*child);
}

void TakeHandlers(TMenuItem& item) {
    if (IsSkinsDraw(item)) item.OnDrawItem.Clear();
    if (IsSkinsMeasure(item)) item.OnMeasureItem.Clear();
    for (TMenuItem* child : item.Items()) TakeHandlers(*child);
}

template <typename Action>
void ForEachMenu(framework::TComponent& form, Action action) {
    for (framework::TComponent* c : form.Components())
        if (auto* menu = dynamic_cast<framework::TPopupMenu*>(c)) action(*menu);
}

}  // namespace

// Setting the hook again is harmless; it holds the same function.
void EnableSkinnedPopupWindows() { skin::SkinGlobals::PopupMenuHook = HandlePopupMenuWindowHook; }

void SkinPopupMenu(framework::TPopupMenu& menu) {
    const skin::TsSkinManager* manager = TsSkinableMenus::Manager();
    // Nothing happens without a manager or while skinned pop-ups are off; the menu is then not
    // made owner-drawn either.
    if (!manager || !manager->SkinnedPopups()) return;
    EnableSkinnedPopupWindows();
    menu.SetOwnerDraw(true);
    for (TMenuItem* item : menu.Items().Items()) GiveHandlers(*item);
}

void UnskinPopupMenu(framework::TPopupMenu& menu) {
    // The menu stays owner-drawn: items without a handler are drawn the plain way anyway.
    for (TMenuItem* item : menu.Items().Items()) TakeHandlers(*item);
}

void SkinFormMenus(framework::TComponent& form) { ForEachMenu(form, SkinPopupMenu); }

void UnskinFormMenus(framework::TComponent& form) { ForEachMenu(form, UnskinPopupMenu); }

}  // namespace skinctl
