/*
 * Implements top-level forms and the single application object. A form keeps its border style,
 * icons and stored client size, turns them into window styles through FrameStyle and FrameExStyle,
 * and sets its outer bounds to the client size plus the frame that FrameExtra measures. Showing,
 * closing, modal runs and release go through the window system, and the form's events fire along
 * the way; Release and Dispatch together free a form through a posted message. The application
 * object is reached through the file-local pointer. It installs the control hooks when it is built
 * and removes them when it is destroyed, and it drives hints with two timers, one before showing
 * and one before hiding.
 */
#include "framework/Forms.h"

#include <algorithm>

#include "framework/ControlHooks.h"
#include "framework/CurrentWindowSystem.h"
#include "framework/Dialogs.h"
#include "framework/Exceptions.h"
#include "framework/HintWindow.h"
#include "framework/PropertyTable.h"
#include "framework/SystemMenu.h"
#include "platform/FrameLayout.h"

namespace framework {

using platform::WindowSystem;

namespace {
// The one application object. TApplication's constructor sets it, its destructor clears it, and
// forms read it to find the main form.
TApplication* application = nullptr;
// Names for TFormBorderStyle, listed in the same order as the enum's values, for the property
// table.
const IdentMap& BorderStyleIdents() {
    static const IdentMap m = IdentMap::Sequence(
        {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"});
    return m;
}
// The numbers are bit positions that match TBorderIconBits: position 1 is biMinimize, whose value
// is 2.
const IdentMap& BorderIconIdents() {
    static const IdentMap m{
        {"biSystemMenu", 0}, {"biMinimize", 1}, {"biMaximize", 2}, {"biHelp", 3}};
    return m;
}
const IdentMap& FormStyleIdents() {
    static const IdentMap m =
        IdentMap::Sequence({"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"});
    return m;
}
const IdentMap& PositionIdents() {
    static const IdentMap m = IdentMap::Sequence(
        {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
         "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"});
    return m;
}
}  // namespace

// --- TCustomForm ------------------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
    // A new form starts hidden. TControl's setter is called directly, which skips the form's own
    // SetVisible and so fires no OnHide.
    TControl::SetVisible(false);
    SetBounds(0, 0, 320, 240);
    SetShowHint(false);
}

// The destroyCalled_ guard lets a derived destructor and this class's destructor both call it
// while OnDestroy runs once. An exception from the handler goes to the hooks and does not leave a
// destructor.
void TCustomForm::BeforeDestruction() {
    if (destroyCalled_) return;
    destroyCalled_ = true;
    try {
        OnDestroy(this);
    } catch (const std::exception& e) {
        ControlHooks::HandleException(e);
    }
}

TCustomForm::~TCustomForm() {
    BeforeDestruction();
    // Clears the application's main form pointer so that it does not keep pointing at this form.
    if (application && application->MainForm() == this) application->SetMainForm(nullptr);
}

const PropertyTable& TCustomForm::ClassProperties() {
    // Built once on first use, starting from TWinControl's table so the form only adds its own
    // entries. Visible is registered again with the form's setter and a default of false.
    static const PropertyTable table = [] {
        PropertyTable t(TWinControl::ClassProperties());
        t.Bool("Visible", &TControl::Visible, &TCustomForm::SetVisible, false);
        t.Set("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons,
              TBorderIcons(biSystemMenu | biMinimize | biMaximize), BorderIconIdents());
        t.Enum("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle,
               TFormBorderStyle::bsSizeable, BorderStyleIdents());
        // ClientWidth and ClientHeight are read back as the outer size minus the frame, and they
        // are given no default value.
        t.Int("ClientWidth", &TCustomForm::FormClientWidth, &TCustomForm::SetClientWidth,
              std::nullopt);
        t.Int("ClientHeight", &TCustomForm::FormClientHeight, &TCustomForm::SetClientHeight,
              std::nullopt);
        t.Enum("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle,
               TFormStyle::fsNormal, FormStyleIdents());
        t.Enum("Position", &TCustomForm::Position, &TCustomForm::SetPosition,
               TPosition::poDefaultPosOnly, PositionIdents());
        t.Event("OnCreate", &TCustomForm::OnCreate);
        t.Event("OnShow", &TCustomForm::OnShow);
        t.Event("OnHide", &TCustomForm::OnHide);
        t.Event("OnCloseQuery", &TCustomForm::OnCloseQuery);
        t.Event("OnClose", &TCustomForm::OnClose);
        t.Event("OnDestroy", &TCustomForm::OnDestroy);
        t.Event("OnActivate", &TCustomForm::OnActivate);
        t.Event("OnDeactivate", &TCustomForm::OnDeactivate);
        return t;
    }();
    return table;
}
const PropertyTable& TCustomForm::Properties() const { return ClassProperties(); }

// Turns the border style and icons into window style bits. bsNone returns at once, so it never
// gets a system menu; minimize and maximize boxes need bsSingle or bsSizeable plus the system menu
// icon. For example, bsSizeable with the default icons gives WS_CLIPCHILDREN, WS_CAPTION,
// WS_THICKFRAME, WS_SYSMENU, WS_MINIMIZEBOX and WS_MAXIMIZEBOX.
std::uint32_t TCustomForm::FrameStyle() const {
    using namespace platform;
    std::uint32_t style = WS_CLIPCHILDREN;
    bool iconsAllowed = false;
    switch (borderStyle_) {
        case TFormBorderStyle::bsNone: return style | WS_POPUP;
        case TFormBorderStyle::bsSingle:
            style |= WS_CAPTION;
            iconsAllowed = true;
            break;
        case TFormBorderStyle::bsSizeable:
            style |= WS_CAPTION | WS_THICKFRAME;
            iconsAllowed = true;
            break;
        case TFormBorderStyle::bsDialog: style |= WS_POPUP | WS_CAPTION; break;
        case TFormBorderStyle::bsToolWindow: style |= WS_CAPTION; break;
        case TFormBorderStyle::bsSizeToolWin: style |= WS_CAPTION | WS_THICKFRAME; break;
    }
    if (borderIcons_ & biSystemMenu) {
        style |= WS_SYSMENU;
        if (iconsAllowed && (borderIcons_ & biMinimize)) style |= WS_MINIMIZEBOX;
        if (iconsAllowed && (borderIcons_ & biMaximize)) style |= WS_MAXIMIZEBOX;
    }
    return style;
}

std::uint32_t TCustomForm::FrameExStyle() const {
    using namespace platform;
    std::uint32_t ex = 0;
    if (borderStyle_ == TFormBorderStyle::bsDialog) ex |= WS_EX_DLGMODALFRAME;
    if (borderStyle_ == TFormBorderStyle::bsToolWindow ||
        borderStyle_ == TFormBorderStyle::bsSizeToolWin)
        ex |= WS_EX_TOOLWINDOW;
    if (formStyle_ == TFormStyle::fsStayOnTop) ex |= WS_EX_TOPMOST;
    return ex;
}

// Measures the frame by laying out a 1000 by 1000 window with the current styles and subtracting
// the client area that is left: a 984 by 962 client would mean a frame of 16 by 38. Default
// metrics are used when there is no current window system.
platform::Size TCustomForm::FrameExtra() const {
    platform::SystemMetrics metrics =
        WindowSystem::HasCurrent() ? Ws().Metrics() : platform::SystemMetrics{};
    platform::Size big{1000, 1000};
    platform::FrameLayout f =
        platform::ComputeFrameLayout(FrameStyle(), FrameExStyle(), big, metrics);
    return platform::Size{big.Width - f.Client.Width(), big.Height - f.Client.Height()};
}

int TCustomForm::FormClientWidth() const { return Width() - FrameExtra().Width; }
int TCustomForm::FormClientHeight() const { return Height() - FrameExtra().Height; }

// The requested client width is kept so that ApplyClientSize can rebuild the outer width when the
// frame changes.
void TCustomForm::SetClientWidth(int width) {
    clientWidth_ = width;
    SetWidth(width + FrameExtra().Width);
}

void TCustomForm::SetClientHeight(int height) {
    clientHeight_ = height;
    SetHeight(height + FrameExtra().Height);
}

// A stored size of -1 means no client size was set, and the outer size then stays as it is. This
// runs after a border style change and after loading, so the client area stays what was set while
// the frame around it changes.
void TCustomForm::ApplyClientSize() {
    platform::Size extra = FrameExtra();
    int w = clientWidth_ >= 0 ? clientWidth_ + extra.Width : Width();
    int h = clientHeight_ >= 0 ? clientHeight_ + extra.Height : Height();
    SetBounds(Left(), Top(), w, h);
}

// An existing window gets the new style only through SetStyle, SetExStyle and FrameChanged. Before
// the handle exists, CreateParams picks the style up.
void TCustomForm::SetBorderStyle(TFormBorderStyle style) {
    borderStyle_ = style;
    ApplyClientSize();
    if (HandleAllocated()) {
        Ws().SetStyle(Handle(), FrameStyle());
        Ws().SetExStyle(Handle(), FrameExStyle());
        Ws().FrameChanged(Handle());
    }
}

void TCustomForm::SetBorderIcons(TBorderIcons icons) {
    borderIcons_ = icons;
    if (HandleAllocated()) {
        Ws().SetStyle(Handle(), FrameStyle());
        Ws().FrameChanged(Handle());
    }
}

// Only the stay-on-top state is pushed to a live window. The extended style bit otherwise reaches
// the window through FrameExStyle.
void TCustomForm::SetFormStyle(TFormStyle style) {
    formStyle_ = style;
    if (HandleAllocated()) Ws().SetStayOnTop(Handle(), style == TFormStyle::fsStayOnTop);
}

void TCustomForm::Loaded() {
    TWinControl::Loaded();
    ApplyClientSize();
}

void TCustomForm::BoundsChanged() {}

// A form is always top-level, with no parent window. A form other than the main form is owned by
// the main form's window, but only if that window already exists when this handle is made.
void TCustomForm::CreateParams(platform::CreateParams& p) {
    TWinControl::CreateParams(p);
    p.Style = FrameStyle();
    p.ExStyle = FrameExStyle();
    p.Parent = platform::NullWindow;
    p.Bounds = BoundsRect();
    if (application && application->MainForm() && application->MainForm() != this &&
        application->MainForm()->HandleAllocated())
        p.Owner = application->MainForm()->Handle();
}

// Requires the handle, the Visible flag and the window system's own visibility all to agree.
bool TCustomForm::Showing() const {
    return HandleAllocated() && Visible() &&
           Ws().IsWindowVisible(const_cast<TCustomForm*>(this)->Handle());
}

bool TCustomForm::Active() const {
    return HandleAllocated() && Ws().GetActiveWindow() == const_cast<TCustomForm*>(this)->Handle();
}

// Only the screen-centre and desktop-centre positions move the form; every other position leaves
// the bounds alone. On a 1920 by 1080 screen, a 320 by 240 form goes to 800, 420.
void TCustomForm::PlaceOnScreen() {
    platform::Size screen = Ws().GetBackend().ScreenSize();
    if (position_ == TPosition::poScreenCenter || position_ == TPosition::poDesktopCenter)
        SetBounds((screen.Width - Width()) / 2, (screen.Height - Height()) / 2, Width(), Height());
}

void TCustomForm::SetVisible(bool visible) {
    // Nothing to do when hiding a hidden form or showing a form already on screen. A form that is
    // Visible but whose window is not showing goes on to show it.
    if (visible == Visible() && (!visible || Showing())) return;
    if (visible) {
        bool first = !HandleAllocated();
        // The form is placed only on its first showing, before its window exists, so later
        // showings keep their bounds.
        if (first) PlaceOnScreen();
        HandleNeeded();
        TControl::SetVisible(true);
        // The form's own set-up (its stored position among it) happens before it appears.
        OnShow(this);
        // OnShow may hide the form again, and then the window is never shown.
        if (!Visible()) return;
        Ws().ShowWindow(Handle(), true);
    } else {
        TControl::SetVisible(false);
        if (HandleAllocated()) Ws().ShowWindow(Handle(), false);
        // OnHide fires after the window is hidden.
        OnHide(this);
    }
}

void TCustomForm::DoCreate() {
    try {
        OnCreate(this);
    } catch (const std::exception& e) {
        ControlHooks::HandleException(e);
    }
}

bool TCustomForm::CloseQuery() {
    bool canClose = true;
    OnCloseQuery(this, canClose);
    return canClose;
}

// A modal form only sets mrCancel, and only when CloseQuery allows it, which ends ShowModal's
// loop. For other forms, OnClose gets caFree as the default for the main form and caHide
// otherwise; caNone stops the close.
void TCustomForm::Close() {
    if (modal_) {
        if (CloseQuery()) modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    bool isMain = application && application->MainForm() == this;
    TCloseAction action = isMain ? TCloseAction::caFree : TCloseAction::caHide;
    OnClose(this, action);
    if (action == TCloseAction::caNone) return;
    // For the main form, any action except caNone hides it and ends the program, whatever action
    // OnClose chose.
    if (isMain) {
        Hide();
        application->Terminate();
        return;
    }
    switch (action) {
        case TCloseAction::caHide: Hide(); break;
        case TCloseAction::caMinimize: Ws().Minimize(Handle()); break;
        case TCloseAction::caFree: Release(); break;
        default: break;
    }
}

// Runs until ModalResult is set or the form stops showing. A form closed without a result reports
// mrCancel.
int TCustomForm::ShowModal() {
    modal_ = true;
    modalResult_ = mrNone;
    // Every other window of the program waits until this one is done.
    std::vector<platform::WindowHandle> disabled;
    // Only windows that are visible and enabled now are disabled and remembered, so windows that
    // were already disabled stay disabled afterwards. The form's own window is skipped.
    for (platform::WindowHandle top : Ws().TopLevelWindows())
        if (Ws().IsVisible(top) && Ws().IsEnabled(top) && (!HandleAllocated() || top != Handle())) {
            Ws().EnableWindow(top, false);
            disabled.push_back(top);
        }
    platform::WindowHandle previous = Ws().GetActiveWindow();
    Show();
    Ws().RunModalLoop([this] { return modalResult_ != mrNone || !Showing(); });
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
    // Windows destroyed during the loop are skipped, and the window that was active before gets
    // the activation back.
    for (platform::WindowHandle h : disabled)
        if (Ws().IsWindow(h)) Ws().EnableWindow(h, true);
    Hide();
    if (Ws().IsWindow(previous)) Ws().SetActiveWindow(previous);
    modal_ = false;
    return modalResult_;
}

// Posts CM_RELEASE instead of deleting now. Dispatch deletes the form when the message arrives,
// after the calling handler has returned.
void TCustomForm::Release() { Ws().PostMessage(Handle(), CM_RELEASE, 0, 0); }

TSystemMenu& TCustomForm::SystemMenu() {
    // Made on first use, with this form given as its owner.
    if (!systemMenu_) systemMenu_ = new TSystemMenu(this, *this);
    return *systemMenu_;
}

// The plain frame's system menu: the icon opens it below itself, a right click on the caption
// at the pointer, a double click on the icon closes the form.
bool TCustomForm::HandlePlainSystemMenu(TMessage& m) {
    // The hit-test code comes in WParam, and the pointer's screen position comes in LParam.
    const auto hit = int(m.WParam);
    const platform::Point screen{platform::GetXLParam(m.LParam), platform::GetYLParam(m.LParam)};
    if (m.Msg == platform::WM_NCRBUTTONUP &&
        (hit == platform::HTCAPTION || hit == platform::HTSYSMENU)) {
        SystemMenu().ShowAt(screen);
        return true;
    }
    if (hit != platform::HTSYSMENU) return false;
    if (m.Msg == platform::WM_NCLBUTTONDBLCLK) {
        Ws().PostMessage(Handle(), platform::WM_SYSCOMMAND, platform::SC_CLOSE, 0);
        return true;
    }
    if (m.Msg != platform::WM_NCLBUTTONDOWN) return false;
    // The icon's rectangle is computed from the window's current style and size and then moved to
    // screen coordinates, so the menu opens below the icon.
    platform::WindowSystem& ws = Ws();
    const platform::Rect window = ws.GetWindowRect(Handle());
    const platform::FrameLayout frame =
        platform::ComputeFrameLayout(ws.GetStyle(Handle()), ws.GetExStyle(Handle()),
                                     platform::Size{window.Width(), window.Height()}, ws.Metrics());
    SystemMenu().ShowFromIcon(frame.Icon.Offset(window.Left, window.Top));
    return true;
}

void TCustomForm::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case platform::WM_CLOSE: Close(); return;
        // Frees a form asked for by Release; nothing of this object may be touched after the
        // delete.
        case CM_RELEASE: delete this; return;
        case platform::WM_NCLBUTTONDOWN:
        case platform::WM_NCLBUTTONDBLCLK:
        case platform::WM_NCRBUTTONUP:
            if (HandlePlainSystemMenu(m)) return;
            TWinControl::Dispatch(m);
            return;
        case platform::WM_ACTIVATE:
            TWinControl::Dispatch(m);
            // On deactivation, any hint is cancelled before OnDeactivate runs, provided an
            // application exists.
            if (platform::LoWord(m.WParam) == platform::WA_INACTIVE) {
                if (TApplication::HasInstance()) Application().CancelHint();
                OnDeactivate(this);
            } else
                OnActivate(this);
            return;
        case platform::WM_MOVE:
        case platform::WM_SIZE: {
            TWinControl::Dispatch(m);
            // When the window's rectangle differs from the recorded bounds, only TControl's bounds
            // are updated.
            platform::Rect r = Ws().GetWindowRectLocal(Handle());
            // Follow moves made by the user (caption dragging) without moving the window again.
            if (r != BoundsRect()) TControl::SetBounds(r.Left, r.Top, r.Width(), r.Height());
            return;
        }
        default: TWinControl::Dispatch(m);
    }
}

// --- TApplication -------------------------------------------------------------------------------

TApplication::TApplication() : TComponent(nullptr) {
    // Only one application object may exist at a time.
    if (application) throw Exception("The application object exists already");
    application = this;
    // Each hook is bound to this object and is cleared again in the destructor.
    ControlHooks::OnException = [this](const std::exception& e) { HandleException(e); };
    ControlHooks::OnMouseEnter = [this](TControl* c) { MouseEntered(c); };
    ControlHooks::OnMouseLeave = [this](TControl* c) { MouseLeft(c); };
    // A press on the control, or the form losing the activation, puts the hint away.
    ControlHooks::OnMousePress = [this](TControl*) { EndHintVisit(); };
    ControlHooks::OnControlDestroyed = [this](TControl* c) {
        if (c == hintControl_) CancelHint();
        if (c == pointerControl_) pointerControl_ = nullptr;
    };
    ControlHooks::OnHintChanged = [this](TControl* c) { HintChanged(c); };
    // Returns false when the control has no popup menu or the menu does not pop up automatically.
    // Otherwise the menu is told its control first and then opens at the given point.
    ControlHooks::OnContextMenu = [](TControl* c, platform::Point p) {
        TPopupMenu* menu = c->PopupMenu();
        if (!menu || !menu->AutoPopup()) return false;
        menu->SetPopupComponent(c);
        menu->Popup(p.X, p.Y);
        return true;
    };
}

// The hint is cancelled and its window destroyed first. The hooks stay installed until the
// components are gone, so any hook a component calls while it is destroyed still reaches this
// object.
TApplication::~TApplication() {
    CancelHint();
    hintWindow_.reset();
    DestroyComponents();
    ControlHooks::OnException = nullptr;
    ControlHooks::OnMouseEnter = nullptr;
    ControlHooks::OnMouseLeave = nullptr;
    ControlHooks::OnMousePress = nullptr;
    ControlHooks::OnControlDestroyed = nullptr;
    ControlHooks::OnHintChanged = nullptr;
    ControlHooks::OnContextMenu = nullptr;
    application = nullptr;
}

TApplication& TApplication::Instance() {
    if (!application) throw Exception("No application object");
    return *application;
}

bool TApplication::HasInstance() { return application != nullptr; }

TApplication& Application() { return TApplication::Instance(); }

// The exit code is whatever the window system's loop returns; Terminate posts quit code 0.
int TApplication::Run() {
    if (mainForm_) mainForm_->Show();
    return Ws().Run();
}

void TApplication::Terminate() { Ws().PostQuitMessage(0); }
bool TApplication::Terminated() const { return Ws().QuitRequested(); }
void TApplication::ProcessMessages() { Ws().ProcessPending(); }

// Appends a full stop when the last byte sorts after '.'. "Failed" becomes "Failed.", while
// "Failed." and "Failed!" stay as they are because '!' sorts before '.'. Empty text stays empty.
std::string TApplication::WithFullStop(const std::string& text) {
    if (text.empty()) return text;
    unsigned char last = static_cast<unsigned char>(text.back());
    return last > '.' ? text + "." : text;
}

void TApplication::HandleException(const std::exception& e) {
    // An abort is a deliberate, silent stop.
    if (dynamic_cast<const EAbort*>(&e)) return;
    ShowException(e.what());
}

// Uses ErrorBox when it is set and the standard error box otherwise, with the application title as
// the caption.
void TApplication::ShowException(const std::string& message) {
    std::string text = WithFullStop(message);
    if (ErrorBox)
        ErrorBox(text, title_);
    else
        ShowErrorBox(text, title_);
}

// --- hints ------------------------------------------------------------------------------------------

void TApplication::MouseEntered(TControl* control) {
    // Entering the control that is already the hint control does nothing, so a hint put away by
    // EndHintVisit stays away while the pointer remains on that control.
    pointerControl_ = control;
    if (control == hintControl_) return;
    CancelHint();
    // A hint starts only when hints are on for both the application and the control and the
    // control has hint text. It appears after HintPause milliseconds.
    if (!showHint_ || !control->ShowHint() || control->Hint().empty()) return;
    hintControl_ = control;
    hintTimer_ = Ws().SetTimer(platform::NullWindow, 0, unsigned(hintPause_),
                               [this](platform::WindowHandle, std::uintptr_t) { ShowHintNow(); });
}

void TApplication::MouseLeft(TControl* control) {
    if (control == pointerControl_) pointerControl_ = nullptr;
    if (control == hintControl_) CancelHint();
}

void TApplication::HintChanged(TControl* control) {
    // Ignored unless the control is the one under the pointer. CancelHint runs first so that
    // MouseEntered treats the control as newly entered.
    if (control != pointerControl_) return;
    const bool showing = HintVisible();
    CancelHint();
    MouseEntered(control);
    // The pointer moved on within a control whose hint shows: the new text takes its place.
    if (showing && hintControl_ == control) ShowHintNow();
}

void TApplication::ShowHintNow() {
    // The pause timer is stopped before the hint appears, and a second timer then hides the hint
    // after HintHidePause milliseconds.
    Ws().KillTimer(platform::NullWindow, hintTimer_);
    hintTimer_ = 0;
    // Nothing is shown if the hint was cancelled in the meantime.
    if (!hintControl_) return;
    if (!hintWindow_) hintWindow_ = std::make_unique<THintWindow>(nullptr);
    hintWindow_->ActivateHintAt(Ws().GetCursorPos(), hintControl_->Hint());
    hintTimer_ = Ws().SetTimer(platform::NullWindow, 0, unsigned(hintHidePause_),
                               [this](platform::WindowHandle, std::uintptr_t) { EndHintVisit(); });
}

void TApplication::EndHintVisit() {
    // The control stays the hint control, so the hint does not come back until the pointer
    // leaves it and comes again.
    TControl* keep = hintControl_;
    CancelHint();
    hintControl_ = keep;
}

void TApplication::SetShowHint(bool v) {
    showHint_ = v;
    if (!v) EndHintVisit();
}

// Stops any pending timer, forgets the hint control and releases the hint window's handle, keeping
// the window object for later use.
void TApplication::CancelHint() {
    if (hintTimer_) Ws().KillTimer(platform::NullWindow, hintTimer_);
    hintTimer_ = 0;
    hintControl_ = nullptr;
    if (hintWindow_) hintWindow_->ReleaseHandle();
}

bool TApplication::HintVisible() const { return hintWindow_ && hintWindow_->IsShowing(); }

}  // namespace framework
