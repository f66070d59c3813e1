/*
 * Implements a self-drawn drop-down combo: a closed face showing the chosen entry and a button,
 * plus a separately made list window. The entries live in a TStrings whose change handler keeps
 * the choice, caption, list highlight and folded type-ahead cache in step. Dispatch routes keys to
 * KeyDown or the open list, characters to the type-ahead, and focus, enable and visibility changes
 * to CloseList. Only OpenList and CloseList change droppedDown_, and user picks go through
 * UserSelect.
 */
#include "framework/ComboBox.h"

#include <algorithm>

#include "framework/ClassRegistry.h"
#include "framework/ColorIdents.h"
#include "framework/CurrentWindowSystem.h"
#include "framework/PropertyTable.h"
#include "platform/text/Utf8.h"

namespace framework {

using platform::Rect;

namespace {
const IdentMap& ComboStyleIdents() {
    static const IdentMap m = IdentMap::Sequence(
        {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"});
    return m;
}

// Width of the classic sunken edge around the face.
constexpr int EdgeWidth = 2;

// Typed text longer than this is no search any more (a key held down): it stops growing.
constexpr std::size_t MaxTypedBytes = 256;

// Lowers ASCII A–Z only and leaves every other byte alone, so UTF-8 sequences pass through
// untouched and a prefix still folds to a prefix: "ABc" becomes "abc".
std::string PlainFold(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Typed text that is one character again and again ("aaa").
bool OneCharacterRepeated(std::string_view typed, std::size_t firstLength) {
    // Needs at least two copies of the first character and a length that is a whole multiple of
    // it: "aaa" with firstLength 1 passes, while "a" and "aab" fail.
    if (typed.size() <= firstLength || typed.size() % firstLength != 0) return false;
    for (std::size_t at = firstLength; at < typed.size(); at += firstLength)
        if (typed.substr(at, firstLength) != typed.substr(0, firstLength)) return false;
    return true;
}
}  // namespace

TCustomComboBox::TCustomComboBox(TComponent* owner)
    : TWinControl(owner), items_(std::make_unique<TStrings>()) {
    SetOwnPainting(true);
    // The list takes the capture when it opens; the combo must not grab it on the press.
    SetControlStyle(ControlStyle() & ~csCaptureMouse);
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 145, 21);
    // items_ belongs to the combo, so the captured this stays valid for as long as the list can
    // fire.
    items_->OnChange = [this](TObject*) { ItemsChanged(); };
}

// Closes without notifying, so no handler runs from inside the destructor.
TCustomComboBox::~TCustomComboBox() {
    CloseList(false, false);
    list_.reset();
}

const PropertyTable& TCustomComboBox::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(TWinControl::ClassProperties());
        t.Int("Color", &TControl::Color, &TControl::SetColor, std::int64_t(clWindow),
              ColorIdents());
        t.Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, true);
        t.Enum("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle,
               TComboBoxStyle::csDropDown, ComboStyleIdents());
        t.Int("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount,
              8);
        t.Int("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight, 16);
        t.Bool("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted, false);
        t.Strings("Items", &TCustomComboBox::ItemList, &TCustomComboBox::SetItemList);
        t.Int("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex, -1);
        t.String("Text", &TControl::Text, &TCustomComboBox::SetComboText);
        t.Event("OnChange", &TCustomComboBox::OnChange);
        t.Event("OnSelect", &TCustomComboBox::OnSelect);
        t.Event("OnDropDown", &TCustomComboBox::OnDropDown);
        t.Event("OnCloseUp", &TCustomComboBox::OnCloseUp);
        t.Event("OnDrawItem", &TCustomComboBox::OnDrawItem);
        t.Event("OnMeasureItem", &TCustomComboBox::OnMeasureItem);
        return t;
    }();
    return table;
}
const PropertyTable& TCustomComboBox::Properties() const { return ClassProperties(); }

void TCustomComboBox::SetStyle(TComboBoxStyle style) {
    if (style_ == style) return;
    style_ = style;
    Invalidate();
}

void TCustomComboBox::SetItemIndex(int index) {
    // Anything below -1 or at or past Count becomes -1: with three entries, 5 selects nothing.
    if (index < -1 || index >= items_->Count()) index = -1;
    if (index == itemIndex_) return;
    itemIndex_ = index;
    SyncText();
    if (droppedDown_ && list_) list_->SetHotIndex(index);
    Invalidate();
}

void TCustomComboBox::SetComboText(const std::string& text) {
    int index = items_->IndexOf(text);
    if (index >= 0) {
        SetItemIndex(index);
        return;
    }
    // A list style shows entries only: an unknown text clears the choice, and the text too.
    SetItemIndex(-1);
    // SetItemIndex returns early when the choice is already -1, so the caption is cleared here in
    // any case.
    SyncText();
}

void TCustomComboBox::SyncText() {
    SetCaption(itemIndex_ >= 0 ? (*items_)[itemIndex_] : std::string());
}

void TCustomComboBox::SetItemHeight(int height) {
    if (height < 1) height = 1;
    if (height == itemHeight_) return;
    itemHeight_ = height;
    Invalidate();
}

// At least one row: 0 or a negative count becomes 1. The value only sizes the list and pages the
// keys, so the closed face is not repainted.
void TCustomComboBox::SetDropDownCount(int count) { dropDownCount_ = std::max(1, count); }

void TCustomComboBox::ItemsChanged() {
    // Entries may have been added, removed or reordered, so the folded copies are rebuilt on the
    // next type-ahead.
    foldedItems_.clear();
    // The entries moved under the choice: keep it only while it still names an entry.
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    SyncText();
    if (droppedDown_ && list_) {
        // The highlight is clamped to the last entry, which is -1 once the list is empty.
        list_->SetHotIndex(std::min(list_->HotIndex(), items_->Count() - 1));
        list_->SetTopIndex(list_->TopIndex());
        list_->Invalidate();
    }
    Invalidate();
}

// --- the list ----------------------------------------------------------------------------------

std::unique_ptr<TComboDropDown> TCustomComboBox::CreateDropDown() {
    return std::make_unique<TComboDropDown>(*this);
}

void TCustomComboBox::SetDroppedDown(bool down) {
    if (down)
        OpenList();
    else
        CloseList(false);
}

void TCustomComboBox::OpenList() {
    // Opens only a shown, enabled combo that has a window; a call while already open does nothing.
    if (droppedDown_ || !HandleAllocated() || !Ws().IsWindowVisible(Handle()) || !Enabled()) return;
    DropDown();
    // The handler may have hidden, disabled or freed things; look again.
    if (droppedDown_ || !HandleAllocated() || !Ws().IsWindowVisible(Handle())) return;
    // The list window is made on the first opening and kept for later ones.
    if (!list_) list_ = CreateDropDown();
    droppedDown_ = true;
    list_->Open();
    Invalidate();
}

void TCustomComboBox::CloseList(bool accept, bool notify) {
    if (!droppedDown_) return;
    // Cleared before anything else runs, so any call that reaches CloseList again during the close
    // returns at once.
    droppedDown_ = false;
    int picked = list_ ? list_->HotIndex() : -1;
    if (list_) list_->Close();
    if (!notify) return;
    Invalidate();
    // OnCloseUp runs before the pick is reported, so OnChange and OnSelect come after it.
    CloseUp();
    if (accept && picked >= 0) UserSelect(picked);
}

void TCustomComboBox::UserSelect(int index) {
    if (index < 0 || index >= items_->Count()) return;
    // OnChange fires only for a different entry; OnSelect fires for every pick, including the
    // current entry picked again.
    bool changed = index != itemIndex_;
    SetItemIndex(index);
    if (changed) Change();
    Select();
}

void TCustomComboBox::HandleDestroying() {
    // The window goes (its form closes or is freed): the list goes with it, without events
    // that would reach a form in the middle of being torn down.
    CloseList(false, false);
    TWinControl::HandleDestroying();
}

// --- type-ahead ----------------------------------------------------------------------------------

void TCustomComboBox::SetTypeAheadFold(TTextFold fold) {
    fold_ = std::move(fold);
    foldedItems_.clear();
}

// The cache is trusted while its size matches the entry count. Every change of entries or fold
// empties it, so the size test forces a rebuild after them.
const std::vector<std::string>& TCustomComboBox::FoldedItems() {
    const int count = items_->Count();
    if (foldedItems_.size() != std::size_t(count)) {
        foldedItems_.clear();
        foldedItems_.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i)
            foldedItems_.push_back(fold_ ? fold_((*items_)[i]) : PlainFold((*items_)[i]));
    }
    return foldedItems_;
}

// Each search wraps past the last entry, and a start below 0 counts as 0: with 3 entries and from
// 2, a first key tries entries 0, 1 and 2 in turn.
int TCustomComboBox::FindTyped(int from) {
    const std::vector<std::string>& entries = FoldedItems();
    const int count = int(entries.size());
    auto search = [&](const std::string& prefix, int start) {
        for (int i = 0; i < count; ++i) {
            const int at = ((start < 0 ? 0 : start) + i) % count;
            if (entries[std::size_t(at)].starts_with(prefix)) return at;
        }
        return -1;
    };
    const std::size_t firstLength = platform::ReadUtf8(typed_, 0).Length;
    const std::string_view first = std::string_view(typed_).substr(0, firstLength);
    const auto fold = [this](std::string_view text) {
        return fold_ ? fold_(text) : PlainFold(text);
    };
    // A first key moves on from the chosen entry; more keys keep it while it still matches.
    int found = search(fold(typed_), typed_.size() == firstLength ? from + 1 : from);
    // One letter pressed again and again steps through the entries that start with it.
    if (found < 0 && OneCharacterRepeated(typed_, firstLength))
        found = search(fold(first), from + 1);
    // Entries apple, avocado, banana, avocado chosen: "a" starts at banana and wraps to apple,
    // which is picked. A "v" soon after makes "av", which starts at apple and moves on to avocado.
    // With "aa" matching nothing, "a" is looked for again from the next entry.
    return found;
}

void TCustomComboBox::TypeAhead(char32_t typed) {
    // Control characters, the C1 range, surrogate halves and values past U+10FFFF type nothing.
    const bool printable = typed >= 0x20 && !(typed >= 0x7F && typed <= 0x9F) &&
                           !(typed >= 0xD800 && typed <= 0xDFFF) && typed <= 0x10FFFF;
    if (!printable || items_->Count() == 0) return;
    const std::uint64_t now = Ws().GetClock().NowMs();
    // A pause longer than TypeAheadMs since the last key starts a new search.
    if (now - typedAtMs_ > TypeAheadMs) typed_.clear();
    typedAtMs_ = now;
    // Once MaxTypedBytes are collected, further keys add nothing, though each one still renews the
    // timer above.
    if (typed_.size() >= MaxTypedBytes) return;
    platform::AppendUtf8(typed_, typed);
    const bool open = droppedDown_ && list_;
    const int found = FindTyped(open ? list_->HotIndex() : itemIndex_);
    if (found < 0) return;
    // In the open list the match is only highlighted and scrolled into view for Enter or a click
    // to take; on the closed combo it becomes a user pick with its events.
    if (open) {
        list_->SetHotIndex(found);
        list_->MakeVisible(found);
    } else if (found != itemIndex_) {
        UserSelect(found);
    }
}

// --- input ---------------------------------------------------------------------------------------

void TCustomComboBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TWinControl::MouseDown(button, shift, x, y);
    if (button != TMouseButton::mbLeft || !HandleAllocated()) return;
    if (CanFocus() && !Focused()) SetFocus();
    // A click on the open combo closes the list without taking the highlighted entry.
    SetDroppedDown(!droppedDown_);
}

bool TCustomComboBox::KeyDown(std::uint16_t key, bool alt) {
    bool toggle =
        key == platform::VK_F4 || (alt && (key == platform::VK_DOWN || key == platform::VK_UP));
    if (droppedDown_ && list_) {
        // F4 and Alt+arrow close the open list as Enter does: the highlighted entry is taken.
        if (toggle) {
            CloseList(true);
            return true;
        }
        return list_->HandleKey(key);
    }
    if (toggle) {
        OpenList();
        return true;
    }
    int count = items_->Count();
    if (count == 0) return false;
    // From no choice (-1), Up and Down both land on 0 because of the clamping. PageDown from 2
    // with DropDownCount 8 and 20 entries gives min(19, 2 + 7) = 9, and PageUp from 2 gives 0.
    int next = itemIndex_;
    switch (key) {
        case platform::VK_UP:
        case platform::VK_LEFT: next = std::max(0, itemIndex_ - 1); break;
        case platform::VK_DOWN:
        case platform::VK_RIGHT: next = std::min(count - 1, itemIndex_ + 1); break;
        case platform::VK_PRIOR: next = std::max(0, itemIndex_ - (dropDownCount_ - 1)); break;
        case platform::VK_NEXT:
            next = std::min(count - 1, std::max(0, itemIndex_) + dropDownCount_ - 1);
            break;
        case platform::VK_HOME: next = 0; break;
        case platform::VK_END: next = count - 1; break;
        default: return false;
    }
    if (next != itemIndex_) UserSelect(next);
    return true;
}

void TCustomComboBox::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case platform::WM_KEYDOWN:
        case platform::WM_SYSKEYDOWN: {
            // Alt turns a key press into WM_SYSKEYDOWN; such keys skip OnKeyDown.
            bool alt = m.Msg == platform::WM_SYSKEYDOWN;
            std::uint16_t key = std::uint16_t(m.WParam);
            const std::uint16_t pressed = key;
            if (!alt) OnKeyDown(this, key, 0);
            // A handler that zeroes the key marks it taken, and the WM_CHAR that follows is then
            // kept from the type-ahead.
            keyTaken_ = pressed != 0 && key == 0;
            if (key == 0 || KeyDown(key, alt) || (!alt && HandleTabKey(key))) return;
            // OnKeyDown has run already: skip the windowed control's turn at it.
            TControl::Dispatch(m);
            return;
        }
        case platform::WM_MOUSEWHEEL:
            // The wheel reaches the focused window: while the list is open, it scrolls the list.
            if (droppedDown_ && list_) {
                list_->Perform(m.Msg, m.WParam, m.LParam);
                return;
            }
            break;
        case platform::WM_CHAR:
            // Characters never reach the base class: each one goes to the type-ahead or is
            // dropped.
            if (!keyTaken_) TypeAhead(char32_t(m.WParam));
            return;
        case platform::WM_SETFOCUS:
        case platform::WM_KILLFOCUS:
            if (m.Msg == platform::WM_KILLFOCUS) {
                // Losing focus cancels the open list without a pick and forgets the typed text, so
                // the next key starts a fresh search.
                CloseList(false);
                typed_.clear();
            }
            Invalidate();
            break;
        case platform::WM_DESTROY: CloseList(false, false); break;
        case CM_MOUSEENTER:
        case CM_MOUSELEAVE:
            mouseInControl_ = m.Msg == CM_MOUSEENTER;
            Invalidate();
            break;
        case CM_ENABLEDCHANGED:
        case CM_VISIBLECHANGED:
            // A combo that becomes disabled or hidden closes its list, with OnCloseUp but no pick.
            if (!Enabled() || !Visible()) CloseList(false);
            break;
        default: break;
    }
    TWinControl::Dispatch(m);
}

