#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/Controls.h"

namespace framework {

class THintWindow;
class TSystemMenu;

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIconBits : std::uint8_t {
    biSystemMenu = 1,
    biMinimize = 2,
    biMaximize = 4,
    biHelp = 8
};
using TBorderIcons = std::uint8_t;
enum class TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum class TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2;

using TCloseEvent = TEvent<void(TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = TEvent<void(TObject* sender, bool& canClose)>;

// A top-level window. Its client size is what the description fixes; the frame around it
// follows the border style.
class TCustomForm : public TWinControl {
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;
    std::string ClassName() const override { return "TForm"; }
    const PropertyTable& Properties() const override;
    static const PropertyTable& ClassProperties();

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons);
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle style);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition p) { position_ = p; }
    int FormClientWidth() const;
    int FormClientHeight() const;
    void SetClientWidth(int width);
    void SetClientHeight(int height);
    bool FormShowHint() const { return ShowHint(); }
    bool Active() const;
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult r) { modalResult_ = r; }

    bool Showing() const override;
    void SetVisible(bool visible) override;
    void Close();
    bool CloseQuery();
    int ShowModal();
    // Frees the form once the handler that asked for it has returned.
    void Release();
    bool Modal() const { return modal_; }
    // The window's system menu of the plain frame (made on first use).
    TSystemMenu& SystemMenu();

    // Runs OnCreate; the application calls this once the description is read.
    virtual void DoCreate();
    // Runs OnDestroy once. A derived form whose components call its own handlers runs this and
    // then frees its components in its destructor, while it is still whole.
    void BeforeDestruction();

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TCloseQueryEvent OnCloseQuery;
    TCloseEvent OnClose;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;

    void Loaded() override;
    void Dispatch(TMessage& message) override;

protected:
    void CreateParams(platform::CreateParams& params) override;
    void BoundsChanged() override;
    std::uint32_t FrameStyle() const;
    std::uint32_t FrameExStyle() const;
    // Size of the frame around the client area for the current border style.
    platform::Size FrameExtra() const;
    void PlaceOnScreen();

private:
    void ApplyClientSize();
    bool HandlePlainSystemMenu(TMessage& m);

    TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSizeable;
    TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TFormStyle formStyle_ = TFormStyle::fsNormal;
    TPosition position_ = TPosition::poDefaultPosOnly;
    int clientWidth_ = -1;
    int clientHeight_ = -1;
    TModalResult modalResult_ = mrNone;
    bool modal_ = false;
    bool destroyCalled_ = false;
    TSystemMenu* systemMenu_ = nullptr;  // owned as a component
};

class TForm : public TCustomForm {
public:
    using TCustomForm::TCustomForm;
};

// The program: its title, its forms, the message loop, the error box and the hints.
class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;
    std::string ClassName() const override { return "TApplication"; }

    static TApplication& Instance();
    static bool HasInstance();

    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& t) { title_ = t; }
    TCustomForm* MainForm() const { return mainForm_; }
    void SetMainForm(TCustomForm* form) { mainForm_ = form; }

    // Makes a form owned by the application; the first one made becomes the main form.
    template <typename TFormClass, typename... Args>
    TFormClass* CreateForm(Args&&... args) {
        auto* form = new TFormClass(this, std::forward<Args>(args)...);
        if (!mainForm_) mainForm_ = form;
        form->DoCreate();
        return form;
    }

    // Shows the main form and runs the message loop until it closes. Returns the exit code.
    int Run();
    void Terminate();
    bool Terminated() const;
    void ProcessMessages();

    // The error box for an exception that escaped a handler.
    void HandleException(const std::exception& e);
    void ShowException(const std::string& message);
    // The error text with the closing full stop the program's boxes add.
    static std::string WithFullStop(const std::string& text);

    // Hints.
    bool ShowHint() const { return showHint_; }
    // Turning hints off also puts away a hint that is showing.
    void SetShowHint(bool v);
    int HintPause() const { return hintPause_; }
    void SetHintPause(int ms) { hintPause_ = ms; }
    int HintHidePause() const { return hintHidePause_; }
    void SetHintHidePause(int ms) { hintHidePause_ = ms; }
    // The control whose hint is shown or about to be shown.
    TControl* HintControl() const { return hintControl_; }
    void CancelHint();
    bool HintVisible() const;

    // Shows the error box; replaced by tests that must not block.
    std::function<void(const std::string& text, const std::string& title)> ErrorBox;

private:
    void MouseEntered(TControl* control);
    void MouseLeft(TControl* control);
    void HintChanged(TControl* control);
    void ShowHintNow();
    // Hides the hint for the rest of the pointer's visit to its control.
    void EndHintVisit();

    std::string title_;
    TCustomForm* mainForm_ = nullptr;
    bool showHint_ = true;
    int hintPause_ = 500;
    int hintHidePause_ = 2500;
    TControl* hintControl_ = nullptr;
    // The control the pointer is on, as far as the enter and leave messages tell.
    TControl* pointerControl_ = nullptr;
    std::unique_ptr<THintWindow> hintWindow_;
    std::uintptr_t hintTimer_ = 0;
};

// The application object; throws when none exists.
TApplication& Application();

}  // namespace framework
