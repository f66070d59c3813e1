#pragma once

#include <string>

#include "framework/Controls.h"

namespace framework {

// The small yellow window that shows a control's hint. A top-level popup that never takes the
// focus or the activation.
class THintWindow : public TCustomControl {
public:
    explicit THintWindow(TComponent* owner);
    ~THintWindow() override;
    std::string ClassName() const override { return "THintWindow"; }

    // Size the hint needs: (0, 0, width, height), text wrapped at maxWidth.
    platform::Rect CalcHintRect(int maxWidth, const std::string& hint);
    // Shows the hint in a screen rectangle.
    void ActivateHint(platform::Rect screenRect, const std::string& hint);
    // Hides it again.
    void ReleaseHandle();
    bool IsShowing() const;
    void Paint(platform::Canvas& canvas) override;

protected:
    void CreateParams(platform::CreateParams& params) override;
};

}  // namespace framework
