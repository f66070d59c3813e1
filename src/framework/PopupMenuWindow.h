#pragma once

// The window a popup menu shows while it is open.
//
// How a skin engine finds it: the window is made with the window class name "#32768" (so the
// creation hook can recognise it), it carries the window property "TPopupMenu" holding the
// TPopupMenu* it shows, and TPopupMenuWindow::Current() returns the innermost open one (already
// during the creation hook, before the window exists).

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
    std::string ClassName() const override { return "TPopupMenuWindow"; }

    // The innermost menu window being shown, or null.
    static TPopupMenuWindow* Current();

    TPopupMenu& Menu() const { return *menu_; }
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
    // Places the window for the anchor point (inside the screen), shows it and takes the mouse.
    void Open(platform::Point anchor);
    // Runs until an item is chosen or the menu is dismissed.
    void RunModal();
    // Ends the menu; `item` (may be null) is what the caller runs afterwards.
    void CloseMenu(TMenuItem* item);

    // Entry index at a client point (separators included), -1 outside every entry.
    int EntryAt(platform::Point client) const;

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
    virtual void DrawPlainItem(platform::Canvas& canvas, const TMenuItem& item,
                               platform::Rect rect, bool selected);

private:
    class KeyRedirect;

    bool Chooseable(int index) const;
    bool Selectable(int index) const;
    void MoveHot(int step);
    void HandleKey(unsigned key);
    void HandleChar(char32_t ch);
    void HandleMouse(TMessage& m);
    bool ItemStillInMenu(const TMenuItem* item) const;
    void InvalidateEntry(int index);

    TPopupMenu* menu_;
    TPopupMenuWindow* previousCurrent_;
    std::vector<Entry> entries_;
    int hot_ = -1;
    bool closed_ = false;
    bool pressedInside_ = false;  // a button went down inside since the menu opened
    bool movedOverItems_ = false; // the pointer has moved over the items
    TMenuItem* chosen_ = nullptr;
    std::unique_ptr<KeyRedirect> keyRedirect_;
    std::optional<platform::Point> dismissedByPressAt_;
};

}  // namespace framework
