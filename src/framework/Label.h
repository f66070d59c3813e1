#pragma once

#include <string>

#include "framework/Controls.h"

namespace framework {

class ClassRegistry;

enum class TTextLayout { tlTop, tlCenter, tlBottom };

// A line (or paragraph) of text painted by its parent. With AutoSize it takes the size of its
// text; a right-aligned label grows to the left so that its right edge stays put.
class TCustomLabel : public TGraphicControl {
public:
    explicit TCustomLabel(TComponent* owner);
    std::string ClassName() const override { return "TCustomLabel"; }
    const PropertyTable& Properties() const override;
    static const PropertyTable& ClassProperties();

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout layout);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool v);
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* control);

    void Paint(platform::Canvas& canvas) override;
    void Notification(TComponent* component, TOperation operation) override;
    void Loaded() override;
    void Dispatch(TMessage& message) override;

    // Sizes the label to its text when AutoSize is on (not while the description is read).
    void AdjustBounds();

protected:
    // Draws (or with DT_CALCRECT measures) the caption in r; skinned labels replace this.
    virtual void DoDrawText(platform::Canvas& canvas, platform::Rect& r, unsigned flags);
    // The DrawText flags of the current alignment and wrapping.
    unsigned TextFlags() const;
    void TextChanged() override { AdjustBounds(); }
    void FontChanged() override;

private:
    void SizeToText();

    TAlignment alignment_ = TAlignment::taLeftJustify;
    bool autoSize_ = true;
    TTextLayout layout_ = TTextLayout::tlTop;
    bool wordWrap_ = false;
    bool transparent_ = false;
    bool showAccelChar_ = true;
    TWinControl* focusControl_ = nullptr;
};

class TLabel : public TCustomLabel {
public:
    using TCustomLabel::TCustomLabel;
    std::string ClassName() const override { return "TLabel"; }
};

// The accelerator character of a caption ("&Play" → 'p'), or 0 when it has none.
char AcceleratorOf(const std::string& caption);

void RegisterLabelClasses(ClassRegistry& registry);

}  // namespace framework
