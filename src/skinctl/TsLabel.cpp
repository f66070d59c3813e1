#include "skinctl/TsLabel.h"

#include "framework/PropertyTable.h"
#include "platform/ShellOpen.h"

namespace skinctl {

using framework::PropertyTable;

const PropertyTable& TsLabel::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(framework::TLabel::ClassProperties());
        t.Bool("UseSkinColor", &TsLabel::UseSkinColor, &TsLabel::SetUseSkinColor, true);
        return t;
    }();
    return table;
}
const PropertyTable& TsLabel::Properties() const { return ClassProperties(); }

TsWebLabel::TsWebLabel(framework::TComponent* owner) : TsLabel(owner) { SetCursor(-21); }

const PropertyTable& TsWebLabel::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(TsLabel::ClassProperties());
        t.String("URL", &TsWebLabel::URL, &TsWebLabel::SetURL);
        t.Object("HoverFont", &TsWebLabel::HoverFont);
        t.Int("ShowMode", &TsWebLabel::ShowMode, &TsWebLabel::SetShowMode, 10);
        return t;
    }();
    return table;
}
const PropertyTable& TsWebLabel::Properties() const { return ClassProperties(); }

void TsWebLabel::MouseDown(framework::TMouseButton button, framework::TShiftState shift, int x, int y) {
    TsLabel::MouseDown(button, shift, x, y);
    if (button != framework::TMouseButton::mbLeft || url_.empty()) return;
    if (Opener)
        Opener(url_);
    else
        platform::ShellOpen(url_);
}

}  // namespace skinctl
