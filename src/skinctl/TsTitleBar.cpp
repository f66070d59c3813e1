/*
 * Declares the published properties of title-bar items and their font data, and runs a form's
 * title bar: measuring auto-sized items, laying them out across the caption area, hit-testing, and
 * handling presses on buttons, drop-down menus and tabs. Items report changes to their bar through
 * LookChanged. The bar remeasures when needed and sends the owning form a skin command so the
 * frame is redrawn. Items come from the bar's collection factory, which links each one to the bar,
 * and the bar may only be owned by a form.
 */
#include "skinctl/TsTitleBar.h"

#include "framework/ColorIdents.h"
#include "framework/Forms.h"
#include "framework/PropertyTable.h"
#include "platform/Canvas.h"
#include "platform/TextMeasure.h"
#include "skin/CommonData.h"
#include "skin/SkinBroadcast.h"
#include "skinctl/TitleBarPainter.h"
#include "skinctl/TitleItemFade.h"

#include <algorithm>

namespace skinctl {

using framework::IdentMap;
using framework::PropertyTable;

const PropertyTable& TvlFontData::ClassProperties() {
    // Built once on first use and chained to the base table; each entry binds a property name to
    // its getter, setter and default.
    static const PropertyTable table = [] {
        PropertyTable t(framework::TPersistent::ClassProperties());
        t.Object("Font", &TvlFontData::Font);
        t.Int("GlowColor", &TvlFontData::GlowColor, &TvlFontData::SetGlowColor, 0x808080,
              framework::ColorIdents());
        t.Int("GlowSize", &TvlFontData::GlowSize, &TvlFontData::SetGlowSize, 0);
        t.Bool("UseSysColor", &TvlFontData::UseSysColor, &TvlFontData::SetUseSysColor, true);
        t.Bool("UseSysFontName", &TvlFontData::UseSysFontName, &TvlFontData::SetUseSysFontName,
               true);
        t.Bool("UseSysGlowing", &TvlFontData::UseSysGlowing, &TvlFontData::SetUseSysGlowing, true);
        t.Bool("UseSysSize", &TvlFontData::UseSysSize, &TvlFontData::SetUseSysSize, true);
        t.Bool("UseSysStyle", &TvlFontData::UseSysStyle, &TvlFontData::SetUseSysStyle, true);
        return t;
    }();
    return table;
}
const PropertyTable& TvlFontData::Properties() const { return ClassProperties(); }

const PropertyTable& TvlTitleBarItem::ClassProperties() {
    static const PropertyTable table = [] {
        using I = TvlTitleBarItem;
        PropertyTable t(framework::TCollectionItem::ClassProperties());
        // The names follow the order of the alignment values, which LayOut also relies on when it
        // indexes by int(Align) from 0 to 3.
        t.Enum("Align", &I::Align, &I::SetAlign, TvlItemAlign::tbaLeft,
               IdentMap::Sequence({"tbaLeft", "tbaRight", "tbaCenter", "tbaCenterInSpace"}));
        t.Bool("AutoSize", &I::AutoSize, &I::SetAutoSize, true);
        t.String("Caption", &I::Caption, &I::SetCaption);
        t.Component("DropdownMenu", &I::DropdownMenu, &I::SetDropdownMenu);
        t.Bool("Down", &I::Down, &I::SetDown, false);
        t.Bool("Enabled", &I::Enabled, &I::SetEnabled, true);
        t.Object("FontData", &I::FontData);
        t.Object("Glyph", &I::Glyph);
        t.Int("Height", &I::Height, &I::SetHeight, 18);
        t.String("Hint", &I::Hint, &I::SetHint);
        t.String("Name", &I::Name, &I::SetName, std::string("TvlTitleBarItem"));
        t.Int("NumGlyphs", &I::NumGlyphs, &I::SetNumGlyphs, 1);
        t.Bool("ShowHint", &I::ShowHint, &I::SetShowHint, false);
        t.String("SkinSection", &I::SkinSection, &I::SetSkinSection);
        t.Int("Spacing", &I::Spacing, &I::SetSpacing, 4);
        t.Enum("Style", &I::Style, &I::SetStyle, TvlBtnStyle::bsButton,
               IdentMap::Sequence({"bsButton", "bsMenu", "bsTab", "bsSpacing", "bsInfo"}));
        t.Bool("Visible", &I::Visible, &I::SetVisible, true);
        t.Int("Width", &I::Width, &I::SetWidth, 22);
        t.Event("OnClick", &I::OnClick);
        t.Event("OnMouseEnter", &I::OnMouseEnter);
        t.Event("OnMouseLeave", &I::OnMouseLeave);
        return t;
    }();
    return table;
}
const PropertyTable& TvlTitleBarItem::Properties() const { return ClassProperties(); }

// The fade is owned by the item; the destructor is defined here, where TitleItemFade is a complete
// type.
TvlTitleBarItem::TvlTitleBarItem() : fade_(std::make_unique<TitleItemFade>()) {}
TvlTitleBarItem::~TvlTitleBarItem() = default;

int TvlTitleBarItem::FrameState() const {
    const int state = PaintState();
    // While a hot fade window is showing and not fading out, the frame is drawn in state 0 so the
    // fade supplies the hot look; otherwise the frame shows PaintState.
    return state == 1 && fade_->Showing() && !fade_->FadingOut() ? 0 : state;
}

void TvlTitleBarItem::ShowHintAt(platform::Point pointer) {
    if (!showHint_ || hint_.empty()) return;
    // Created on the first hint and reused after that.
    if (!hintWindow_) hintWindow_ = std::make_unique<framework::THintWindow>(nullptr);
    hintWindow_->ActivateHintAt(pointer, hint_);
}

void TvlTitleBarItem::CloseHint() {
    // Releases only the window handle; the hint object stays for the next hint.
    if (hintWindow_) hintWindow_->ReleaseHandle();
}

bool TvlTitleBarItem::HintShowing() const { return hintWindow_ && hintWindow_->IsShowing(); }

void TvlTitleBarItem::LookChanged(bool sizing) {
    // An item not linked to a bar ignores changes.
    if (bar_) bar_->ItemChanged(*this, sizing);
}

TsTitleBar::TsTitleBar(framework::TComponent* owner)
    : TComponent(owner), items_(std::make_unique<framework::TCollection>([this] {
          auto item = std::make_unique<TvlTitleBarItem>();
          // The back link lets LookChanged reach this bar.
          item->bar_ = this;
          return item;
      })) {
    // NotifyForm depends on the owner being a form, so any other owner throws here.
    if (!dynamic_cast<framework::TCustomForm*>(owner))
        throw framework::Exception("TsTitleBar component may be used with forms only!");
}

const PropertyTable& TsTitleBar::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(framework::TComponent::ClassProperties());
        t.Collection("Items", &TsTitleBar::Items);
        t.Int("ItemsMargin", &TsTitleBar::ItemsMargin, &TsTitleBar::SetItemsMargin, 3);
        t.Int("ItemsSpacing", &TsTitleBar::ItemsSpacing, &TsTitleBar::SetItemsSpacing, 0);
        t.Bool("ShowCaption", &TsTitleBar::ShowCaption, &TsTitleBar::SetShowCaption, std::nullopt);
        return t;
    }();
    return table;
}
const PropertyTable& TsTitleBar::Properties() const { return ClassProperties(); }

