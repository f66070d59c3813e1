#pragma once

#include "framework/ComboDropDown.h"

namespace skinctl {

class TsComboBox;

// The skinned combo's list: entries by the skin's item painter, the scroll bar in the colours
// of the skin's edit section.
class TsComboDropDown : public framework::TComboDropDown {
public:
    TsComboDropDown(TsComboBox& combo);
    std::string ClassName() const override { return "TsComboDropDown"; }

protected:
    void PaintItem(platform::Canvas& canvas, int index, const platform::Rect& rect,
                   bool hot) override;
    void PaintScrollBar(platform::Canvas& canvas, const platform::Rect& rect) override;

private:
    TsComboBox& skinned_;
};

}  // namespace skinctl