// --- painting --------------------------------------------------------------------------------------

void TCustomComboBox::CreateParams(platform::CreateParams& params) {
    TWinControl::CreateParams(params);
    params.Background = Color();
}

Rect TCustomComboBox::ButtonRect() const {
    // The button is as wide as the list's scroll bar and sits inside the 2-pixel edge on the
    // right.
    int w = Width(), h = Height();
    return Rect{w - EdgeWidth - TComboDropDown::ScrollBarWidth, EdgeWidth, w - EdgeWidth,
                h - EdgeWidth};
}

Rect TCustomComboBox::EditRect() const {
    // The entry area lies one pixel inside the edge and ends one pixel left of the button: for a
    // height of 21 it runs from 3 to 18.
    Rect b = ButtonRect();
    return Rect{EdgeWidth + 1, EdgeWidth + 1, b.Left - 1, Height() - EdgeWidth - 1};
}

platform::Canvas& TCustomComboBox::Canvas() const {
    // Set only while DrawEntry runs; at any other time this throws.
    if (!drawCanvas_)
        throw Exception("The combo box canvas is only available while an item is drawn");
    return *drawCanvas_;
}

void TCustomComboBox::Paint(platform::Canvas& canvas) {
    Rect client{0, 0, Width(), Height()};
    canvas.FillRect(client, Color());
    // The classic sunken edge: the outer line darker at the top-left, the inner one deeper.
    canvas.Draw3DFrame(client, platform::SystemColor(platform::COLOR_BTNSHADOW),
                       platform::SystemColor(platform::COLOR_BTNHIGHLIGHT));
    canvas.Draw3DFrame(client.Inflate(-1, -1), platform::SystemColor(platform::COLOR_3DDKSHADOW),
                       platform::SystemColor(platform::COLOR_3DLIGHT));
    TOwnerDrawState state = odComboBoxEdit;
    // The face shows the highlight only while focused with the list closed; while the list is
    // open, the highlight is in the list.
    if (Focused() && !droppedDown_) state |= odSelected | odFocused;
    if (!Enabled()) state |= odDisabled | odGrayed;
    DrawEntry(canvas, itemIndex_, EditRect(), state);
    PaintButton(canvas, ButtonRect());
}

