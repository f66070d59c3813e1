#pragma once

// The window a popup menu shows while it is open.
//
// How a skin engine finds it: the window is made with the window class name "#32768" (so the
// creation hook can recognise it), it carries the window property "TPopupMenu" holding the
// TPopupMenu* it shows, and TPopupMenuWindow::Current() returns the innermost open one (already
// during the creation hook, before the window exists).
//
// An item with sub-items opens a sub-menu window of its own beside its entry (pointer hover,
// Right, Return or its accelerator). The top window of the chain runs the modal loop and owns
// the open sub-menu; the innermost window holds the mouse and gets the keys.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/Controls.h"
#include "framework/Menus.h"

namespace framework {

class TPopupMenuWindow : public TCustomControl {
public:
    static constexpr const char* WindowClassName = "#32768";
    static constexpr const char* MenuProperty = "TPopupMenu";
    static constexpr int ItemHeight = 20;
    static constexpr int SeparatorHeight = 8;
    static constexpr int CheckColumn = 20;  // room left of the text for the check mark
    static constexpr int RightMargin = 20;  // room right of the text for the sub-menu arrow

    // One visible entry and where it lies in the client area.
    struct Entry {
        TMenuItem* Item = nullptr;
        platform::Rect Bounds;
    };

    explicit TPopupMenuWindow(TPopupMenu& menu);
    ~TPopupMenuWindow() override;
    TPopupMenuWindow(const TPopupMenuWindow&) = delete;
    TPopupMenuWindow& operator=(const TPopupMenuWindow&) = delete;
    std::string ClassName() const override { return "TPopupMenuWindow"; }

    // The innermost menu window being shown, or null.
    static TPopupMenuWindow* Current();

    // The open window that shows the sub-items of `root` (a menu's root item or an item with
    // sub-items), or null.
    static TPopupMenuWindow* ShowingItemsOf(const TMenuItem& root);

    TPopupMenu& Menu() const { return *menu_; }
    // The item whose sub-items this window shows (the menu's root item for the top window).
    TMenuItem& RootItem() const { return *root_; }
    // The window this sub-menu cascades from; null for the top window.
    TPopupMenuWindow* ParentMenuWindow() const { return parent_; }
    // The sub-menu open beside this window, or null.
    TPopupMenuWindow* SubMenu() const;
    const std::vector<Entry>& Entries() const { return entries_; }
    // Index of the highlighted entry, -1 for none.
    int HotIndex() const { return hot_; }
    void SetHotIndex(int index);
    bool IsClosed() const { return closed_; }
    // The item chosen when the menu closed, or null.
    TMenuItem* ChosenItem() const { return chosen_; }
    // Where the press that dismissed the menu fell (screen), when a press outside closed it.
    std::optional<platform::Point> DismissedByPressAt() const { return dismissedByPressAt_; }

    // Measures the visible items; false when there is nothing to show.
    bool BuildEntries();
    // Places the window for what opened it (a screen rectangle; an empty one at a point),
    // shows it and takes the mouse. A top menu opens below the opener, or above it when the
    // screen ends first; a sub-menu beside its parent.
    void Open(const platform::Rect& opener);
    // Runs until an item is chosen or the menu is dismissed.
    void RunModal();
    // Ends the menu; `item` (may be null) is what the caller runs afterwards.
    void CloseMenu(TMenuItem* item);

    // Entry index at a client point (separators included), -1 outside every entry.
    int EntryAt(platform::Point client) const;

    // Opens the sub-items of entry `index` beside it (nothing for an entry without enabled,
    // visible sub-items); with selectFirst the first of them is highlighted.
    void OpenSubMenu(int index, bool selectFirst);
    // Closes the open sub-menu (and any below it); this window takes the mouse back.
    void CloseSubMenu();

    void Paint(platform::Canvas& canvas) override;
    void WndProc(TMessage& message) override;
    void Dispatch(TMessage& message) override;

protected:
    void CreateParams(platform::CreateParams& params) override;
    void HandleCreated() override;

    // The font of the plain look.
    virtual platform::FontSpec MenuFont() const;
    // Size of an item in the plain look.
    virtual platform::Size MeasurePlainItem(platform::Canvas& canvas, const TMenuItem& item);
    // The 1-pixel frame (non-client area).
    virtual void PaintBorder(platform::Canvas& canvas);
    // One entry: the owner-draw handler when the menu is owner-drawn and the item has one,
    // the plain look otherwise.
    virtual void DrawItem(platform::Canvas& canvas, TMenuItem& item, platform::Rect rect,
                          bool selected);
    virtual void DrawPlainItem(platform::Canvas& canvas, const TMenuItem& item, platform::Rect rect,
                               bool selected);

private:
    class KeyRedirect;

    TPopupMenuWindow(TPopupMenuWindow& parent, TMenuItem& root);
    TPopupMenuWindow& TopWindow();
    TPopupMenuWindow& Innermost();
    bool InChain(platform::WindowHandle h);
    // The window of the chain under a screen point (the innermost first), or null.
    TPopupMenuWindow* ChainWindowAt(platform::Point screen);
    platform::Point Placement(platform::Size size, const platform::Rect& opener);
    bool HasSubItems(int index) const;
    void HideChain();
    void HandleOwnKey(unsigned key);
    void HandleOwnChar(char32_t ch);
    void Activate(int index);
    void PointerAt(TPopupMenuWindow& top, platform::Point screen, UINT msg);

    bool Chooseable(int index) const;
    bool Selectable(int index) const;
    void MoveHot(int step);
    void HandleKey(unsigned key);
    void HandleChar(char32_t ch);
    void HandleMouse(TMessage& m);
    bool ItemStillInMenu(const TMenuItem* item) const;
    void InvalidateEntry(int index);

    TPopupMenu* menu_;
    TMenuItem* root_;
    TPopupMenuWindow* parent_ = nullptr;
    TPopupMenuWindow* previousCurrent_ = nullptr;
    std::unique_ptr<TPopupMenuWindow> subMenu_;
    int subMenuIndex_ = -1;  // the entry the open sub-menu belongs to
    // Closed sub-menus wait here until the loop is back at the top: the one closing may be the
    // window whose message is being handled.
    std::vector<std::unique_ptr<TPopupMenuWindow>> retired_;
    std::vector<Entry> entries_;
    int hot_ = -1;
    bool closed_ = false;
    bool pressedInside_ = false;   // a button went down inside since the menu opened
    bool movedOverItems_ = false;  // the pointer has moved over the items
    TMenuItem* chosen_ = nullptr;
    std::unique_ptr<KeyRedirect> keyRedirect_;
    std::optional<platform::Point> dismissedByPressAt_;
};

}  // namespace framework
