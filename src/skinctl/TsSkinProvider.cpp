/*
 * Skins a form's frame by replacing the form's window procedure. One provider per form is kept in
 * a static map and in the global provider list. Proc handles skin commands and, while the frame is
 * painted, frame messages here, and passes the rest to the saved procedure. The frame is composed
 * from facts and a caption layout into the skin data's paint cache, composed again when stale or
 * resized, and blitted on non-client paint. Caption buttons and title-bar items track hot and
 * pressed states, and the buttons post system commands.
 */
#include "skinctl/TsSkinProvider.h"

#include <algorithm>
#include <unordered_map>

#include "framework/CurrentWindowSystem.h"
#include "framework/Exceptions.h"
#include "framework/IdentMap.h"
#include "framework/PropertyTable.h"
#include "platform/DefaultIcon.h"
#include "platform/FrameLayout.h"
#include "platform/MessagePayload.h"
#include "platform/WindowSystem.h"
#include "skin/BackgroundRequest.h"
#include "skin/CtrlSkinData.h"
#include "skin/LogicalPixels.h"
#include "skin/SkinCommandPayload.h"
#include "skin/SkinGlobals.h"
#include "skin/SkinManager.h"
#include "skinctl/ControlAdapter.h"
#include "skinctl/CornerRegion.h"
#include "skinctl/SkinnedFace.h"
#include "skinctl/SkinnedMenus.h"
#include "skinctl/TitleBarPainter.h"
#include "skinctl/TitleItemFade.h"
#include "skinctl/TsSystemMenu.h"
#include "skinctl/TsTitleBar.h"

