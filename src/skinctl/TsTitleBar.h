#pragma once

#include <functional>
#include <memory>
#include <string>

#include "framework/Collection.h"
#include "framework/Component.h"
#include "framework/Controls.h"
#include "framework/Graphics.h"
#include "framework/HintWindow.h"
#include "framework/Menus.h"
#include "platform/Canvas.h"
#include "platform/Font.h"
#include "platform/Geometry.h"

namespace skinctl {

class TitleItemFade;
class TsTitleBar;

enum class TvlItemAlign { tbaLeft, tbaRight, tbaCenter, tbaCenterInSpace };
enum class TvlBtnStyle { bsButton, bsMenu, bsTab, bsSpacing, bsInfo };

// Font settings of a title-bar item: each switch takes that attribute from the system caption
// font or the skin instead of Font.
class TvlFontData : public framework::TPersistent {
public:
    std::string ClassName() const override { return "TvlFontData"; }
    const framework::PropertyTable& Properties() const override;
    static const framework::PropertyTable& ClassProperties();

    framework::TFont& Font() const { return *font_; }
    framework::ColorRef GlowColor() const { return glowColor_; }
    void SetGlowColor(framework::ColorRef c) { glowColor_ = c; }
    int GlowSize() const { return glowSize_; }
    void SetGlowSize(int s) { glowSize_ = s; }
    bool UseSysColor() const { return useSysColor_; }
    void SetUseSysColor(bool v) { useSysColor_ = v; }
    bool UseSysFontName() const { return useSysFontName_; }
    void SetUseSysFontName(bool v) { useSysFontName_ = v; }
    bool UseSysGlowing() const { return useSysGlowing_; }
    void SetUseSysGlowing(bool v) { useSysGlowing_ = v; }
    bool UseSysSize() const { return useSysSize_; }
    void SetUseSysSize(bool v) { useSysSize_ = v; }
    bool UseSysStyle() const { return useSysStyle_; }
    void SetUseSysStyle(bool v) { useSysStyle_ = v; }

private:
    std::unique_ptr<framework::TFont> font_ = std::make_unique<framework::TFont>();
    framework::ColorRef glowColor_ = 0x808080;
    int glowSize_ = 0;
    bool useSysColor_ = true, useSysFontName_ = true, useSysGlowing_ = true, useSysSize_ = true,
         useSysStyle_ = true;
};

// One item shown in the caption bar of a form (a button, or a menu button opening a menu).
class TvlTitleBarItem : public framework::TCollectionItem {
public:
    std::string ClassName() const override { return "TvlTitleBarItem"; }
    const framework::PropertyTable& Properties() const override;
    static const framework::PropertyTable& ClassProperties();

    TvlItemAlign Align() const { return align_; }
    void SetAlign(TvlItemAlign a) { Change(align_, a, false); }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v) { Change(autoSize_, v, true); }
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& c) { Change(caption_, c, true); }
    framework::TPopupMenu* DropdownMenu() const { return dropdownMenu_; }
    void SetDropdownMenu(framework::TPopupMenu* m) { dropdownMenu_ = m; }
    bool Down() const { return down_; }
    void SetDown(bool v) { Change(down_, v, false); }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v) { enabled_ = v; }
    TvlFontData& FontData() const { return *fontData_; }
    framework::TBitmap& Glyph() const { return *glyph_; }
    int Height() const { return height_; }
    void SetHeight(int h) { Change(height_, h, false); }
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& h) { hint_ = h; }
    const std::string& Name() const { return name_; }
    void SetName(const std::string& n) { name_ = n; }
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int n) { Change(numGlyphs_, n, true); }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v) { showHint_ = v; }
    const std::string& SkinSection() const { return skinSection_; }
    void SetSkinSection(const std::string& s) { Change(skinSection_, s, false); }
    int Spacing() const { return spacing_; }
    void SetSpacing(int s) { Change(spacing_, s, true); }
    TvlBtnStyle Style() const { return style_; }
    void SetStyle(TvlBtnStyle s) { Change(style_, s, true); }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { Change(visible_, v, true); }
    int Width() const { return width_; }
    void SetWidth(int w) { Change(width_, w, false); }

    framework::TNotifyEvent OnClick;
    framework::TNotifyEvent OnMouseEnter;
    framework::TNotifyEvent OnMouseLeave;

    // --- run time: where the frame placed the item and how it shows -------------------------
    platform::Rect Bounds;  // window coordinates, from the last layout
    int Hot = 0;            // 1 while the pointer is over it
    bool Pressed = false;   // the mouse went down on it
    bool MenuOpen = false;  // its drop-down menu is open
    // 2 (pressed) while its menu is open or it is Down, else its hot state.
    int PaintState() const { return MenuOpen || down_ ? 2 : Hot; }
    // The look the frame shows: while a fade window carries the hot look, the frame under it
    // keeps the normal one.
    int FrameState() const;
    // The window that fades the item into its hot look and out of it again.
    TitleItemFade& Fade() const { return *fade_; }
    // The group of tab items one of them is Down in.
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int g) { Change(groupIndex_, g, false); }

    // The item's hint beside the pointer (only with ShowHint and a Hint), and away again.
    void ShowHintAt(platform::Point pointer);
    void CloseHint();
    bool HintShowing() const;

    TvlTitleBarItem();
    ~TvlTitleBarItem() override;

