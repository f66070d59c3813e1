#pragma once

#include <string>

#include "framework/Controls.h"
#include "framework/IdentMap.h"

namespace framework {

class ClassRegistry;

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
// Border of a windowed control: none, or the one-pixel frame of WS_BORDER.
enum class TBorderStyle { bsNone, bsSingle };

// A plain container: a filled area with optional bevels, a border and a caption.
class TCustomPanel : public TCustomControl {
public:
    explicit TCustomPanel(TComponent* owner);
    std::string ClassName() const override { return "TCustomPanel"; }
    const PropertyTable& Properties() const override;
    static const PropertyTable& ClassProperties();

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut bevel);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut bevel);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int width);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int width);
    bool FullRepaint() const { return fullRepaint_; }
    void SetFullRepaint(bool v) { fullRepaint_ = v; }
    // Kept for the descriptions; the look does not depend on them.

    void Paint(platform::Canvas& canvas) override;

protected:
    void CreateParams(platform::CreateParams& params) override;
    // The colour the panel is filled with: its own, or its parent's with ParentBackground.
    ColorRef FillColor() const;
    // Draws one bevel of `width` pixels inside r and moves r inwards past it.
    void PaintBevel(platform::Canvas& canvas, platform::Rect& r, TBevelCut bevel) const;
    virtual void PaintCaption(platform::Canvas& canvas, const platform::Rect& r);

private:
    TAlignment alignment_ = TAlignment::taCenter;
    TBevelCut bevelInner_ = TBevelCut::bvNone;
    TBevelCut bevelOuter_ = TBevelCut::bvRaised;
    int bevelWidth_ = 1;
    TBorderStyle borderStyle_ = TBorderStyle::bsNone;
    int borderWidth_ = 0;
    bool fullRepaint_ = true;
};

class TPanel : public TCustomPanel {
public:
    using TCustomPanel::TCustomPanel;
    std::string ClassName() const override { return "TPanel"; }
};

// Names of the enumerations shared with other controls.
const IdentMap& TAlignmentIdents();
const IdentMap& TBorderStyleIdents();

void RegisterPanelClasses(ClassRegistry& registry);

}  // namespace framework