namespace skinctl {

using framework::Ws;

using framework::TCustomForm;
using framework::TMessage;
using platform::Point;
using platform::Rect;
using platform::WindowSystem;

namespace {

// Maps each form to its provider: Of looks entries up, Install adds them and Uninstall removes
// them.
std::unordered_map<const TCustomForm*, TsSkinProvider*>& Providers() {
    static std::unordered_map<const TCustomForm*, TsSkinProvider*> providers;
    return providers;
}

// Removes every occurrence of the form from the global provider list.
void ForgetProviderForm(TCustomForm* form) {
    auto& forms = skin::SkinGlobals::ProviderForms;
    forms.erase(std::remove(forms.begin(), forms.end(), form), forms.end());
}

bool IsCaptionButtonHit(int hit) {
    return hit == platform::HTCLOSE || hit == platform::HTMAXBUTTON ||
           hit == platform::HTMINBUTTON || hit == platform::HTHELP;
}

// Caption items answer hit codes from here on, one per item.
constexpr int FirstItemHit = 2000;

// Any hit at or above FirstItemHit is a title-bar item, whose index is hit minus FirstItemHit:
// 2003 is item 3.
bool IsItemHit(int hit) { return hit >= FirstItemHit; }

// Single and sizeable borders count as big frames: they get big button images, the icon, and
// working min and max buttons.
bool BigFrame(const TCustomForm& form) {
    return form.BorderStyle() == framework::TFormBorderStyle::bsSingle ||
           form.BorderStyle() == framework::TFormBorderStyle::bsSizeable;
}

}  // namespace

// --- life ------------------------------------------------------------------------------------

TsSkinProvider::TsSkinProvider(framework::TComponent* owner) : framework::TComponent(owner) {
    form_ = dynamic_cast<TCustomForm*>(owner);
    // The owner must be a form; any other owner aborts construction.
    if (!form_) throw framework::EAbort("TsSkinProvider component may be used with forms only!");
    skinData_ = std::make_unique<skin::TsCommonData>(nullptr, skin::KindSkinProvider);
    skinData_->SetSkinSection("FORM");
    // Each caption button is tied to the hit code it answers, which ButtonFor and
    // RunCaptionCommand match on.
    buttons_[cbClose].Hit = platform::HTCLOSE;
    buttons_[cbMaximize].Hit = platform::HTMAXBUTTON;
    buttons_[cbMinimize].Hit = platform::HTMINBUTTON;
    buttons_[cbHelp].Hit = platform::HTHELP;
    if (TsSkinProvider* existing = Of(*form_)) {
        // A provider made by the skinning hook gives way to one made on purpose; any other
        // one stays, and this one does nothing.
        if (!existing->automatic_) {
            // An inert provider never installs, and its destructor skips Uninstall.
            inert_ = true;
            return;
        }
        // Deleting the automatic provider runs its destructor, which uninstalls it and removes its
        // map entry before this one installs.
        delete existing;
    }
    Install();
}

TsSkinProvider::~TsSkinProvider() {
    if (!inert_) Uninstall();
}

TsSkinProvider* TsSkinProvider::CreateForForm(TCustomForm& form) {
    // Constructed with the form as owner, so it installs, or stays inert beside a deliberate
    // provider, before it is marked automatic.
    auto* provider = new TsSkinProvider(&form);
    provider->automatic_ = true;
    provider->useGlobalColor_ = false;
    // The last TsTitleBar among the form's components becomes the title bar.
    for (framework::TComponent* component : form.Components())
        if (auto* bar = dynamic_cast<TsTitleBar*>(component)) provider->titleBar_ = bar;
    // A form that already has a handle is redrawn at once so the skinned frame appears.
    if (form.HandleAllocated()) {
        Ws().RedrawAll(form.Handle());
        Ws().UpdateWindow(form.Handle());
    }
    return provider;
}

TsSkinProvider* TsSkinProvider::Of(TCustomForm& form) {
    const auto it = Providers().find(&form);
    return it == Providers().end() ? nullptr : it->second;
}

void TsSkinProvider::Install() {
    // The life watch is taken so that Uninstall can tell later whether the form still exists.
    formLife_ = form_->Life();
    // The previous window procedure is kept for PassOn and restored by Uninstall.
    savedProc_ = form_->WindowProc;
    form_->WindowProc = [this](TMessage& m) { Proc(m); };
    Providers()[form_] = this;
    skin::SkinGlobals::ProviderForms.push_back(form_);
    skinData_->UpdateIndexes();
    // Stale makes the first paint compose the frame.
    stale_ = true;
}

void TsSkinProvider::Uninstall() {
    Providers().erase(form_);
    ForgetProviderForm(form_);
    adapter_.reset();
    // The fades call back into this provider.
    if (titleBar_)
        for (int i = 0; i < titleBar_->Items().Count(); ++i) titleBar_->Item(i).Fade().Close();
    // The form may be half gone already when its components are freed after it.
    if (!formLife_.Alive()) return;
    form_->WindowProc = savedProc_;
    // Dropping the region and redrawing need both a handle and a current window system.
    if (form_->HandleAllocated() && WindowSystem::HasCurrent()) {
        DropRegion();
        Ws().RedrawAll(form_->Handle());
    }
}

void TsSkinProvider::Notification(framework::TComponent* component,
                                  framework::TOperation operation) {
    framework::TComponent::Notification(component, operation);
    // Only removals matter: pointers to a freed title bar or system menu are cleared.
    if (operation != framework::TOperation::opRemove) return;
    if (component == titleBar_) titleBar_ = nullptr;
    if (component == systemMenu_) systemMenu_ = nullptr;
}

// --- properties --------------------------------------------------------------------------------

void TsSkinProvider::SetCaptionAlignment(framework::TAlignment a) {
    captionAlignment_ = a;
    stale_ = true;
}

void TsSkinProvider::SetDrawNonClientArea(bool v) {
    drawNonClientArea_ = v;
    stale_ = true;
    // Turning frame painting off also drops any corner region the frame set.
    if (!v && form_->HandleAllocated()) DropRegion();
}

void TsSkinProvider::SetShowAppIcon(bool v) {
    showAppIcon_ = v;
    stale_ = true;
}

void TsSkinProvider::SetTitleSkin(const std::string& s) {
    titleSkin_ = s;
    // The cached section index is reset, so UpdateFacts looks up the new name.
    titleSection_ = -1;
    stale_ = true;
}

void TsSkinProvider::SetTitleBar(TsTitleBar* bar) {
    titleBar_ = bar;
    stale_ = true;
}

const framework::PropertyTable& TsSkinProvider::Properties() const { return ClassProperties(); }

const framework::PropertyTable& TsSkinProvider::ClassProperties() {
    // Built once on first use; CaptionAlignment maps its three names, in order, onto TAlignment.
    static const framework::PropertyTable table = [] {
        framework::PropertyTable t(framework::TComponent::ClassProperties());
        using P = TsSkinProvider;
        t.Bool("AllowAnimation", &P::AllowAnimation, &P::SetAllowAnimation, true);
        const auto alignments =
            framework::IdentMap::Sequence({"taLeftJustify", "taRightJustify", "taCenter"});
        t.Enum("CaptionAlignment", &P::CaptionAlignment, &P::SetCaptionAlignment,
               framework::TAlignment::taLeftJustify, alignments);
        t.Bool("DrawNonClientArea", &P::DrawNonClientArea, &P::SetDrawNonClientArea, true);
        t.Bool("DrawClientArea", &P::DrawClientArea, &P::SetDrawClientArea, true);
        t.Object("SkinData", &P::SkinData);
        t.Bool("MakeSkinMenu", &P::MakeSkinMenu, &P::SetMakeSkinMenu, false);
        t.String("MenuLineSkin", &P::MenuLineSkin, &P::SetMenuLineSkin);
        t.Bool("ScreenSnap", &P::ScreenSnap, &P::SetScreenSnap, false);
        t.Int("SnapBuffer", &P::SnapBuffer, &P::SetSnapBuffer, 10);
        t.Bool("ShowAppIcon", &P::ShowAppIcon, &P::SetShowAppIcon, true);
        t.String("TitleSkin", &P::TitleSkin, &P::SetTitleSkin);
        t.Bool("UseGlobalColor", &P::UseGlobalColor, &P::SetUseGlobalColor, true);
        t.Component("TitleBar", &P::TitleBar, &P::SetTitleBar);
        return t;
    }();
    return table;
}

// --- messages ----------------------------------------------------------------------------------

bool TsSkinProvider::PaintsFrame() const {
    // True only when not inert, frame painting is on, a manager is active with a loaded skin, the
    // data is skinned and the form has a handle; every frame path checks this.
    const skin::TsSkinManager* manager = skinData_->SkinManager();
    return !inert_ && drawNonClientArea_ && manager && manager->Active() &&
           manager->SkinData().IsLoaded && skinData_->IsSkinned() && form_->HandleAllocated();
}

void TsSkinProvider::PassOn(TMessage& m) {
    // Without a saved procedure the message is dropped.
    if (savedProc_) savedProc_(m);
}

void TsSkinProvider::Proc(TMessage& m) {
    // A skin command handled here stops; an unhandled one is passed on without the frame handling,
    // and so is every message while the frame is not painted.
    if (m.Msg == skin::SkinCommand && HandleSkinCommand(m)) return;
    if (m.Msg == skin::SkinCommand || !PaintsFrame() || !HandleSkinned(m)) PassOn(m);
}

bool TsSkinProvider::HandleSkinned(TMessage& m) {
    const platform::WindowHandle h = form_->Handle();
    switch (m.Msg) {
        case platform::WM_NCHITTEST:
            // Set-up (system menu, buttons, adapter, menus, region) waits for the first hit test
            // or non-client paint.
            FinishSetUp();
            m.Result = HitTest(WindowPointOfScreen(m.LParam));
            return true;
        case platform::WM_NCPAINT:
            FinishSetUp();
            PaintNonClient();
            return true;
        case platform::WM_NCACTIVATE: {
            // Activation changes the title's look, so the frame is marked stale; the hot element
            // is cleared only when activation really changed.
            const bool wasActive = active_;
            active_ = m.WParam != 0;
            stale_ = true;
            // The saved procedure still sees activation, and the non-client area is then
            // invalidated for the skin to repaint.
            PassOn(m);
            if (wasActive != active_) SetHot(0);
            Ws().InvalidateNonClient(h);
            return true;
        }
        case platform::WM_ACTIVATE:
            PassOn(m);
            SetHot(0);
            return true;
        // A text change only recomposes; a size change also works out the corner region again.
        case platform::WM_SETTEXT:
        case platform::WM_SIZE:
            PassOn(m);
            stale_ = true;
            if (m.Msg != platform::WM_SETTEXT) UpdateRegion();
            Ws().InvalidateNonClient(h);
            return true;
        case platform::WM_ERASEBKGND:
            // Returning false lets the saved procedure erase when client drawing is off.
            if (!drawClientArea_) return false;
            EraseClient(m);
            return true;
        case platform::WM_NCMOUSEMOVE: NcMouseMove(m); return true;
        case platform::WM_NCLBUTTONDOWN: return NcButtonDown(m);
        case platform::WM_NCLBUTTONDBLCLK: return NcDoubleClick(m);
        case platform::WM_NCLBUTTONUP:
            // A release over a title-bar item goes to the bar with the item index; other releases
            // fall through to the pressed-button handling.
            if (IsItemHit(int(m.WParam)) && titleBar_) {
                titleBar_->MouseUp(int(m.WParam) - FirstItemHit);
                return true;
            }
            [[fallthrough]];
        case platform::WM_LBUTTONUP:
            // Only a press the caption took counts; any other release is passed on.
            if (!pressed_) return false;
            // The client release comes in client coordinates and the non-client one in screen
            // coordinates; both are turned into window coordinates.
            PressedRelease(m.Msg == platform::WM_LBUTTONUP ? WindowPointOfClient(m.LParam)
                                                           : WindowPointOfScreen(m.LParam));
            return true;
        case platform::WM_MOUSEMOVE:
            // While a button is held, moves light or dim it by whether the pointer is inside it.
            if (pressed_) {
                PressedMove(WindowPointOfClient(m.LParam));
                return true;
            }
            // A move in the client area clears any hot caption element and still reaches the form.
            SetHot(0);
            return false;
        case platform::WM_CAPTURECHANGED:
            // Losing capture to another window drops the press; the capture change from our own
            // release is ignored through releasingCapture_.
            if (pressed_ && !releasingCapture_) ClearHotAndPressed();
            return false;
        case platform::WM_MOUSELEAVE: MouseLeft(); return false;
        case framework::CM_MOUSELEAVE: ClearHotAndPressed(); return false;
        case platform::WM_SYSCOMMAND:
            // When AnimateMinimizing returns true, passing the command on is left to its callback,
            // which holds a copy of the message; false lets Proc pass it on at once.
            return allowAnimation_ &&
                   AnimateMinimizing(minimizeAnimation_, h,
                                     skinData_->SkinManager()->AnimEffects().Minimizing(), m.WParam,
                                     [this, m]() mutable { PassOn(m); });
        // Right presses on the caption or icon are swallowed, so the system menu opens only on
        // release, from the provider's menu.
        case platform::WM_NCRBUTTONDOWN:
            return int(m.WParam) == platform::HTCAPTION || int(m.WParam) == platform::HTSYSMENU;
        case platform::WM_NCRBUTTONUP:
            if (int(m.WParam) != platform::HTCAPTION && int(m.WParam) != platform::HTSYSMENU)
                return false;
            // The release point is in screen coordinates and is used as it is.
            OpenSystemMenuAt(Point{platform::GetXLParam(m.LParam), platform::GetYLParam(m.LParam)});
            return true;
        default: return false;
    }
}

bool TsSkinProvider::HandleSkinCommand(TMessage& m) {
    switch (skin::SkinCommandOf(m.WParam)) {
        case skin::cmdIsHandled:
        // Both queries are answered with 1 and stop here.
        case skin::cmdGetFormProvider: m.Result = 1; return true;
        case skin::cmdNewSkin:
            skinData_->CommonMessage(m);
            // A new skin invalidates the cached section indexes; buttons are rebuilt only once
            // set-up has run.
            titleSection_ = captionSection_ = -1;
            stale_ = true;
            if (setUp_) UpdateButtons();
            if (adapter_) adapter_->Walk();
            SkinFormMenus(*form_);
            // The form sees the command after the provider has updated, and then the region and a
            // full redraw follow.
            PassOn(m);
            if (form_->HandleAllocated()) {
                UpdateRegion();
                Ws().RedrawAll(form_->Handle());
            }
            return true;
        case skin::cmdRemoveSkin:
            skinData_->CommonMessage(m);
            // Hot and pressed states and the cache are dropped before the adapter removes its skin
            // and is freed.
            ClearHotAndPressed();
            skinData_->PaintCache.reset();
            if (adapter_) adapter_->RemoveSkin();
            adapter_.reset();
            UnskinFormMenus(*form_);
            PassOn(m);
            if (form_->HandleAllocated()) {
                DropRegion();
                Ws().RedrawAll(form_->Handle());
            }
            return true;
        case skin::cmdRefresh:
            skinData_->CommonMessage(m);
            stale_ = true;
            if (adapter_) adapter_->Walk();
            PassOn(m);
            if (form_->HandleAllocated()) Ws().RedrawAll(form_->Handle());
            return true;
        case skin::cmdMouseLeaveActive: ClearHotAndPressed(); return true;
        case skin::cmdTitleBarChanged:
            // An LParam of 1 recomposes the frame; any other value only repaints it.
            if (m.LParam == 1) stale_ = true;
            if (form_->HandleAllocated()) {
                Ws().InvalidateNonClient(form_->Handle());
                Ws().UpdateWindow(form_->Handle());
            }
            return true;
        case skin::cmdBackgroundRequest: {
            // Unhandled while the frame is not painted, so Proc passes the request on.
            if (!PaintsFrame()) return false;
            ComposeIfStale();
            auto* request = skin::SkinCommandLParamOf<skin::cmdBackgroundRequest>(m.LParam);
            // Children ask in client coordinates; the cache holds the whole window.
            const Rect client = Ws().GetClientArea(form_->Handle());
            // With the client area at (8, 31) in the window, a child's point (10, 5) becomes (18,
            // 36) in the cache.
            request->X += client.Left;
            request->Y += client.Top;
            skin::AnswerBackgroundRequest(*skinData_, *request);
            return true;
        }
        case skin::cmdGetBgColor:
            if (!PaintsFrame()) return false;
            // The control colour goes back in Result, which is what TsLabel's ColorBehind reads
            // from a parent.
            m.Result = platform::LRESULT(skinData_->ControlColor(0));
            return true;
        default: return false;
    }
}

void TsSkinProvider::FinishSetUp() {
    // Runs once; later calls return at once.
    if (setUp_) return;
    setUp_ = true;
    systemMenu_ = new TsSystemMenu(this, *form_);
    UpdateButtons();
    adapter_ = std::make_unique<TvlCtrlAdapter>(*this);
    adapter_->Walk();
    SkinFormMenus(*form_);
    UpdateRegion();
}

// --- the frame ---------------------------------------------------------------------------------

void TsSkinProvider::UpdateButtons() {
    const skin::TsSkinManager* manager = skinData_->SkinManager();
    // Without a manager nothing changes.
    if (!manager) return;
    const std::uint32_t style = Ws().GetStyle(form_->Handle());
    UpdateButtonVisibility(style);
    UpdateButtonImages(manager->Tables(), style);
    // All button states and the hot and pressed hits reset, because visibility and masks may have
    // changed.
    for (CaptionButton& b : buttons_) b.State = 0;
    hot_ = pressed_ = 0;
    stale_ = true;
}

// Which buttons the frame shows and which of them work, from the form's border icons.
void TsSkinProvider::UpdateButtonVisibility(std::uint32_t style) {
    const framework::TBorderIcons icons = form_->BorderIcons();
    const bool minimized = (style & platform::WS_MINIMIZE) != 0;
    const bool big = BigFrame(*form_);
    const bool sys = (icons & framework::biSystemMenu) != 0;
    const bool isMain =
        framework::TApplication::HasInstance() && framework::Application().MainForm() == form_;
    CaptionButton& max = buttons_[cbMaximize];
    CaptionButton& min = buttons_[cbMinimize];
    buttons_[cbClose].Visible = sys;
    // Max and min show only with the system menu, their border icon, and a big frame or a
    // minimized window; max works only on a big frame.
    max.Visible = sys && (icons & framework::biMaximize) && (big || minimized);
    max.Enabled = big && (icons & framework::biMaximize);
    min.Visible = sys && (icons & framework::biMinimize) && (big || minimized);
    // Minimize is disabled for a minimized window that is not the main form.
    min.Enabled = (icons & framework::biMinimize) && !(minimized && !isMain);
    buttons_[cbHelp].Visible = sys && (icons & framework::biHelp);
}

// The skin's images of the buttons: big ones for a single or sizeable frame, small ones for
// the others when the skin has them; the restore image in place of a state the window is in.
void TsSkinProvider::UpdateButtonImages(const skin::SkinTables& tables, std::uint32_t style) {
    const bool minimized = (style & platform::WS_MINIMIZE) != 0;
    const bool maximized = (style & platform::WS_MAXIMIZE) != 0;
    const int g = tables.Indexes.GlobalInfo;
    // Masks are looked up by name in the global info section; a negative index means the skin
    // lacks that image.
    auto find = [&](const char* key) { return tables.FindMask(g, "GLOBALINFO", key); };
    auto either = [&](const char* key, const char* fallback) {
        const int mask = find(key);
        return mask >= 0 ? mask : find(fallback);
    };
    // Small images are used only off big frames, and only when the skin has a small close image.
    const bool small = !BigFrame(*form_) && find("SICONCLOSE") >= 0;
    for (CaptionButton& b : buttons_) b.Big = !small;
    const char* prefix = small ? "S" : "B";
    auto key = [&](const char* name) { return std::string(prefix) + name; };
    // On a big frame, a close button with no min or max beside it uses the alone image when the
    // skin has one, otherwise the normal big close.
    const bool alone = !buttons_[cbMaximize].Visible && !buttons_[cbMinimize].Visible;
    buttons_[cbClose].Mask =
        small || !alone ? find(key("ICONCLOSE").c_str()) : either("BICLOSEALONE", "BICONCLOSE");
    // A minimized window shows the restore image in the minimize slot, and a maximized one in the
    // maximize slot.
    buttons_[cbMinimize].Mask = find(key(minimized ? "ICONNORM" : "ICONMIN").c_str());
    buttons_[cbMaximize].Mask = find(key(maximized ? "ICONNORM" : "ICONMAX").c_str());
    buttons_[cbHelp].Mask = either(key("ICONHELP").c_str(), "BICONHELP");
    const CaptionButton& close = buttons_[cbClose];
    // Every button takes the close image's height; widths come from each mask, or
    // PlainCaptionButtonSize without one.
    const int height =
        tables.ValidMask(close.Mask) ? tables.MaskStateHeight(close.Mask) : PlainCaptionButtonSize;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const int mask = buttons_[i].Mask;
        buttonSizes_[i] = platform::Size{
            tables.ValidMask(mask) ? tables.MaskStateWidth(mask) : PlainCaptionButtonSize, height};
    }
}

