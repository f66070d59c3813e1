#pragma once

// Menus know components and painting only, so that every control can publish a PopupMenu.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/Component.h"
#include "framework/Event.h"
#include "platform/Canvas.h"
#include "platform/Geometry.h"

namespace framework {

class ClassRegistry;
class TMenuItem;

using TMenuDrawItemEvent =
    TEvent<void(TObject* sender, platform::Canvas& canvas, platform::Rect rect, bool selected)>;
using TMenuMeasureItemEvent =
    TEvent<void(TObject* sender, platform::Canvas& canvas, int& width, int& height)>;

// One entry of a menu: a caption ("-" makes a separator), a click handler, and sub-items.
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;
    std::string ClassName() const override { return "TMenuItem"; }
    const PropertyTable& Properties() const override;
    static const PropertyTable& ClassProperties();

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption) { caption_ = caption; }
    bool IsLine() const { return caption_ == "-"; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v) { enabled_ = v; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    bool Checked() const { return checked_; }
    void SetChecked(bool v) { checked_ = v; }
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& h) { hint_ = h; }

    // Sub-items, in order. Items read from a description become sub-items of the enclosing
    // item or of the menu's root item.
    TMenuItem* Parent() const { return parent_; }
    // True when `item` is this item or lies somewhere below it.
    bool Contains(const TMenuItem* item) const;
    int Count() const { return int(items_.size()); }
    TMenuItem* Item(int index) const;
    const std::vector<TMenuItem*>& Items() const { return items_; }
    void Add(TMenuItem* item);
    void Remove(TMenuItem* item);
    void SetParentComponent(TComponent* parent) override;
    TComponent* GetParentComponent() const override;

    virtual void Click();

    TNotifyEvent OnClick;
    TMenuDrawItemEvent OnDrawItem;
    TMenuMeasureItemEvent OnMeasureItem;

private:
    std::string caption_;
    bool enabled_ = true;
    bool visible_ = true;
    bool checked_ = false;
    std::string hint_;
    TMenuItem* parent_ = nullptr;
    std::vector<TMenuItem*> items_;
};

// Where the menu stands relative to the point it is opened at: its left edge, its right edge or
// its middle on the point.
enum class TPopupAlignment { paLeft, paRight, paCenter };

// A menu shown on demand at a screen point; Popup runs modally until an item is chosen or the
// menu is dismissed, and then runs the chosen item's Click (after the menu window is gone, so
// the handler may open dialogs or other menus).
class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;
    std::string ClassName() const override { return "TPopupMenu"; }
    const PropertyTable& Properties() const override;
    static const PropertyTable& ClassProperties();

    TMenuItem& Items() const { return *items_; }
    bool OwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool v) { ownerDraw_ = v; }
    TPopupAlignment Alignment() const { return alignment_; }
    void SetAlignment(TPopupAlignment a) { alignment_ = a; }
    // Opened by a right click on a control that publishes the menu.
    bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool v) { autoPopup_ = v; }
    // The component the menu was last shown for.
    TComponent* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent* c) { popupComponent_ = c; }

    // Opens the menu at a screen point: below it, or above it when the screen ends first.
    virtual void Popup(int x, int y);
    // Opens the menu for the screen rectangle of what opened it (a caption item, an icon):
    // below its lower left corner, or above it when the screen ends first, never over it.
    void PopupFor(const platform::Rect& opener);
    // True while Popup runs (the menu window is open).
    bool IsShowing() const { return showing_; }
    // Where the press that dismissed the last showing fell (screen); nullopt when it ended
    // otherwise (a choice, a key, a quit).
    std::optional<platform::Point> LastDismissPress() const { return lastDismissPress_; }

    TNotifyEvent OnPopup;
    TNotifyEvent OnClose;

protected:
    bool showing_ = false;

private:
    std::optional<platform::Point> lastDismissPress_;
    bool autoPopup_ = true;
    std::unique_ptr<TMenuItem> items_;
    bool ownerDraw_ = false;
    TPopupAlignment alignment_ = TPopupAlignment::paLeft;
    TComponent* popupComponent_ = nullptr;
};

// Registers TPopupMenu and TMenuItem for the form description reader.
void RegisterMenuClasses(ClassRegistry& registry);

}  // namespace framework
