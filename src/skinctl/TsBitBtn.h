#pragma once

#include "framework/Buttons.h"

namespace skinctl {

// The skinned glyph button. Without an active skin it looks and behaves like a plain one.
class TsBitBtn : public framework::TBitBtn {
public:
    using TBitBtn::TBitBtn;
    std::string ClassName() const override { return "TsBitBtn"; }
};

}  // namespace skinctl
