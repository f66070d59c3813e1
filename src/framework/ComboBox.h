#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/ComboDropDown.h"
#include "framework/Controls.h"
#include "framework/StringList.h"

namespace framework {

class ClassRegistry;

// Only the list styles pick from the list without typing; the others are kept for the
// descriptions and behave like csDropDownList.
enum class TComboBoxStyle {
    csDropDown,
    csSimple,
    csDropDownList,
    csOwnerDrawFixed,
    csOwnerDrawVariable
};

// State bits handed to owner drawing.
enum TOwnerDrawStateBits : std::uint16_t {
    odSelected = 1u << 0,
    odGrayed = 1u << 1,
    odDisabled = 1u << 2,
    odChecked = 1u << 3,
    odFocused = 1u << 4,
    odDefault = 1u << 5,
    odHotLight = 1u << 6,
    odInactive = 1u << 7,
    odNoAccel = 1u << 8,
    odNoFocusRect = 1u << 9,
    odComboBoxEdit = 1u << 12,  // the combo's own face, not an entry of the list
};
using TOwnerDrawState = std::uint16_t;

// Owner drawing: the handler paints on the combo's Canvas(), which is set up with the font,
// the text colour and (as BkColor) the fill colour of the entry's state.
using TDrawItemEvent =
    TEvent<void(TWinControl* control, int index, platform::Rect rect, TOwnerDrawState state)>;
using TMeasureItemEvent = TEvent<void(TWinControl* control, int index, int& height)>;

// A drop-down list to pick one entry from. The closed combo shows the chosen entry and a
// button; a click, F4 or Alt+Down opens the list window.
//
// Events: OnDropDown before the list opens (a handler may still fill Items), OnCloseUp once it
// is closed. When the user picks an entry (click, Enter, arrow keys on the closed combo)
// OnChange fires first, when the choice differs from the previous one, and then OnSelect,
// for every pick. Both run after the list has closed. Setting ItemIndex in code fires nothing.
//
// Type-ahead: text typed while the combo has the keyboard finds the next entry that starts with
// what was typed, the keys counting together while each comes within TypeAheadMs of the one
// before. The closed combo picks it as the arrow keys do; the open list highlights it for Enter
// or a click to take. Entries and typed text are compared as the type-ahead fold makes them (by
// default ASCII letters in either case are the same). A key whose press an OnKeyDown handler
// took (set to 0) types nothing.
class TCustomComboBox : public TWinControl {
public:
    static constexpr std::uint64_t TypeAheadMs = 1000;
    // Text as the type-ahead compares it; it must keep a prefix's fold a prefix of the whole's.
    using TTextFold = std::function<std::string(std::string_view text)>;

    explicit TCustomComboBox(TComponent* owner);
    ~TCustomComboBox() override;
    std::string ClassName() const override { return "TComboBox"; }
    const PropertyTable& Properties() const override;
    static const PropertyTable& ClassProperties();

    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle style);
    bool IsOwnerDraw() const {
        return style_ == TComboBoxStyle::csOwnerDrawFixed ||
               style_ == TComboBoxStyle::csOwnerDrawVariable;
    }

    TStrings& Items() const { return *items_; }
    // The entries as a plain list, for the descriptions ("Items.Strings").
    std::vector<std::string> ItemList() const { return items_->List(); }
    void SetItemList(const std::vector<std::string>& lines) { items_->Assign(lines); }
    void AddItem(const std::string& item) { items_->Add(item); }
    void Clear() { items_->Clear(); }

    int ItemIndex() const { return itemIndex_; }
    // An index outside the entries selects nothing (-1). Fires no event.
    void SetItemIndex(int index);
    // Selects the entry with this text (none when there is no such entry).
    void SetComboText(const std::string& text);
    // Null: the plain fold.
    void SetTypeAheadFold(TTextFold fold);

    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height);
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int count);
    bool Sorted() const { return items_->Sorted(); }
    void SetSorted(bool sorted) { items_->SetSorted(sorted); }

    bool DroppedDown() const { return droppedDown_; }
    void SetDroppedDown(bool down);
    // The list window, once the combo has opened it.
    TComboDropDown* DropDownList() const { return list_.get(); }
    bool MouseInControl() const { return mouseInControl_; }

    // Face geometry (client coordinates): the drop-down button and the area of the chosen entry.
    virtual platform::Rect ButtonRect() const;
    virtual platform::Rect EditRect() const;

    // The canvas an owner-draw handler paints on; only valid during DrawItem.
    platform::Canvas& Canvas() const;

    // Paints one entry on `canvas` (the face when state has odComboBoxEdit). Sets the canvas up
    // and calls DrawItem.
    void DrawEntry(platform::Canvas& canvas, int index, const platform::Rect& rect,
                   TOwnerDrawState state);

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

    void Dispatch(TMessage& message) override;

protected:
    void CreateParams(platform::CreateParams& params) override;
    void HandleDestroying() override;
    void PaintWindow(platform::Canvas& canvas) override { Paint(canvas); }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

    // The closed combo: frame, the chosen entry and the button.
    virtual void Paint(platform::Canvas& canvas);
    virtual void PaintButton(platform::Canvas& canvas, const platform::Rect& rect);
    // One entry, on Canvas(): the owner-draw handler for the owner-draw styles, else the plain look.
    virtual void DrawItem(int index, const platform::Rect& rect, TOwnerDrawState state);
    virtual void MeasureItem(int index, int& height);
    // Makes the list window; a skinned combo gives its own.
    virtual std::unique_ptr<TComboDropDown> CreateDropDown();

    virtual void DropDown() { OnDropDown(this); }
    virtual void CloseUp() { OnCloseUp(this); }
    virtual void Change() { OnChange(this); }
    virtual void Select() { OnSelect(this); }
    // Keys of the focused combo; true when used.
    virtual bool KeyDown(std::uint16_t key, bool alt);

private:
    friend class TComboDropDown;

    void OpenList();
    // Closes the list; with `accept` the list's highlighted entry becomes the user's pick.
    // Without `notify` nothing is reported (the combo or its window is going away).
    void CloseList(bool accept, bool notify = true);
    // The user chose an entry: select it and report.
    void UserSelect(int index);
    void ItemsChanged();
    void SyncText();
    void TypeAhead(char32_t typed);
    // The entry the typed text leads to, looking on from `from`; -1 when none.
    int FindTyped(int from);
    const std::vector<std::string>& FoldedItems();

    std::unique_ptr<TStrings> items_;
    std::unique_ptr<TComboDropDown> list_;
    TComboBoxStyle style_ = TComboBoxStyle::csDropDown;
    int itemIndex_ = -1;
    int itemHeight_ = 16;
    int dropDownCount_ = 8;
    bool droppedDown_ = false;
    bool mouseInControl_ = false;
    platform::Canvas* drawCanvas_ = nullptr;
    // Type-ahead: the text typed so far and when its last key came; the entries folded once
    // for it (emptied whenever they change).
    std::string typed_;
    std::uint64_t typedAtMs_ = 0;
    // The press of the key whose text comes next was taken by an OnKeyDown handler.
    bool keyTaken_ = false;
    TTextFold fold_;
    std::vector<std::string> foldedItems_;
};

class TComboBox : public TCustomComboBox {
public:
    using TCustomComboBox::TCustomComboBox;
};

void RegisterComboBoxClasses(ClassRegistry& registry);

}  // namespace framework
