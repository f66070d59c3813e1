#include "skinctl/TsTitleBar.h"

#include "framework/ColorIdents.h"
#include "framework/Forms.h"
#include "framework/PropertyTable.h"

namespace skinctl {

using framework::IdentMap;
using framework::PropertyTable;

const PropertyTable& TvlFontData::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(framework::TPersistent::ClassProperties());
        t.Object("Font", &TvlFontData::Font);
        t.Int("GlowColor", &TvlFontData::GlowColor, &TvlFontData::SetGlowColor, 0x808080,
              framework::ColorIdents());
        t.Int("GlowSize", &TvlFontData::GlowSize, &TvlFontData::SetGlowSize, 0);
        t.Bool("UseSysColor", &TvlFontData::UseSysColor, &TvlFontData::SetUseSysColor, true);
        t.Bool("UseSysFontName", &TvlFontData::UseSysFontName, &TvlFontData::SetUseSysFontName, true);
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

TsTitleBar::TsTitleBar(framework::TComponent* owner)
    : TComponent(owner),
      items_(std::make_unique<framework::TCollection>(framework::TCollection::FactoryOf<TvlTitleBarItem>())) {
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
    return count > 1 ? width + (count - 1) * itemsSpacing_ : width;
}

}  // namespace skinctl
