/*
 * Implements menu items as a tree of non-owning parent and child pointers, and a popup menu that
 * runs modally. Add and Remove keep each item's items_ and its children's parent_ in step. The
 * destructor undoes both directions. A popup menu owns a root item with no owner, whose sub-items
 * are its entries. PopupFor raises OnPopup, then builds, opens and runs a TPopupMenuWindow and
 * records the choice and the dismissing press. Once the window is destroyed, it raises OnClose and
 * clicks the chosen item.
 */
#include "framework/Menus.h"

#include <algorithm>

#include "framework/ClassRegistry.h"
#include "framework/Forms.h"
#include "framework/PopupMenuWindow.h"
#include "framework/PropertyTable.h"

namespace framework {

namespace {
const IdentMap& AlignmentIdents() {
    static const IdentMap m = IdentMap::Sequence({"paLeft", "paRight", "paCenter"});
    return m;
}
}  // namespace

// --- TMenuItem ---------------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::~TMenuItem() {
    // Children are not deleted here. Their parent links are cleared so that none of them points at
    // this item.
    for (TMenuItem* item : items_) item->parent_ = nullptr;
    // Detaching from the parent keeps the parent's list free of a pointer to this item.
    if (parent_) parent_->Remove(this);
}

const PropertyTable& TMenuItem::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(TComponent::ClassProperties());
        t.String("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
        t.Bool("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked, false);
        t.Bool("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled, true);
        t.String("Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
        t.Bool("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible, true);
        t.Event("OnClick", &TMenuItem::OnClick);
        t.Event("OnDrawItem", &TMenuItem::OnDrawItem);
        t.Event("OnMeasureItem", &TMenuItem::OnMeasureItem);
        return t;
    }();
    return table;
}
const PropertyTable& TMenuItem::Properties() const { return ClassProperties(); }

TMenuItem* TMenuItem::Item(int index) const {
    // An index outside 0..Count()-1 throws EListError naming the index.
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return items_[std::size_t(index)];
}

void TMenuItem::Add(TMenuItem* item) {
    // Null and self are ignored. An item under another parent is moved, not shared, because it is
    // removed there first. Adding an existing child moves it to the end.
    if (!item || item == this) return;
    if (item->parent_) item->parent_->Remove(item);
    item->parent_ = this;
    items_.push_back(item);
}

void TMenuItem::Remove(TMenuItem* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    // Removing an item that is not a direct child does nothing.
    if (it == items_.end()) return;
    items_.erase(it);
    item->parent_ = nullptr;
}

void TMenuItem::SetParentComponent(TComponent* parent) {
    // An item read from a description attaches to a popup menu's root item or to an enclosing
    // item. Any other parent is ignored.
    if (auto* menu = dynamic_cast<TPopupMenu*>(parent))
        menu->Items().Add(this);
    else if (auto* item = dynamic_cast<TMenuItem*>(parent))
        item->Add(this);
}

TComponent* TMenuItem::GetParentComponent() const { return parent_; }

bool TMenuItem::Contains(const TMenuItem* item) const {
    if (item == this) return true;
    return std::any_of(items_.begin(), items_.end(),
                       [item](const TMenuItem* child) { return child->Contains(item); });
}

void TMenuItem::Click() {
    // A disabled item ignores Click.
    if (enabled_) OnClick(this);
}

// --- TPopupMenu --------------------------------------------------------------------------------

TPopupMenu::TPopupMenu(TComponent* owner)
    : TComponent(owner), items_(std::make_unique<TMenuItem>(nullptr)) {}

TPopupMenu::~TPopupMenu() = default;

const PropertyTable& TPopupMenu::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(TComponent::ClassProperties());
        t.Enum("Alignment", &TPopupMenu::Alignment, &TPopupMenu::SetAlignment,
               TPopupAlignment::paLeft, AlignmentIdents());
        t.Bool("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup, true);
        t.Bool("OwnerDraw", &TPopupMenu::OwnerDraw, &TPopupMenu::SetOwnerDraw, false);
        t.Event("OnPopup", &TPopupMenu::OnPopup);
        t.Event("OnClose", &TPopupMenu::OnClose);
        return t;
    }();
    return table;
}
const PropertyTable& TPopupMenu::Properties() const { return ClassProperties(); }

void TPopupMenu::Popup(int x, int y) { PopupFor(platform::Rect{x, y, x, y}); }

void TPopupMenu::PopupFor(const platform::Rect& opener) {
    // One open copy of a menu at a time: a second request while it shows is ignored.
    if (showing_) return;
    // This is cleared first, so a showing that returns early reports no dismissing press.
    lastDismissPress_.reset();
    OnPopup(this);  // may still add, hide or disable items
    if (TApplication::HasInstance()) Application().CancelHint();
    TMenuItem* chosen = nullptr;
    {
        TPopupMenuWindow window(*this);
        // With no entries to show, it returns without opening a window and without raising
        // OnClose.
        if (!window.BuildEntries()) return;
        showing_ = true;
        // The guard clears showing_ when the block ends, including when Open or RunModal throws.
        struct ShowingReset {
            bool& Flag;
            ~ShowingReset() { Flag = false; }
        } reset{showing_};
        window.Open(opener);
        window.RunModal();
        chosen = window.ChosenItem();
        lastDismissPress_ = window.DismissedByPressAt();
    }
    // The window is gone now: the handler runs with the screen as the user sees it.
    OnClose(this);
    // The chosen item is clicked only if it is still in this menu's tree, since OnClose may have
    // removed it.
    if (chosen && items_->Contains(chosen)) chosen->Click();
}

void RegisterMenuClasses(ClassRegistry& registry) {
    registry.Register<TPopupMenu>("TPopupMenu");
    registry.Register<TMenuItem>("TMenuItem");
}

}  // namespace framework
