/*
 * Builds the stored skin's property table, reports item edits to the owning collection and looks
 * stored skins up by name.
 */
#include "skin/StoredSkins.h"

namespace skin {

const framework::PropertyTable& TsStoredSkin::Properties() const {
    // Built once on first call and shared by every instance. It extends the inherited class
    // properties, and the last argument of each Int or Float entry is the default, matching the
    // field initializers in the header.
    static const framework::PropertyTable table = [] {
        framework::PropertyTable t(TPersistent::ClassProperties());
        using S = TsStoredSkin;
        t.String("Name", &S::Name, &S::SetName);
        t.Int("Shadow1Color", &S::Shadow1Color, &S::SetShadow1Color, 0);
        t.Int("Shadow1Offset", &S::Shadow1Offset, &S::SetShadow1Offset, 0);
        t.Int("Shadow1Blur", &S::Shadow1Blur, &S::SetShadow1Blur, -1);
        t.Int("Shadow1Transparency", &S::Shadow1Transparency, &S::SetShadow1Transparency, 0);
        t.Int("BorderColor", &S::BorderColor, &S::SetBorderColor, 0xFF00FF);
        t.Float("Version", &S::Version, &S::SetVersion, 0.0);
        t.String("Author", &S::Author, &S::SetAuthor);
        t.String("Description", &S::Description, &S::SetDescription);
        t.Binary("Data", &S::Data, &S::SetData);
        return t;
    }();
    return table;
}

void TsStoredSkin::Changed() {
    // Only an item owned by a TsStoredSkins whose OnChange is set reports anything; a loose item
    // or an empty handler stays silent.
    auto* owner = dynamic_cast<TsStoredSkins*>(Collection());
    if (owner && owner->OnChange) owner->OnChange();
}

TsStoredSkin* TsStoredSkins::Find(const std::string& name) const {
    // Linear scan in index order with an exact name comparison, so among duplicate names the
    // lowest index wins.
    for (int i = 0; i < Count(); ++i)
        if (Skin(i).Name() == name) return &Skin(i);
    return nullptr;
}

}  // namespace skin
