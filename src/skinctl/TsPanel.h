#pragma once

#include <memory>
#include <string>

#include "framework/Event.h"
#include "framework/Panel.h"
#include "platform/Canvas.h"
#include "skin/CtrlSkinData.h"

namespace skinctl {

// The skinned panel: its face comes from its skin section (a plain fill, or a composed cache
// when the section has a texture, gradient or image), and it tells its children what lies
// behind them so that they blend into it. Without an active skin it is a plain panel.
class TsPanel : public framework::TPanel {
public:
    explicit TsPanel(framework::TComponent* owner);
    ~TsPanel() override;
    std::string ClassName() const override { return "TsPanel"; }
    const framework::PropertyTable& Properties() const override;
    static const framework::PropertyTable& ClassProperties();
    void Loaded() override;

    skin::TsCommonData& SkinData() const { return *skinData_; }
    bool IsSkinned() const;
    // Whether the section's look needs a composed picture rather than one colour.
    bool NeedsCachedFace() const;

    framework::TEvent<void(framework::TObject* sender, platform::Canvas& canvas)> OnPaint;

    void Paint(platform::Canvas& canvas) override;
    void WndProc(framework::TMessage& message) override;

private:
    bool ComposeFace();
    void PaintSkinnedCaption(platform::Canvas& canvas);
    // Children that could not learn our background before we had painted try again.
    void RepaintWaitingChildren();

    std::unique_ptr<skin::TsCommonData> skinData_;
};

}  // namespace skinctl
