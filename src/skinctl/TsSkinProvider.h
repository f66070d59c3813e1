#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/Component.h"
#include "framework/Forms.h"
#include "framework/Message.h"
#include "platform/Bitmap32.h"
#include "skin/CommonData.h"
#include "skin/CtrlSkinData.h"
#include "skinctl/CaptionLayout.h"
#include "skinctl/FramePainter.h"
#include "skinctl/MinimizeAnimation.h"
#include "skinctl/TitleBarPainter.h"

namespace skinctl {

class TsTitleBar;
class TsSystemMenu;
class TvlCtrlAdapter;

// The skinned frame of a form: it takes over the form's messages, keeps the window system's
// frame metrics, and paints the whole non-client area (border, caption strip, icon, caption
// text, close / minimise / maximise / help buttons) from the active skin, from one cache. It
// answers hit-testing and the caption's mouse input itself so that its own buttons work, and
// shapes the window by the frame's border image. Without an active skin every message goes
// straight to the form.
class TsSkinProvider : public framework::TComponent {
public:
    // The owner must be a form.
    explicit TsSkinProvider(framework::TComponent* owner);
    ~TsSkinProvider() override;
    std::string ClassName() const override { return "TsSkinProvider"; }
    const framework::PropertyTable& Properties() const override;
    static const framework::PropertyTable& ClassProperties();

    // The provider the skinning hook gives a form: the form keeps its own colour, and the
    // last caption-items component found on the form becomes its title bar.
    static TsSkinProvider* CreateForForm(framework::TCustomForm& form);
    // The provider of a form, or null.
    static TsSkinProvider* Of(framework::TCustomForm& form);

    framework::TCustomForm& Form() const { return *form_; }
    skin::TsCommonData& SkinData() const { return *skinData_; }
    // True when another provider was already on the form: this one does nothing.
    bool Inert() const { return inert_; }
    bool CreatedAutomatically() const { return automatic_; }

    // --- published properties ---------------------------------------------------------------
    bool AllowAnimation() const { return allowAnimation_; }
    void SetAllowAnimation(bool v) { allowAnimation_ = v; }
    framework::TAlignment CaptionAlignment() const { return captionAlignment_; }
    void SetCaptionAlignment(framework::TAlignment a);
    bool DrawNonClientArea() const { return drawNonClientArea_; }
    void SetDrawNonClientArea(bool v);
    bool DrawClientArea() const { return drawClientArea_; }
    void SetDrawClientArea(bool v) { drawClientArea_ = v; }
    bool ShowAppIcon() const { return showAppIcon_; }
    void SetShowAppIcon(bool v);
    const std::string& TitleSkin() const { return titleSkin_; }
    void SetTitleSkin(const std::string& s);
    const std::string& MenuLineSkin() const { return menuLineSkin_; }
    void SetMenuLineSkin(const std::string& s) { menuLineSkin_ = s; }
    bool UseGlobalColor() const { return useGlobalColor_; }
    void SetUseGlobalColor(bool v) { useGlobalColor_ = v; }
    bool MakeSkinMenu() const { return makeSkinMenu_; }
    void SetMakeSkinMenu(bool v) { makeSkinMenu_ = v; }
    bool ScreenSnap() const { return screenSnap_; }
    void SetScreenSnap(bool v) { screenSnap_ = v; }
    int SnapBuffer() const { return snapBuffer_; }
    void SetSnapBuffer(int v) { snapBuffer_ = v; }
    TsTitleBar* TitleBar() const { return titleBar_; }
    void SetTitleBar(TsTitleBar* bar);
    void Notification(framework::TComponent* component, framework::TOperation operation) override;

