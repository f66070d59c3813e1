#pragma once

#include <string>

#include "framework/Controls.h"

namespace framework {

// The small yellow window that shows a control's hint. A top-level popup that never takes the
// focus or the activation: a 1-pixel black frame, the text in Font (Tahoma 11 px, clInfoText)
// on clInfoBk, wrapped at the width CalcHintRect was given.
class THintWindow : public TCustomControl {
public:
    static constexpr int PaddingLeft = 3;
    static constexpr int PaddingTop = 2;
    static constexpr int PaddingRight = 3;
    static constexpr int PaddingBottom = 2;

    explicit THintWindow(TComponent* owner);
    ~THintWindow() override;
    std::string ClassName() const override { return "THintWindow"; }

    // Size the hint needs: (0, 0, width, height), text wrapped at maxWidth.
    platform::Rect CalcHintRect(int maxWidth, const std::string& hint);
    // Shows the hint in a screen rectangle.
    void ActivateHint(platform::Rect screenRect, const std::string& hint);
    // Shows the hint the standard way: beside the pointer (8 right, 16 down), wrapped at 800
    // pixels, a little taller than the text needs, moved back onto the screen where it would
    // leave it.
    void ActivateHintAt(platform::Point pointer, const std::string& hint);
    // Hides it again.
    void ReleaseHandle();
    bool IsShowing() const;
    void Paint(platform::Canvas& canvas) override;
    void Dispatch(TMessage& message) override;

protected:
    void CreateParams(platform::CreateParams& params) override;
    // The frame (non-client area).
    virtual void PaintBorder(platform::Canvas& canvas);
    // DrawText flags of the hint text.
    virtual unsigned TextFlags() const;
};

}  // namespace framework