void TsSkinProvider::UpdateFacts() {
    const platform::WindowHandle h = form_->Handle();
    const Rect window = Ws().GetWindowRect(h);
    const std::uint32_t style = Ws().GetStyle(h);
    const platform::SystemMetrics& metrics = Ws().Metrics();
    const platform::Size size{window.Width(), window.Height()};
    // The plain layout for the window's styles gives the border sizes; a caption height is counted
    // only when that layout has a caption.
    const platform::FrameLayout plain =
        platform::ComputeFrameLayout(style, Ws().GetExStyle(h), size, metrics);
    const skin::SkinTables& tables = skinData_->SkinManager()->Tables();
    const skin::TsSkinData& globals = tables.SkinData;

    // Section indexes are looked up lazily and kept until a new skin or TitleSkin resets them to
    // -1; an empty TitleSkin means FORMTITLE.
    if (titleSection_ < 0)
        titleSection_ = tables.FindSection(titleSkin_.empty() ? "FORMTITLE" : titleSkin_);
    if (captionSection_ < 0) captionSection_ = tables.FindSection("CAPTION");

    // The facts are rebuilt from scratch each time, so no old value lingers.
    facts_ = CaptionFacts{};
    facts_.Window = size;
    facts_.Border = plain.Frame;
    facts_.CaptionHeight = plain.Caption.IsEmpty() ? 0 : metrics.CaptionHeight;
    facts_.Maximized = (style & platform::WS_MAXIMIZE) != 0;
    // The icon shows only when asked for, on a big frame with a system menu.
    facts_.ShowIcon =
        showAppIcon_ && BigFrame(*form_) && (form_->BorderIcons() & framework::biSystemMenu);
    facts_.IconLeftMargin = globals.BILeftMargin;
    facts_.RightMargin = globals.BIRightMargin;
    facts_.Spacing = globals.BISpacing;
    // A BIVAlign of 1 puts the buttons at the top.
    facts_.AlignButtonsTop = globals.BIVAlign == 1;
    facts_.HasCaptionSection = tables.ValidSection(captionSection_);
    if (titleBar_) {
        facts_.HasTitleBar = true;
        facts_.TitleBarLeftWidth = titleBar_->AlignedWidth(false);
        facts_.TitleBarRightWidth = titleBar_->AlignedWidth(true);
    }
}

