#pragma once

#include "framework/Panel.h"

namespace skinctl {

// The skinned panel. Without an active skin it looks and behaves like a plain panel.
class TsPanel : public framework::TPanel {
public:
    using TPanel::TPanel;
    std::string ClassName() const override { return "TsPanel"; }
};

}  // namespace skinctl
