#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/Buttons.h"
#include "framework/Event.h"
#include "platform/Bitmap32.h"
#include "skin/CtrlSkinData.h"
#include "skinctl/DisabledFace.h"
#include "skinctl/FadeAnimation.h"
#include "skinctl/GlyphPainter.h"

namespace skinctl {

// Which of the button's transitions fade (the AnimatEvents set): bit n for element n.
enum TsAnimatEventBits : std::uint8_t {
    aeMouseEnter = 1,
    aeMouseLeave = 2,
    aeMouseDown = 4,
    aeMouseUp = 8,
    aeGlobalDef = 16,  // whatever the skin manager's button animation events say
};

// The skinned glyph button: a real push button (clicks, keyboard, focus, hints and OnClick
// are the platform button's) whose whole face is composed by the skin into a cache bitmap and
// shown in one copy. Without an active skin it looks and behaves like a plain one.
class TsBitBtn : public framework::TBitBtn {
public:
    explicit TsBitBtn(framework::TComponent* owner);
    ~TsBitBtn() override;
    std::string ClassName() const override { return "TsBitBtn"; }
    const framework::PropertyTable& Properties() const override;
    static const framework::PropertyTable& ClassProperties();
    void Loaded() override;

    // --- published -----------------------------------------------------------------------------
    skin::TsCtrlSkinData& SkinData() const { return *skinData_; }
    framework::TAlignment Alignment() const { return alignment_; }
    void SetAlignment(framework::TAlignment a) { Changed(alignment_, a); }
    framework::TAlignment TextAlignment() const { return textAlignment_; }
    void SetTextAlignment(framework::TAlignment a) { Changed(textAlignment_, a); }
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool v) { Changed(showCaption_, v); }
    bool ShowFocus() const { return showFocus_; }
    void SetShowFocus(bool v) { Changed(showFocus_, v); }
    int FocusMargin() const { return focusMargin_; }
    void SetFocusMargin(int v) { Changed(focusMargin_, v); }
    // Drawn pressed for good (the mute button while muted), whatever the mouse does.
    bool Down() const { return down_; }
    void SetDown(bool v);
    // Percent the glyph is more transparent in the normal state (0..100).
    int Blend() const { return blend_; }
    void SetBlend(int v);
    bool Grayed() const { return grayed_; }
    void SetGrayed(bool v) { Changed(grayed_, v); }
    std::uint8_t DisabledGlyphKind() const { return disabledGlyphKind_; }
    void SetDisabledGlyphKind(std::uint8_t v) { Changed(disabledGlyphKind_, v); }
    std::uint8_t DisabledKind() const { return disabledKind_; }
    void SetDisabledKind(std::uint8_t v) { Changed(disabledKind_, v); }
    // The skin's border drawn before (True) or over (False) glyph and caption.
    bool DrawOverBorder() const { return drawOverBorder_; }
    void SetDrawOverBorder(bool v) { Changed(drawOverBorder_, v); }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v) { imageIndex_ = v; }
    bool Reflected() const { return reflected_; }
    void SetReflected(bool v) { Changed(reflected_, v); }
    int TextOffset() const { return textOffset_; }
    void SetTextOffset(int v) { textOffset_ = v; }
    std::uint8_t AnimatEvents() const { return animatEvents_; }
    void SetAnimatEvents(std::uint8_t v) { animatEvents_ = v; }

    // Called with the composed face before it is shown; the handler may draw on it.
    framework::TEvent<void(framework::TObject* sender, platform::Bitmap32& face)> OnPaint;

    // --- state -----------------------------------------------------------------------------------
    bool IsSkinned() const;
    // 0 normal, 1 hot (mouse over or focused), 2 pressed, 3 default button.
    int VisualState() const;
    bool MouseAbove() const { return mouseAbove_; }
    bool Fading() const { return fade_.Running(); }
    const FadeAnimation& Fade() const { return fade_; }
    // The composed face, when there is one.
    const platform::Bitmap32* Face() const;
    // Where glyph and caption went at the last composition (client coordinates).
    platform::Rect GlyphRect() const { return glyphRect_; }
    platform::Rect CaptionRect() const { return captionRect_; }

    void Paint(platform::Canvas& canvas) override;
    void WndProc(framework::TMessage& message) override;

private:
    friend class ButtonFace;

    template <typename T>
    void Changed(T& field, const T& value) {
        if (field == value) return;
        field = value;
        FaceChanged();
    }
    // The face must be composed again; the window repaints.
    void FaceChanged();
    bool ComposeFace();
    // Shows the face of the current state: faded when the event fades, else at once.
    void ShowNewFace(int animEvent);
    bool FadesOn(int animEvent) const;
    void StopFade();
    void UpdateRegion();
    void DropRegion();
    void HandleSkinMessage(framework::TMessage& message);
    void MouseEntered();
    void MouseLeft();
    void LeftButtonDown(framework::TMessage& message);
    void LeftButtonUp(framework::TMessage& message);
    void EndPressFlash();

    std::unique_ptr<skin::TsCtrlSkinData> skinData_;
    framework::TAlignment alignment_ = framework::TAlignment::taCenter;
    framework::TAlignment textAlignment_ = framework::TAlignment::taCenter;
    bool showCaption_ = true;
    bool showFocus_ = true;
    int focusMargin_ = 1;
    bool down_ = false;
    int blend_ = 0;
    bool grayed_ = false;
    std::uint8_t disabledGlyphKind_ = dgBlended;
    std::uint8_t disabledKind_ = dkBlended;
    bool drawOverBorder_ = true;
    int imageIndex_ = -1;
    bool reflected_ = false;
    int textOffset_ = 0;
    std::uint8_t animatEvents_ = aeGlobalDef;

    bool mouseAbove_ = false;
    bool keyboardPush_ = false;  // Space holds it down
    bool forcedPress_ = false;   // the pressed face flashes once for a click quicker than a fade
    bool hintsOff_ = false;      // the application's hints are off while the button is held
    bool hintsWereOn_ = true;
    int composedState_ = -1;  // the visual state the cache shows
    int fadeEvent_ = 0;       // the transition the running fade shows
    bool regionChanged_ = true;
    platform::Rect glyphRect_{}, captionRect_{};
    platform::Size regionSize_{};
    FadeAnimation fade_;
};

}  // namespace skinctl
