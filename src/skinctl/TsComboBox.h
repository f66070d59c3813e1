#pragma once

#include "framework/ComboBox.h"

namespace skinctl {

// The skinned combo box. Without an active skin it looks and behaves like a plain one.
class TsComboBox : public framework::TComboBox {
public:
    using TComboBox::TComboBox;
    std::string ClassName() const override { return "TsComboBox"; }
};

}  // namespace skinctl