int TsTitleBar::AlignedWidth(bool right) const {
    int width = 0, count = 0;
    for (int i = 0; i < items_->Count(); ++i) {
        const TvlTitleBarItem& item = Item(i);
        if (!item.Visible() || (item.Align() == TvlItemAlign::tbaRight) != right) continue;
        width += item.Width();
        ++count;
    }
    // For example, three visible items 22 wide with spacing 2 give 66 + 2*2 = 70. Spacing is added
    // only between items.
    return count > 1 ? width + (count - 1) * itemsSpacing_ : width;
}

// --- run time ------------------------------------------------------------------------------------

void TsTitleBar::Loaded() {
    framework::TComponent::Loaded();
    // Items are measured once their loaded properties are all set.
    MeasureItems();
}

void TsTitleBar::MeasureItems() {
    const platform::FontSpec font = TitleBarItemFont();
    platform::TextMeasure measuring;
    platform::Canvas& canvas = measuring.Canvas();
    for (int i = 0; i < items_->Count(); ++i) MeasureItem(Item(i), canvas, font);
    // One notice to the form after every item has been measured.
    NotifyForm();
}

void TsTitleBar::MeasureItem(TvlTitleBarItem& item, platform::Canvas& canvas,
                             const platform::FontSpec& font) {
    // Hidden, fixed-size and spacing items keep their size.
    if (!item.Visible() || !item.AutoSize() || item.Style() == TvlBtnStyle::bsSpacing) return;
    const platform::Size content = MeasureTitleBarItem(item, canvas, font);
    const int extra = item.Style() == TvlBtnStyle::bsMenu ? 4 : 0;
    // The new size is the measuring's own doing: one notice for the whole change is enough.
    measuring_ = true;
    // Content 30 by 13 with margin 3 on a menu item gives width (4+3)*2 + 30 = 44 and height
    // max(16, 6 + 13) = 19.
    item.SetWidth(std::max(16, (extra + itemsMargin_) * 2 + content.Width));
    item.SetHeight(std::max(16, itemsMargin_ * 2 + content.Height));
    measuring_ = false;
}

void TsTitleBar::ItemChanged(TvlTitleBarItem& item, bool sizing) {
    // Size changes made by the bar's own measuring are ignored.
    if (measuring_) return;
    // The fade is closed so an image of the old look does not stay on screen.
    item.Fade().Close();
    if (sizing && item.AutoSize()) {
        platform::TextMeasure measuring;
        platform::Canvas& canvas = measuring.Canvas();
        MeasureItem(item, canvas, TitleBarItemFont());
    }
    NotifyForm();
}