void TsSkinProvider::LayOut() {
    // The caption layout places the buttons, the icon and the title bar; the bar then places its
    // items in the areas given.
    layout_ = LayOutCaption(facts_, buttons_, buttonSizes_);
    if (titleBar_) titleBar_->LayOut(layout_.TitleBar, layout_.Centre, layout_.ButtonsRight);
}

TitleBarScene TsSkinProvider::ItemScene() const {
    return TitleBarScene{ControlSkinOf(*skinData_).Tables, titleSection_, active_,
                         layout_.TitleBar};
}

FrameScene TsSkinProvider::Scene() const {
    FrameScene s;
    s.Form = ControlSkinOf(*skinData_);
    // OwnColor is set to the form's control colour.
    s.Form.OwnColor = skinData_->ControlColor(0);
    const skin::SkinTables& tables = *s.Form.Tables;
    s.TitleSection = titleSection_;
    s.CaptionSection = captionSection_;
    s.TitleBarMask = tables.FindMask(skinData_->SectionIndex, skinData_->SkinSection(), "TITLEBAR");
    s.Active = active_;
    s.Facts = facts_;
    s.Layout = layout_;
    s.Buttons = &buttons_;
    // The window text is the caption unless a title bar hides it.
    if (!titleBar_ || titleBar_->ShowCaption()) s.Caption = Ws().GetText(form_->Handle());
    s.CaptionFont = Ws().Metrics().CaptionFont;
    s.CaptionAlignment = captionAlignment_;
    s.Icon = &platform::DefaultApplicationIcon();
    if (titleBar_) {
        TitleBarScene items = ItemScene();
        const TsTitleBar* bar = titleBar_;
        // The item painter holds the bar pointer and a copy of the item scene.
        s.PaintItems = [bar, items](platform::Bitmap32& cache) {
            PaintTitleBarItems(*bar, items, cache);
        };
    }
    return s;
}