    // --- state, as the frame shows it ----------------------------------------------------------
    // Whether the skin paints the frame now (an active skin, a form that is showing).
    bool PaintsFrame() const;
    bool FormActive() const { return active_; }
    const CaptionButtons& Buttons() const { return buttons_; }
    const CaptionLayout& Layout() const { return layout_; }
    // The hit code of the caption element under the pointer (0: none) and of the one held down.
    int HotElement() const { return hot_; }
    int PressedElement() const { return pressed_; }
    // The composed picture of the whole window (empty before the first paint).
    const platform::Bitmap32& FrameCache() const;
    TsSystemMenu* SystemMenu() const { return systemMenu_; }
    // The adapter of the form's plain controls (made with the frame's first paint).
    TvlCtrlAdapter* ControlAdapter() const { return adapter_.get(); }
    // Lays the frame out and composes it again now.
    void RefreshFrame();

private:
    void Install();
    void Uninstall();
    void Proc(framework::TMessage& m);
    void PassOn(framework::TMessage& m);
    bool HandleSkinned(framework::TMessage& m);
    bool HandleSkinCommand(framework::TMessage& m);
    void FinishSetUp();

    // frame
    void UpdateFacts();
    void UpdateButtons();
    void UpdateButtonVisibility(std::uint32_t style);
    void UpdateButtonImages(const skin::SkinTables& tables, std::uint32_t style);
    void LayOut();
    FrameScene Scene() const;
    void ComposeIfStale();
    void PaintNonClient();
    void UpdateRegion();
    void DropRegion();
    void EraseClient(framework::TMessage& m);

    // caption input
    int HitTest(platform::Point window);
    platform::Point WindowPointOfScreen(platform::LPARAM lp) const;
    platform::Point WindowPointOfClient(platform::LPARAM lp) const;
    CaptionButton* ButtonFor(int hit);
    void SetElementState(int hit, int state);
    void SetHot(int hit);
    void ClearHotAndPressed();
    // The window system says the pointer left the form: the hot element goes out, unless the
    // pointer is back on it already.
    void MouseLeft();
    // The pointer is still over the hot caption button or item (and nothing lies above it).
    bool PointerStillOnHotElement();
    void ReleaseOwnCapture();
    void NcMouseMove(framework::TMessage& m);
    bool NcButtonDown(framework::TMessage& m);
    void PressedMove(platform::Point window);
    void PressedRelease(platform::Point window);
    bool NcDoubleClick(framework::TMessage& m);
    void SetItemHot(int index, bool hot);
    void FadeItemIn(int index);
    TitleBarScene ItemScene() const;
    void ItemDown(int index);
    void RepaintFrameNow();
    void OpenSystemMenuAt(platform::Point screen);
    void OpenSystemMenuFromIcon();
    void RunCaptionCommand(int hit);

    framework::TCustomForm* form_ = nullptr;
    std::function<void(framework::TMessage&)> savedProc_;
    platform::LifeWatch formLife_;
    std::unique_ptr<skin::TsCommonData> skinData_;
    bool inert_ = false;
    bool automatic_ = false;
    bool setUp_ = false;

    bool allowAnimation_ = true;
    framework::TAlignment captionAlignment_ = framework::TAlignment::taLeftJustify;
    bool drawNonClientArea_ = true;
    bool drawClientArea_ = true;
    bool showAppIcon_ = true;
    std::string titleSkin_;
    std::string menuLineSkin_;
    bool useGlobalColor_ = true;
    bool makeSkinMenu_ = false;
    bool screenSnap_ = false;
    int snapBuffer_ = 10;
    TsTitleBar* titleBar_ = nullptr;

    bool active_ = false;
    CaptionFacts facts_;
    CaptionButtons buttons_;
    std::array<platform::Size, CaptionButtonCount> buttonSizes_{};
    CaptionLayout layout_;
    int titleSection_ = -1;
    int captionSection_ = -1;
    int hot_ = 0;
    int pressed_ = 0;
    bool releasingCapture_ = false;
    platform::Bitmap32 cleanCaption_;  // the caption strip without its buttons
    bool stale_ = true;
    bool regionSet_ = false;
    TsSystemMenu* systemMenu_ = nullptr;  // owned as a component
    std::unique_ptr<TvlCtrlAdapter> adapter_;
    MinimizeAnimation minimizeAnimation_;
};

}  // namespace skinctl