private:
    friend class TsTitleBar;
    // A property that changes the item's look: the bar re-measures it (sizing ones) and the
    // frame repaints.
    template <typename T, typename V>
    void Change(T& field, const V& value, bool sizing) {
        if (field == value) return;
        field = value;
        LookChanged(sizing);
    }
    void LookChanged(bool sizing);

    TsTitleBar* bar_ = nullptr;
    std::unique_ptr<TitleItemFade> fade_;
    std::unique_ptr<framework::THintWindow> hintWindow_;
    int groupIndex_ = 0;
    TvlItemAlign align_ = TvlItemAlign::tbaLeft;
    bool autoSize_ = true;
    std::string caption_;
    framework::TPopupMenu* dropdownMenu_ = nullptr;
    bool down_ = false, enabled_ = true;
    std::unique_ptr<TvlFontData> fontData_ = std::make_unique<TvlFontData>();
    std::unique_ptr<framework::TBitmap> glyph_ = std::make_unique<framework::TBitmap>();
    int height_ = 18;
    std::string hint_;
    std::string name_ = "TvlTitleBarItem";
    int numGlyphs_ = 1;
    bool showHint_ = false;
    std::string skinSection_;
    int spacing_ = 4;
    TvlBtnStyle style_ = TvlBtnStyle::bsButton;
    bool visible_ = true;
    int width_ = 22;
};

// The items of a form's caption bar. The skinned frame lays them out and paints them.
class TsTitleBar : public framework::TComponent {
public:
    explicit TsTitleBar(framework::TComponent* owner);
    std::string ClassName() const override { return "TsTitleBar"; }
    const framework::PropertyTable& Properties() const override;
    static const framework::PropertyTable& ClassProperties();

    framework::TCollection& Items() const { return *items_; }
    TvlTitleBarItem& Item(int index) const { return items_->ItemAs<TvlTitleBarItem>(index); }
    int ItemsMargin() const { return itemsMargin_; }
    void SetItemsMargin(int m) { itemsMargin_ = m; }
    int ItemsSpacing() const { return itemsSpacing_; }
    void SetItemsSpacing(int s) { itemsSpacing_ = s; }
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool v) {
        if (showCaption_ == v) return;
        showCaption_ = v;
        NotifyForm();
    }
    // The room the visible items of one side take: the right-aligned ones (right) or the
    // others, with the spacing between them.
    int AlignedWidth(bool right) const;

    void Loaded() override;
    // Sizes every visible AutoSize item to its content in the caption font.
    void MeasureItems();
    // Places the visible items in the caption area the frame gives (window coordinates; the
    // full right is where the caption buttons begin).
    void LayOut(const platform::Rect& area, int centre, int fullRight);
    // The item under a window point: its index, -1 for none; an information or spacing item
    // answers NoItemHere (the frame looks no further).
    static constexpr int NoItemHere = -2;
    int ItemAt(platform::Point window) const;
    // The mouse on an item, from the frame (screen: the form's window rectangle on the screen).
    // Down opens a menu button's menu under the item and returns once it closed; when the bar
    // went away meanwhile (an entry may close the form), it returns touching nothing more.
    void MouseDown(int index, const platform::Rect& windowOnScreen,
                   const std::function<void()>& repaint);
    void MouseUp(int index);
    // An item's look changed: re-measure it (sizing changes of an AutoSize item), drop its fade
    // and have the frame repaint the caption — not while the form is being read.
    void ItemChanged(TvlTitleBarItem& item, bool sizing);
    // The form learns that the caption must be composed again.
    void NotifyForm();

    ~TsTitleBar() override { life_.End(); }

private:
    void MeasureItem(TvlTitleBarItem& item, platform::Canvas& canvas,
                     const platform::FontSpec& font);
    bool measuring_ = false;
    platform::LifeToken life_;
    std::unique_ptr<framework::TCollection> items_;
    int itemsMargin_ = 3;
    int itemsSpacing_ = 0;
    bool showCaption_ = false;
};

}  // namespace skinctl
