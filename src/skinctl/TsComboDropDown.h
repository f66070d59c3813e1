#pragma once

#include "framework/ComboDropDown.h"

namespace skinctl {

class TsComboBox;

// The skinned combo's list: entries by the skin's item painter, the frame and the scroll bar in
// the look of the skin's edit section.
class TsComboDropDown : public framework::TComboDropDown {
public:
    TsComboDropDown(TsComboBox& combo);
    std::string ClassName() const override { return "TsComboDropDown"; }

protected:
    void PaintItem(platform::Canvas& canvas, int index, const platform::Rect& rect,
                   bool hot) override;
    void PaintScrollBar(platform::Canvas& canvas, const platform::Rect& rect) override;
    int FrameWidth() const override;
    void PaintFrame(platform::Canvas& canvas, const platform::Rect& window) override;

private:
    // The skin's edit section while the combo is skinned, -1 otherwise.
    int EditSection() const;
    // Its border image, -1 when it has none.
    int EditBorderMask() const;

    TsComboBox& skinned_;
};

}  // namespace skinctl