void TsSkinProvider::ComposeIfStale() {
    const Rect window = Ws().GetWindowRect(form_->Handle());
    // A size change recomposes even when nothing is marked stale, since the facts hold the old
    // window size.
    const bool resized = facts_.Window != platform::Size{window.Width(), window.Height()};
    if (!stale_ && !resized && skinData_->PaintCache) return;
    UpdateFacts();
    LayOut();
    // An empty bitmap is created for ComposeFrame to fill.
    if (!skinData_->PaintCache) skinData_->PaintCache.emplace();
    ComposeFrame(Scene(), *skinData_->PaintCache, cleanCaption_);
    skinData_->PaintCacheStale = false;
    stale_ = false;
}

void TsSkinProvider::RefreshFrame() {
    // Forces a recompose, then invalidates the non-client area to show it.
    if (!PaintsFrame()) return;
    FinishSetUp();
    stale_ = true;
    ComposeIfStale();
    Ws().InvalidateNonClient(form_->Handle());
}

const platform::Bitmap32& TsSkinProvider::FrameCache() const {
    // Before any compose an empty bitmap is returned, so callers always get a reference.
    static const platform::Bitmap32 none;
    return skinData_->PaintCache ? *skinData_->PaintCache : none;
}

void TsSkinProvider::PaintNonClient() {
    // Copies the cache straight into the non-client device context at the window origin.
    ComposeIfStale();
    platform::Canvas canvas = Ws().GetNonClientDC(form_->Handle());
    const platform::Bitmap32& cache = *skinData_->PaintCache;
    canvas.BitBlt(cache.LogicalBounds(), cache, Point{});
}

