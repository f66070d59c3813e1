/*
 * Builds each settings class's property table once, as a function-local static filled by a lambda
 * on first use. Every table starts as a copy of its base class's table, so TvlModedAnimation and
 * TvlBlendOnMoving carry Active and Time before adding their own entries. Entries bind a stored
 * name to a getter and setter pair and, where given, a default value. Enum and set entries also
 * take an identifier map. TvlThirdPartyList gets one string entry per list, generated at compile
 * time and forwarded to the manager.
 */
#include "skin/SkinSettings.h"

#include <utility>

#include "framework/IdentMap.h"
#include "framework/PropertyTable.h"
#include "skin/SkinManager.h"

namespace skin {

namespace {

const framework::IdentMap& AnimTypeIdents() {
    // The identifiers are listed in TvlAnimType's enumerator order; the two lists must be kept in
    // step.
    static const framework::IdentMap idents = framework::IdentMap::Sequence({"atFading", "atAero"});
    return idents;
}

}  // namespace

const framework::PropertyTable& TvlFormAnimation::ClassProperties() {
    static const framework::PropertyTable table = [] {
        framework::PropertyTable t(TPersistent::ClassProperties());
        using A = TvlFormAnimation;
        // Active and Time get no fixed default here; their constructed values differ per owner in
        // TvlAnimEffects, for example 200 ms for Minimizing and 100 ms for SkinChanging.
        t.Bool("Active", &A::GetActive, &A::SetActive, std::nullopt);
        t.Int("Time", &A::GetTime, &A::SetTime, std::nullopt);
        return t;
    }();
    return table;
}

const framework::PropertyTable& TvlModedAnimation::ClassProperties() {
    static const framework::PropertyTable table = [] {
        framework::PropertyTable t(TvlFormAnimation::ClassProperties());
        using A = TvlModedAnimation;
        t.Enum("Mode", &A::GetMode, &A::SetMode, std::nullopt, AnimTypeIdents());
        return t;
    }();
    return table;
}

const framework::PropertyTable& TvlBlendOnMoving::ClassProperties() {
    static const framework::PropertyTable table = [] {
        framework::PropertyTable t(TvlFormAnimation::ClassProperties());
        using A = TvlBlendOnMoving;
        // The default 170 matches the BlendValue member initialiser; change both together.
        t.Int("BlendValue", &A::GetBlendValue, &A::SetBlendValue, 170);
        return t;
    }();
    return table;
}

const framework::PropertyTable& TvlBtnEffects::ClassProperties() {
    static const framework::PropertyTable table = [] {
        framework::PropertyTable t(TPersistent::ClassProperties());
        const auto events = framework::IdentMap::Sequence(
            {"beMouseEnter", "beMouseLeave", "beMouseDown", "beMouseUp"});
        // The default is all four bits, 1|2|4|8 = 15, the same value the Events member starts
        // with.
        t.Set("Events", &TvlBtnEffects::GetEvents, &TvlBtnEffects::SetEvents,
              std::uint8_t(beMouseEnter | beMouseLeave | beMouseDown | beMouseUp), events);
        return t;
    }();
    return table;
}

const framework::PropertyTable& TvlAnimEffects::ClassProperties() {
    static const framework::PropertyTable table = [] {
        framework::PropertyTable t(TPersistent::ClassProperties());
        using E = TvlAnimEffects;
        // Object entries take accessors that return the owned sub-objects by reference, so the
        // sub-objects' own tables describe their contents.
        t.Object("BlendOnMoving", &E::BlendOnMoving);
        t.Object("Buttons", &E::Buttons);
        t.Object("DialogShow", &E::DialogShow);
        t.Object("FormShow", &E::FormShow);
        t.Object("FormHide", &E::FormHide);
        t.Object("DialogHide", &E::DialogHide);
        t.Object("Minimizing", &E::Minimizing);
        t.Object("PageChange", &E::PageChange);
        t.Object("SkinChanging", &E::SkinChanging);
        return t;
    }();
    return table;
}

const framework::PropertyTable& TvlMenuSupport::ClassProperties() {
    static const framework::PropertyTable table = [] {
        framework::PropertyTable t(TPersistent::ClassProperties());
        using M = TvlMenuSupport;
        // The getter and setter work in int; the setter clamps to 0..255 before storing into the
        // byte field.
        t.Int("AlphaBlend", &M::GetAlphaBlend, &M::SetAlphaBlend, 255);
        t.String("IcoLineSkin", &M::GetIcoLineSkin, &M::SetIcoLineSkin);
        t.Bool("UseExtraLine", &M::GetUseExtraLine, &M::SetUseExtraLine, false);
        t.Int("ExtraLineWidth", &M::GetExtraLineWidth, &M::SetExtraLineWidth, 32);
        t.Object("ExtraLineFont", &M::ExtraLineFont);
        return t;
    }();
    return table;
}

const framework::PropertyTable& TvlSkinEffects::ClassProperties() {
    static const framework::PropertyTable table = [] {
        framework::PropertyTable t(TPersistent::ClassProperties());
        using S = TvlSkinEffects;
        // These getters carry the property names themselves (no Get prefix), because
        // TvlSkinEffects declares them that way.
        t.Bool("AllowGlowing", &S::AllowGlowing, &S::SetAllowGlowing, true);
        t.Bool("AllowAeroBluring", &S::AllowAeroBluring, &S::SetAllowAeroBluring, true);
        return t;
    }();
    return table;
}

// Each Index instantiates a separate member function, which gives the property table a distinct
// pointer per list; the text itself lives in the manager.
template <int Index>
std::string TvlThirdPartyList::Text() const {
    return manager_->ThirdPartyText(Index);
}

template <int Index>
void TvlThirdPartyList::SetText(const std::string& text) {
    manager_->SetThirdPartyText(Index, text);
}

namespace {

// The fold over the comma operator expands into one String call per index in ascending order. With
// a count of 3 it registers ThirdPartyNames[0] with Text<0> and SetText<0>, then 1, then 2.
// ThirdPartyNames must therefore hold at least ThirdPartyListCount names.
template <int... Indexes>
void AddThirdPartyLists(framework::PropertyTable& t, std::integer_sequence<int, Indexes...>) {
    (t.String(ThirdPartyNames[std::size_t(Indexes)], &TvlThirdPartyList::Text<Indexes>,
              &TvlThirdPartyList::SetText<Indexes>),
     ...);
}

}  // namespace

const framework::PropertyTable& TvlThirdPartyList::ClassProperties() {
    static const framework::PropertyTable table = [] {
        framework::PropertyTable t(TPersistent::ClassProperties());
        // The sequence runs 0 to ThirdPartyListCount-1, so every list gets one entry.
        AddThirdPartyLists(t, std::make_integer_sequence<int, ThirdPartyListCount>{});
        return t;
    }();
    return table;
}

}  // namespace skin
