#pragma once

#include <memory>
#include <vector>

namespace framework {
class TComponent;
class TControl;
class TWinControl;
}  // namespace framework

namespace skinctl {

class TsSkinProvider;
class TvlBtnWnd;

// Skins the plain controls of a skinned form that know nothing of skins: push buttons whose
// class the skin manager lists as a foreign button get a button adapter, and plain labels take
// the skin's text colour over a transparent background. Skinned controls are left alone.
class TvlCtrlAdapter {
public:
    explicit TvlCtrlAdapter(TsSkinProvider& provider);
    ~TvlCtrlAdapter();
    TvlCtrlAdapter(const TvlCtrlAdapter&) = delete;
    TvlCtrlAdapter& operator=(const TvlCtrlAdapter&) = delete;

    // Looks at the form's components and controls again; adapters of gone windows are dropped.
    void Walk();
    // The skin goes: every adapted control gets its own look back.
    void RemoveSkin();
    // The adapter of a control, or null.
    TvlBtnWnd* AdapterOf(const framework::TControl* control) const;
    int Count() const { return int(items_.size()); }

private:
    void Consider(framework::TControl* control, bool fromComponents);
    bool Accepts(framework::TWinControl& control) const;
    void AdaptLabel(framework::TControl* control, bool fromComponents);

    TsSkinProvider* provider_;
    std::vector<std::unique_ptr<TvlBtnWnd>> items_;
    bool walking_ = false;
};

}  // namespace skinctl