void TsSkinProvider::UpdateRegion() {
    if (!PaintsFrame()) return;
    const Rect window = Ws().GetWindowRect(form_->Handle());
    // The corner region comes from the keyed border mask; a skin without one yields no region.
    std::optional<platform::Region> region =
        KeyedCornerRegion(skinData_->SkinManager()->Tables(), skinData_->BorderMask,
                          platform::Size{window.Width(), window.Height()});
    // With no region to set and none set before there is nothing to do; otherwise an absent region
    // clears the old one.
    if (!region && !regionSet_) return;
    regionSet_ = region.has_value();
    Ws().SetWindowRegion(form_->Handle(), std::move(region));
}

void TsSkinProvider::DropRegion() {
    if (!regionSet_) return;
    regionSet_ = false;
    Ws().SetWindowRegion(form_->Handle(), std::nullopt);
}

void TsSkinProvider::EraseClient(TMessage& m) {
    platform::Canvas* canvas = platform::WParamPayload<platform::WM_ERASEBKGND>(m.WParam);
    const platform::WindowHandle h = form_->Handle();
    const Rect client = Ws().GetClientRect(h);
    const skin::TsGeneralData* section = skinData_->Section();
    // Sections with a background picture or a texture are copied from the frame cache at the
    // client offset; plain ones are filled with the control colour.
    if (section && (skin::BackgroundKindOf(*section) != 0 || skinData_->NormalTexture >= 0)) {
        ComposeIfStale();
        canvas->BitBlt(client, *skinData_->PaintCache, Ws().GetClientArea(h).TopLeft());
    } else {
        canvas->FillRect(client, skinData_->ControlColor(0));
    }
    // A result of 1 reports the background as erased.
    m.Result = 1;
}

// --- caption input -------------------------------------------------------------------------------

Point TsSkinProvider::WindowPointOfScreen(platform::LPARAM lp) const {
    const Rect window = Ws().GetWindowRect(form_->Handle());
    // With the window at (100, 50), screen point (130, 60) becomes (30, 10).
    return Point{platform::GetXLParam(lp) - window.Left, platform::GetYLParam(lp) - window.Top};
}

Point TsSkinProvider::WindowPointOfClient(platform::LPARAM lp) const {
    const Rect client = Ws().GetClientArea(form_->Handle());
    // Client points are offset by where the client area lies in the window.
    return Point{platform::GetXLParam(lp) + client.Left, platform::GetYLParam(lp) + client.Top};
}

int TsSkinProvider::HitTest(Point p) {
    const Rect window = Ws().GetWindowRect(form_->Handle());
    // Facts are refreshed on demand, so a hit test just after a resize uses the new layout.
    if (stale_ || facts_.Window != platform::Size{window.Width(), window.Height()}) {
        UpdateFacts();
        LayOut();
    }
    const bool sizeable = (Ws().GetStyle(form_->Handle()) & platform::WS_THICKFRAME) != 0;
    const int hit = HitTestFrame(facts_, layout_, buttons_, sizeable, p);
    // Only caption hits can become item hits.
    if (hit != platform::HTCAPTION || !titleBar_) return hit;
    const int item = titleBar_->ItemAt(p);
    if (item < 0) return hit;
    const TvlTitleBarItem& it = titleBar_->Item(item);
    // A pressed tab is part of the caption.
    if (!it.Enabled() || (it.Style() == TvlBtnStyle::bsTab && it.Down())) return hit;
    // Item 2 answers 2002.
    return FirstItemHit + item;
}

CaptionButton* TsSkinProvider::ButtonFor(int hit) {
    for (CaptionButton& b : buttons_)
        if (b.Hit == hit && b.Visible) return &b;
    return nullptr;
}

