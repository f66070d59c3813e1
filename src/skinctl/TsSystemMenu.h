#pragma once

#include "framework/SystemMenu.h"

namespace skinctl {

// The system menu of a skinned frame. It is the window's own system menu; the skin paints it
// like every popup menu while skinned popups are on.
class TsSystemMenu : public framework::TSystemMenu {
public:
    TsSystemMenu(framework::TComponent* owner, framework::TCustomForm& form);
    std::string ClassName() const override { return "TsSystemMenu"; }
    // The entries, drawn by the skin's menu painter with the window symbols.
    void Refresh() override;
};

}  // namespace skinctl