void TCustomComboBox::PaintButton(platform::Canvas& canvas, const Rect& rect) {
    using platform::SystemColor;
    canvas.FillRect(rect, clBtnFace);
    if (droppedDown_) {
        canvas.FrameRect(rect, SystemColor(platform::COLOR_BTNSHADOW));
    } else {
        canvas.Draw3DFrame(rect, SystemColor(platform::COLOR_3DLIGHT),
                           SystemColor(platform::COLOR_3DDKSHADOW));
        canvas.Draw3DFrame(rect.Inflate(-1, -1), SystemColor(platform::COLOR_BTNHIGHLIGHT),
                           SystemColor(platform::COLOR_BTNSHADOW));
    }
    platform::FontSpec arrow;
    arrow.Face = "Marlett";
    // The glyph shrinks with the button: 6 pixels less than its shorter side, but never under 4,
    // so a 17 by 17 button gives 11.
    arrow.Height = std::max(4, std::min(rect.Width(), rect.Height()) - 6);
    canvas.SetFont(arrow);
    canvas.SetTextColor(Enabled() ? clBtnText : clGrayText);
    canvas.SetBkMode(platform::BackgroundMode::Transparent);
    // While the list is open, the button looks pressed: a flat frame, with the glyph shifted one
    // pixel right and down.
    Rect glyph = droppedDown_ ? rect.Offset(1, 1) : rect;
    canvas.DrawText("6", glyph,
                    platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE);
}