void TsSkinProvider::SetElementState(int hit, int state) {
    // Items keep only a hot flag; they get no pressed state here.
    if (IsItemHit(hit)) {
        SetItemHot(hit - FirstItemHit, state > 0);
        return;
    }
    CaptionButton* b = ButtonFor(hit);
    if (!b || b->State == state) return;
    b->State = state;
    // With the cache missing or due for a recompose, an invalidate is enough; otherwise only this
    // button is repainted into the cache.
    if (!skinData_->PaintCache || stale_) {
        Ws().InvalidateNonClient(form_->Handle());
        return;
    }
    RepaintCaptionButton(Scene(), *b, *skinData_->PaintCache, cleanCaption_);
    Ws().InvalidateNonClient(form_->Handle());
}

void TsSkinProvider::SetHot(int hit) {
    if (hot_ == hit) return;
    // The previous hot element is dimmed unless it is the pressed one, which keeps its pressed
    // look.
    if (hot_ && hot_ != pressed_) SetElementState(hot_, 0);
    hot_ = hit;
    if (hit) SetElementState(hit, 1);
}

void TsSkinProvider::MouseLeft() {
    // While the pointer is really still on the hot element, leave tracking is renewed instead of
    // clearing.
    if (PointerStillOnHotElement())
        Ws().TrackMouseLeave(form_->Handle());
    else
        ClearHotAndPressed();
}

// A leave is posted, and may be read after the pointer has come back: once a popup closes,
// the first move over the caption lights an item before the leave queued while the popup was
// open (or the last fade's watch) comes through. Only a leave that is true counts.
bool TsSkinProvider::PointerStillOnHotElement() {
    // With nothing hot, a press held, or no window, the leave counts.
    if (!hot_ || pressed_ || !form_->HandleAllocated()) return false;
    // Where the pointer really is: the window system's own idea of it stops at the last event
    // it was given, which may have been the last one inside the form.
    const Point pointer = Ws().GetBackend().CursorPosition();
    if (Ws().WindowFromPoint(pointer) != form_->Handle()) return false;
    // The element under the real pointer must be the hot one itself.
    return HitTest(WindowPointOfScreen(platform::MakeLParam(pointer.X, pointer.Y))) == hot_;
}

void TsSkinProvider::ClearHotAndPressed() {
    // The press is cleared before its state changes, so the SetHot(0) afterwards dims that button
    // too.
    const int pressed = pressed_;
    pressed_ = 0;
    if (pressed) {
        SetElementState(pressed, 0);
        ReleaseOwnCapture();
    }
    SetHot(0);
}

// Lets go of the mouse the caption took for a press; the capture change that follows is ours,
// not a loss to react to.
void TsSkinProvider::ReleaseOwnCapture() {
    if (!form_->HandleAllocated() || Ws().GetCapture() != form_->Handle()) return;
    // The flag covers only the ReleaseCapture call itself.
    releasingCapture_ = true;
    Ws().ReleaseCapture();
    releasingCapture_ = false;
}

void TsSkinProvider::NcMouseMove(TMessage& m) {
    // Non-client moves clear the manager's tracked hot control.
    if (skin::TsSkinManager* manager = skinData_->SkinManager()) manager->TrackHotControl(nullptr);
    const int hit = int(m.WParam);
    // While a press is held, moves are handled through capture instead.
    if (pressed_) return;
    if (IsCaptionButtonHit(hit) || IsItemHit(hit)) {
        SetHot(hit);
        // Leave tracking brings a WM_MOUSELEAVE when the pointer goes out.
        Ws().TrackMouseLeave(form_->Handle());
        return;
    }
    SetHot(0);
    // Other non-client moves go on to the saved procedure.
    PassOn(m);
}

bool TsSkinProvider::NcButtonDown(TMessage& m) {
    const int hit = int(m.WParam);
    if (hit == platform::HTSYSMENU) {
        OpenSystemMenuFromIcon();
        return true;
    }
    if (IsItemHit(hit) && titleBar_) {
        ItemDown(hit - FirstItemHit);
        return true;
    }
    // Only visible caption buttons take a press; any other press returns false and is passed on.
    if (!IsCaptionButtonHit(hit) || !ButtonFor(hit)) return false;
    // Caption buttons act on release inside themselves; the capture brings us the release
    // wherever it happens.
    pressed_ = hit;
    hot_ = hit;
    SetElementState(hit, 2);
    Ws().SetCapture(form_->Handle());
    return true;
}

void TsSkinProvider::PressedMove(Point window) {
    const CaptionButton* b = ButtonFor(pressed_);
    // State 2 inside the button and 0 outside, so the button pops up while dragged off it.
    SetElementState(pressed_, b && b->Rect.Contains(window) ? 2 : 0);
}

void TsSkinProvider::PressedRelease(Point window) {
    const int hit = pressed_;
    const CaptionButton* b = ButtonFor(hit);
    const bool inside = b && b->Rect.Contains(window);
    // pressed_ is cleared before the capture is released, so the capture change is not taken as a
    // lost press.
    pressed_ = 0;
    ReleaseOwnCapture();
    hot_ = inside ? hit : 0;
    SetElementState(hit, inside ? 1 : 0);
    // Only a release inside the pressed button runs its command.
    if (inside) RunCaptionCommand(hit);
}

bool TsSkinProvider::NcDoubleClick(TMessage& m) {
    const int hit = int(m.WParam);
    if (hit == platform::HTSYSMENU) {
        // A double click on the icon closes the window.
        Ws().PostMessage(form_->Handle(), platform::WM_SYSCOMMAND, platform::SC_CLOSE, 0);
        return true;
    }
    // A quick second click on a caption button is a click like any other.
    if (IsCaptionButtonHit(hit)) return NcButtonDown(m);
    // A caption double click toggles maximize only when that button is visible and enabled; other
    // caption double clicks are still swallowed.
    if (hit == platform::HTCAPTION && buttons_[cbMaximize].Visible &&
        buttons_[cbMaximize].Enabled) {
        RunCaptionCommand(platform::HTMAXBUTTON);
        return true;
    }
    return hit == platform::HTCAPTION;
}