void TsTitleBar::NotifyForm() {
    auto* form = dynamic_cast<framework::TCustomForm*>(Owner());
    // No notice is sent while the form or the bar is loading, or before the form has a handle.
    if (!form || form->Loading() || Loading() || !form->HandleAllocated()) return;
    skin::SendSkinCommand(*form, skin::cmdTitleBarChanged, 1);
}

void TsTitleBar::LayOut(const platform::Rect& area, int centre, int fullRight) {
    int sums[4] = {0, 0, 0, 0};
    for (int i = 0; i < items_->Count(); ++i)
        if (Item(i).Visible()) sums[int(Item(i).Align())] += Item(i).Width();
    const int left = sums[int(TvlItemAlign::tbaLeft)], right = sums[int(TvlItemAlign::tbaRight)];
    const int middle = sums[int(TvlItemAlign::tbaCenter)];
    const int inSpace = sums[int(TvlItemAlign::tbaCenterInSpace)];
    // Left items start at the area's left edge and right items end at its right edge. Centred
    // items are centred between area.Left and fullRight; centre-in-space items are centred in what
    // the left and right groups leave. With an area from 0 to 400 and left 40, right 60, in-space
    // 50: 40 + (400 - 60 - 40 - 50)/2 = 165.
    int at[4] = {area.Left, area.Right - right, area.Left + (fullRight - area.Left - middle) / 2,
                 area.Left + left + (area.Right - area.Left - right - left - inSpace) / 2};
    for (int i = 0; i < items_->Count(); ++i) {
        TvlTitleBarItem& item = Item(i);
        if (!item.Visible()) {
            // Hidden items get empty bounds so no old rectangle remains.
            item.Bounds = platform::Rect{};
            continue;
        }
        int& x = at[int(item.Align())];
        // Items are centred on centre, except menu items, which hang from the top, and tabs, which
        // sit on the bottom.
        int top = centre - item.Height() / 2;
        if (item.Style() == TvlBtnStyle::bsMenu) top = area.Top;
        if (item.Style() == TvlBtnStyle::bsTab) top = area.Bottom - item.Height();
        item.Bounds = platform::Rect{x, top, x + item.Width(), top + item.Height()};
        x += item.Width();
    }
}

// The first visible item under the point wins. Spacing and info items give NoItemHere, which tells
// an inert item apart from empty space (-1).
int TsTitleBar::ItemAt(platform::Point window) const {
    for (int i = 0; i < items_->Count(); ++i) {
        const TvlTitleBarItem& item = Item(i);
        if (!item.Visible() || !item.Bounds.Contains(window)) continue;
        if (item.Style() == TvlBtnStyle::bsSpacing || item.Style() == TvlBtnStyle::bsInfo)
            return NoItemHere;
        return i;
    }
    return -1;
}

void TsTitleBar::MouseDown(int index, const platform::Rect& windowOnScreen,
                           const std::function<void()>& repaint) {
    TvlTitleBarItem& item = Item(index);
    // Repeated presses and disabled items are ignored.
    if (item.Pressed || !item.Enabled()) return;
    item.Pressed = true;
    // Tabs act on press: a tab already down does nothing; otherwise it clicks, every visible tab
    // of its group is released, and this one goes down.
    if (item.Style() == TvlBtnStyle::bsTab) {
        item.Pressed = false;
        if (item.Down()) return;
        item.OnClick(&item);
        for (int i = 0; i < items_->Count(); ++i)
            if (Item(i).Visible() && Item(i).GroupIndex() == item.GroupIndex())
                Item(i).SetDown(false);
        item.SetDown(true);
        repaint();
        return;
    }
    framework::TPopupMenu* menu = item.DropdownMenu();
    // Only buttons and menu items with a non-empty drop-down menu open it; otherwise the item
    // stays pressed until MouseUp clicks it.
    const bool opens =
        (item.Style() == TvlBtnStyle::bsButton || item.Style() == TvlBtnStyle::bsMenu) && menu &&
        menu->Items().Count() > 0;
    if (!opens) return;
    item.MenuOpen = true;
    // The pressed look lies in the frame; a hot fade window over it would hide it.
    item.Fade().Close();
    item.CloseHint();
    repaint();
    // The menu's chosen entry runs inside Popup, after the menu window is gone; it may close
    // the form, and this bar with it.
    const platform::LifeWatch alive = life_.Watch();
    menu->PopupFor(item.Bounds.Offset(windowOnScreen.Left, windowOnScreen.Top));
    // If the bar died during the menu, none of its members may be touched.
    if (!alive.Alive()) return;
    item.MenuOpen = false;
    item.Hot = 0;
    item.Fade().Close();
    // Pressed is cleared before OnClick, so the MouseUp that follows the menu does not click a
    // second time.
    item.Pressed = false;
    repaint();
    item.OnClick(&item);
}

void TsTitleBar::MouseUp(int index) {
    TvlTitleBarItem& item = Item(index);
    if (!item.Enabled()) return;
    // A tab already clicked on press; Pressed is cleared either way.
    const bool click = item.Pressed && item.Style() != TvlBtnStyle::bsTab;
    item.Pressed = false;
    if (click) item.OnClick(&item);
}

}  // namespace skinctl