void TCustomComboBox::DrawEntry(platform::Canvas& canvas, int index, const Rect& rect,
                                TOwnerDrawState state) {
    int saved = canvas.Save();
    canvas.IntersectClip(rect);
    canvas.SetFont(Font().PlatformFont());
    canvas.SetBkMode(platform::BackgroundMode::Transparent);
    bool selected = (state & odSelected) != 0;
    canvas.SetBkColor(selected ? clHighlight : Color());
    canvas.SetTextColor(selected               ? clHighlightText
                        : (state & odDisabled) ? clGrayText
                                               : Font().Color());
    // The previous canvas is put back afterwards, so a nested DrawEntry leaves the outer one in
    // place; the catch does the same before rethrowing.
    platform::Canvas* previous = drawCanvas_;
    drawCanvas_ = &canvas;
    try {
        if (index < 0 || index >= items_->Count()) {
            // Nothing chosen: the face is just filled, as the platform combo does.
            canvas.FillRect(rect, canvas.BkColor());
        } else {
            DrawItem(index, rect, state);
        }
    } catch (...) {
        drawCanvas_ = previous;
        canvas.Restore(saved);
        throw;
    }
    drawCanvas_ = previous;
    canvas.Restore(saved);
}

void TCustomComboBox::DrawItem(int index, const Rect& rect, TOwnerDrawState state) {
    platform::Canvas& canvas = Canvas();
    // Owner drawing needs both an owner-draw style and a handler; otherwise the plain look is
    // drawn.
    if (IsOwnerDraw() && OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    canvas.FillRect(rect, canvas.BkColor());
    Rect text{rect.Left + 2, rect.Top, rect.Right - 2, rect.Bottom};
    canvas.DrawText((*items_)[index], text,
                    platform::DT_SINGLELINE | platform::DT_VCENTER | platform::DT_NOPREFIX |
                        platform::DT_EXPANDTABS);
    if (state & odFocused) canvas.DrawFocusRect(rect);
}

void TCustomComboBox::MeasureItem(int index, int& height) { OnMeasureItem(this, index, height); }

// Registers TComboBox under its class name, so a description naming that class gets one created
// with the given owner.
void RegisterComboBoxClasses(ClassRegistry& registry) { registry.Register<TComboBox>("TComboBox"); }

}  // namespace framework