void TsSkinProvider::RunCaptionCommand(int hit) {
    const std::uint32_t style = Ws().GetStyle(form_->Handle());
    const bool minimized = (style & platform::WS_MINIMIZE) != 0;
    const bool isMain =
        framework::TApplication::HasInstance() && framework::Application().MainForm() == form_;
    platform::WPARAM command = 0;
    switch (hit) {
        case platform::HTCLOSE: command = platform::SC_CLOSE; break;
        case platform::HTMINBUTTON:
            // For a minimized form that is not the main form, the minimize button restores it.
            command = minimized && !isMain ? platform::SC_RESTORE : platform::SC_MINIMIZE;
            break;
        case platform::HTMAXBUTTON:
            command =
                (style & platform::WS_MAXIMIZE) ? platform::SC_RESTORE : platform::SC_MAXIMIZE;
            break;
        case platform::HTHELP: command = platform::SC_CONTEXTHELP; break;
        default: return;
    }
    // Posted: closing may free the form, which must not happen under our feet.
    Ws().PostMessage(form_->Handle(), platform::WM_SYSCOMMAND, command, 0);
}

void TsSkinProvider::SetItemHot(int index, bool hot) {
    if (!titleBar_ || index >= titleBar_->Items().Count()) return;
    TvlTitleBarItem& item = titleBar_->Item(index);
    // A repeated hot or cold call does nothing.
    if (item.Hot == int(hot)) return;
    item.Hot = hot ? 1 : 0;
    if (hot) {
        item.OnMouseEnter(&item);
        // The hint is placed at the cursor position the window system reports.
        item.ShowHintAt(Ws().GetCursorPos());
        FadeItemIn(index);
    } else {
        item.OnMouseLeave(&item);
        item.CloseHint();
        item.Fade().FadeOut();
    }
    // The frame is marked stale and painted at once.
    RepaintFrameNow();
}

// The hot look comes in a click-through window over the item, whose opacity climbs; the frame
// beneath keeps the normal look meanwhile. Once in, the window watches for the pointer leaving.
void TsSkinProvider::FadeItemIn(int index) {
    // There is no fade for a form without a handle or one that is hidden.
    if (!form_->HandleAllocated() || !Ws().IsWindowVisible(form_->Handle())) return;
    ComposeIfStale();
    TvlTitleBarItem& item = titleBar_->Item(index);
    // The fade picture is the item drawn with state 1 from the current scene.
    platform::Bitmap32 picture =
        TitleBarItemPicture(*titleBar_, ItemScene(), item, 1, cleanCaption_);
    const Rect window = Ws().GetWindowRect(form_->Handle());
    TitleItemFade::Watch watch;
    // The watch checks the real pointer against the item's bounds in current window coordinates,
    // and stops matching once the item is gone.
    watch.PointerOver = [this, index] {
        const Rect now = Ws().GetWindowRect(form_->Handle());
        const Point pointer = Ws().GetBackend().CursorPosition();
        return titleBar_ && index < titleBar_->Items().Count() &&
               titleBar_->Item(index).Bounds.Contains(
                   Point{pointer.X - now.Left, pointer.Y - now.Top});
    };
    // The leave is posted rather than handled here; it reaches MouseLeft through the queue, where
    // PointerStillOnHotElement screens out stale ones.
    watch.PointerLeft = [this] {
        Ws().PostMessage(form_->Handle(), platform::WM_MOUSELEAVE, 0, 0);
    };
    // The fade window sits at the item's screen position and stays on top when the form does.
    item.Fade().FadeIn(form_->Handle(), item.Bounds.Offset(window.Left, window.Top),
                       std::move(picture), form_->FormStyle() == framework::TFormStyle::fsStayOnTop,
                       std::move(watch));
}

void TsSkinProvider::ItemDown(int index) {
    const Rect window = Ws().GetWindowRect(form_->Handle());
    // The life watch is copied, so both the callback and the code after the bar's MouseDown can
    // tell whether the form is gone.
    const platform::LifeWatch formLife = formLife_;
    titleBar_->MouseDown(index, window, [this, formLife] {
        if (formLife.Alive()) RepaintFrameNow();
    });
    if (!formLife.Alive()) return;
    // The pointer may have moved anywhere while a menu was open.
    hot_ = 0;
}

void TsSkinProvider::RepaintFrameNow() {
    // Marked stale even without a handle, so the next paint recomposes.
    stale_ = true;
    if (!form_->HandleAllocated()) return;
    Ws().InvalidateNonClient(form_->Handle());
    Ws().UpdateWindow(form_->Handle());
}

void TsSkinProvider::OpenSystemMenuAt(Point screen) {
    FinishSetUp();
    // Set-up creates the menu if it is not made yet.
    if (systemMenu_) systemMenu_->ShowAt(screen);
}

void TsSkinProvider::OpenSystemMenuFromIcon() {
    FinishSetUp();
    if (!systemMenu_) return;
    const Rect window = Ws().GetWindowRect(form_->Handle());
    // The icon's rect from the layout is moved into screen coordinates for the menu.
    systemMenu_->ShowFromIcon(layout_.Icon.Offset(window.Left, window.Top));
}

}  // namespace skinctl
