/*
 * TsBitBtn shows a face composed into the skin data's PaintCache and repaints by copying it.
 * FaceChanged only marks the cache stale; Paint composes again when the cache is stale, missing,
 * or made for a different VisualState than composedState_. Mouse, Space and focus messages update
 * mouseAbove_, keyboardPush_ and forcedPress_. ShowNewFace then keeps the picture on screen,
 * composes the new one and, when the event fades, blends from one to the other with fade_. Skin
 * commands stop fades and mark the corner region for rebuilding, which UpdateRegion applies on the
 * next paint.
 */
#include "skinctl/TsBitBtn.h"

#include "framework/Forms.h"
#include "framework/IdentMap.h"
#include "framework/Panel.h"
#include "framework/PropertyTable.h"
#include "skin/CommonData.h"
#include "skin/SkinBroadcast.h"
#include "skin/SkinGlobals.h"
#include "skin/SkinManager.h"
#include "skinctl/ButtonFace.h"
#include "skinctl/CornerRegion.h"
#include "skinctl/SkinnedFace.h"

namespace skinctl {

using framework::TMessage;
using platform::WindowSystem;

namespace {

// Milliseconds between fade frames.
constexpr unsigned FadePeriodMs = 10;
// How long the pressed face stays up when a click was quicker than its fade.
constexpr unsigned PressFlashMs = 30;
// Id of the press-flash timer on the button's own window.
constexpr std::uintptr_t PressFlashTimerId = 0xF1A5;

// Element n names bit n of TsAnimatEventBits, so this order must match the enum: aeMouseEnter is
// bit 0, aeGlobalDef is bit 4.
const framework::IdentMap& AnimatEventIdents() {
    static const framework::IdentMap m = framework::IdentMap::Sequence(
        {"aeMouseEnter", "aeMouseLeave", "aeMouseDown", "aeMouseUp", "aeGlobalDef"});
    return m;
}
const framework::IdentMap& DisabledGlyphIdents() {
    static const framework::IdentMap m = framework::IdentMap::Sequence({"dgBlended", "dgGrayed"});
    return m;
}

}  // namespace

TsBitBtn::TsBitBtn(framework::TComponent* owner)
    : TBitBtn(owner), skinData_(std::make_unique<skin::TsCtrlSkinData>(this, skin::KindBitBtn)) {
    SetWordWrap(true);
    skinData_->DefaultSection();
    // The plain button still counts the frames of a new glyph strip first.
    framework::TNotifyEvent plain = Glyph().OnChange;
    // The base handler runs before FaceChanged, so the glyph's frame count is up to date when the
    // face is composed again.
    Glyph().OnChange = [this, plain](framework::TObject* sender) {
        plain(sender);
        FaceChanged();
    };
}

TsBitBtn::~TsBitBtn() {
    // The fade's callbacks and the OnChange lambda capture this, so both are removed before the
    // button goes.
    fade_.Stop();
    Glyph().OnChange = nullptr;
}

const framework::PropertyTable& TsBitBtn::ClassProperties() {
    // Built once on first use, on top of TBitBtn's table. Each default given here matches the
    // field's initializer in the header.
    static const framework::PropertyTable table = [] {
        framework::PropertyTable t(TBitBtn::ClassProperties());
        using B = TsBitBtn;
        t.Object("SkinData", &B::SkinData);
        t.Enum("Alignment", &B::Alignment, &B::SetAlignment, framework::TAlignment::taCenter,
               framework::TAlignmentIdents());
        t.Enum("TextAlignment", &B::TextAlignment, &B::SetTextAlignment,
               framework::TAlignment::taCenter, framework::TAlignmentIdents());
        t.Bool("WordWrap", &B::WordWrap, &B::SetWordWrap, true);
        t.Bool("ShowCaption", &B::ShowCaption, &B::SetShowCaption, true);
        t.Bool("ShowFocus", &B::ShowFocus, &B::SetShowFocus, true);
        t.Int("FocusMargin", &B::FocusMargin, &B::SetFocusMargin, 1);
        t.Bool("Down", &B::Down, &B::SetDown, false);
        t.Int("Blend", &B::Blend, &B::SetBlend, 0);
        t.Bool("Grayed", &B::Grayed, &B::SetGrayed, false);
        t.Set("DisabledGlyphKind", &B::DisabledGlyphKind, &B::SetDisabledGlyphKind,
              std::uint8_t(dgBlended), DisabledGlyphIdents());
        t.Set("DisabledKind", &B::DisabledKind, &B::SetDisabledKind, std::uint8_t(dkBlended),
              DisabledKindIdents());
        t.Bool("DrawOverBorder", &B::DrawOverBorder, &B::SetDrawOverBorder, true);
        t.Int("ImageIndex", &B::ImageIndex, &B::SetImageIndex, -1);
        t.Bool("Reflected", &B::Reflected, &B::SetReflected, false);
        t.Int("TextOffset", &B::TextOffset, &B::SetTextOffset, 0);
        t.Set("AnimatEvents", &B::AnimatEvents, &B::SetAnimatEvents, std::uint8_t(aeGlobalDef),
              AnimatEventIdents());
        t.Event("OnMouseEnter", &B::OnMouseEnter);
        t.Event("OnMouseLeave", &B::OnMouseLeave);
        t.Event("OnPaint", &B::OnPaint);
        return t;
    }();
    return table;
}
const framework::PropertyTable& TsBitBtn::Properties() const { return ClassProperties(); }

void TsBitBtn::Loaded() {
    TBitBtn::Loaded();
    skinData_->DefaultSection();
}

// --- state ----------------------------------------------------------------------------------

bool TsBitBtn::IsSkinned() const { return skinData_->IsSkinned(); }

int TsBitBtn::VisualState() const {
    const bool pushed = Pushed() || forcedPress_;
    // Down wins over everything else. A mouse press only counts while the pointer is still above
    // the button, or while Space or the flash forces it. So a press dragged off a focused button
    // shows hot (1), not pressed.
    if (down_ || (pushed && (mouseAbove_ || keyboardPush_ || forcedPress_))) return 2;
    const bool active = Enabled() && !Destroying() && (Focused() || mouseAbove_);
    if (active) return 1;
    // The default-button look (3) only appears when the button is neither pressed nor hot.
    return Default() ? 3 : 0;
}

const platform::Bitmap32* TsBitBtn::Face() const {
    const auto& cache = skinData_->PaintCache;
    // An empty cache counts as no face, so Paint composes it again instead of copying nothing.
    return cache && !cache->Empty() ? &*cache : nullptr;
}

void TsBitBtn::SetDown(bool v) {
    if (down_ == v) return;
    down_ = v;
    // The region is rebuilt on the next paint. UpdateWindow paints the toggled look at once,
    // before the caller goes on.
    regionChanged_ = true;
    StopFade();
    FaceChanged();
    if (HandleAllocated() && WindowSystem::HasCurrent())
        WindowSystem::Current().UpdateWindow(Handle());
}

// Out-of-range values are clamped: 150 becomes 100 and -5 becomes 0.
void TsBitBtn::SetBlend(int v) { Changed(blend_, std::clamp(v, 0, 100)); }

void TsBitBtn::FaceChanged() {
    skinData_->PaintCacheStale = true;
    Invalidate();
}

// --- the face ---------------------------------------------------------------------------------

bool TsBitBtn::ComposeFace() {
    const std::optional<skin::BackgroundInfo> background = BackgroundBehind(*this, *skinData_);
    // Without a background from the parent nothing is composed, and the stale flags stay as they
    // were.
    if (!background) return false;
    const int state = VisualState();
    skinData_->PaintCache = ButtonFace::Compose(*this, state, *background);
    skinData_->PaintCacheStale = false;
    skinData_->InUpdate = false;
    // This records which state the cache shows, so Paint notices a state change even when
    // FaceChanged was not called.
    composedState_ = state;
    return true;
}

void TsBitBtn::Paint(platform::Canvas& canvas) {
    if (!IsSkinned()) {
        TBitBtn::Paint(canvas);
        return;
    }
    // The region is applied lazily here, so several changes in a row rebuild it only once.
    if (regionChanged_) UpdateRegion();
    // While a fade runs, its frame is shown and the cache is left untouched.
    if (fade_.Running()) {
        ShowFace(canvas, fade_.Frame());
        return;
    }
    if (skinData_->PaintCacheStale || !Face() || composedState_ != VisualState())
        if (!ComposeFace()) return;  // the parent has nothing to show yet: next paint
    ShowFace(canvas, *skinData_->PaintCache);
}

bool TsBitBtn::FadesOn(int animEvent) const {
    const skin::TsGeneralData* section = skinData_->Section();
    if (!section || !section->FadingEnabled || !Face()) return false;
    // The button's own bits decide first. With only aeGlobalDef (16) set, a mouse down (4) fades
    // only if the skin manager's button events include 4.
    if (animatEvents_ & animEvent) return true;
    const skin::TsSkinManager* manager = skinData_->SkinManager();
    return (animatEvents_ & aeGlobalDef) && manager &&
           (manager->AnimEffects().Buttons().Events & animEvent) != 0;
}

void TsBitBtn::ShowNewFace(int animEvent) {
    if (!IsSkinned() || !HandleAllocated()) {
        Invalidate();
        return;
    }
    const bool fades = FadesOn(animEvent);
    // The picture is taken before StopFade, so a fade cut short restarts from the frame the user
    // actually sees.
    platform::Bitmap32 shown =
        fade_.Running() ? fade_.Frame() : (Face() ? *Face() : platform::Bitmap32{});
    StopFade();
    if (!ComposeFace()) {
        Invalidate();
        return;
    }
    // An old face of a different size, as after a resize, cannot blend into the new one, so it is
    // replaced at once.
    if (fades && shown.LogicalWidth() == Width() && shown.LogicalHeight() == Height()) {
        int steps = skinData_->Section()->FadingIterations;
        // Press and release fade at half speed: 10 iterations become 5.
        if (animEvent == aeMouseDown || animEvent == aeMouseUp) steps /= 2;
        const bool started = fade_.Start(
            Handle(), std::move(shown), *skinData_->PaintCache, steps, FadePeriodMs,
            [this] { Invalidate(); },
            [this] {
                // This sends cmdPrepareRefresh to the button itself, whose handler stops the fade
                // and invalidates, so the composed cache is painted.
                skin::SendSkinCommand(*this, skin::SkinCommandWParam(skin::cmdPrepareRefresh), 0);
            });
        if (started) {
            fadeEvent_ = animEvent;
            Invalidate();
            return;
        }
    }
    // Whether the fade was not wanted or could not start, the freshly composed cache is painted
    // directly.
    Invalidate();
}

void TsBitBtn::StopFade() {
    fade_.Stop();
    fadeEvent_ = 0;
}

// --- the window region ------------------------------------------------------------------------

void TsBitBtn::UpdateRegion() {
    // The flag is cleared first, so an early return below does not retry on every paint.
    regionChanged_ = false;
    if (!HandleAllocated() || !WindowSystem::HasCurrent()) return;
    const skin::TsSkinManager* manager = skinData_->SkinManager();
    std::optional<platform::Region> region;
    if (manager && IsSkinned())
        region = CornerRegion(manager->Tables(), skinData_->BorderMask, {Width(), Height()});
    WindowSystem& ws = WindowSystem::Current();
    // If there is neither a new region nor an old one to remove, there is nothing to do.
    if (!region && !ws.GetWindowRegion(Handle())) return;
    // A button that shrank leaves its old corners on the parent: let the parent paint them.
    if (Parent() && Parent()->HandleAllocated() &&
        (regionSize_.Width > Width() || regionSize_.Height > Height())) {
        const platform::Rect old =
            platform::Rect::FromSize(Left(), Top(), regionSize_.Width, regionSize_.Height);
        ws.InvalidateRect(Parent()->Handle(), &old, true);
    }
    regionSize_ = {Width(), Height()};
    // With no region (unskinned, or no manager), any earlier region is removed from the window.
    ws.SetWindowRegion(Handle(), std::move(region));
}

void TsBitBtn::DropRegion() {
    regionChanged_ = true;
    if (HandleAllocated() && WindowSystem::HasCurrent())
        WindowSystem::Current().SetWindowRegion(Handle(), std::nullopt);
}

// --- messages ---------------------------------------------------------------------------------

void TsBitBtn::HandleSkinMessage(TMessage& m) {
    switch (skin::SkinCommandOf(m.WParam)) {
        // A new skin or a refresh rebuilds both the region and the face. Removing the skin drops
        // the region so the plain button paints.
        case skin::cmdNewSkin:
        case skin::cmdRefresh:
            StopFade();
            skinData_->CommonMessage(m);
            regionChanged_ = true;
            FaceChanged();
            return;
        case skin::cmdRemoveSkin:
            StopFade();
            skinData_->CommonMessage(m);
            DropRegion();
            Invalidate();
            return;
        case skin::cmdPrepareRefresh:
            StopFade();
            Invalidate();
            return;
        // The face is composed without invalidating, so nothing repaints because of this command.
        case skin::cmdComposeFace: ComposeFace(); return;
        case skin::cmdDropRegion: DropRegion(); return;
        default: skinData_->CommonMessage(m); return;
    }
}

void TsBitBtn::MouseEntered() {
    if (!Enabled() || mouseAbove_) return;
    mouseAbove_ = true;
    if (IsSkinned()) ShowNewFace(aeMouseEnter);
}

void TsBitBtn::MouseLeft() {
    mouseAbove_ = false;
    if (IsSkinned()) ShowNewFace(aeMouseLeave);
}

void TsBitBtn::LeftButtonDown(TMessage& m) {
    // A press during the last click's flash: that flash is over.
    EndPressFlash();
    const bool skinned = IsSkinned() && Enabled();
    if (skinned && framework::TApplication::HasInstance()) {
        // The hint setting is saved and turned off while the button is held, and LeftButtonUp
        // restores it.
        hintsWereOn_ = framework::Application().ShowHint();
        framework::Application().SetShowHint(false);
        hintsOff_ = true;
    }
    TBitBtn::WndProc(m);
    // A button held Down already shows pressed, so no press transition is faded.
    if (skinned && !down_) ShowNewFace(aeMouseDown);
}

void TsBitBtn::LeftButtonUp(TMessage& m) {
    if (hintsOff_ && framework::TApplication::HasInstance()) {
        framework::Application().SetShowHint(hintsWereOn_);
        hintsOff_ = false;
    }
    // The fade started by this press is still running when the button is released.
    if (fade_.Running() && fadeEvent_ == aeMouseDown) {
        // The click was quicker than the press fade: show the pressed face at once, and keep it
        // for PressFlash before the release fade starts, so that every click is seen.
        StopFade();
        // forcedPress_ keeps VisualState at 2 even after the base has released the button.
        forcedPress_ = true;
        FaceChanged();
        // The pressed face is painted synchronously, before the click handler below runs.
        WindowSystem::Current().UpdateWindow(Handle());
    }
    // The click handler may free the button.
    const platform::LifeWatch alive = Life();
    // The click runs at once and the window goes on (a timer ends the flash): what the click
    // changes is painted in this round, and what it starts elsewhere (a stream opening on the
    // player's thread) does not wait for the flash either.
    TBitBtn::WndProc(m);
    // If the click handler freed the button, nothing of it may be touched after this point.
    if (!alive.Alive()) return;
    if (forcedPress_) {
        // The release fade waits until the timer fires EndPressFlash, 30 ms later.
        WindowSystem::Current().SetTimer(
            Handle(), PressFlashTimerId, PressFlashMs,
            [this](platform::WindowHandle, std::uintptr_t) { EndPressFlash(); });
        return;
    }
    if (IsSkinned()) ShowNewFace(aeMouseUp);
}

void TsBitBtn::EndPressFlash() {
    // This is called on every press, so it must do nothing when no flash is running.
    if (!forcedPress_) return;
    forcedPress_ = false;
    WindowSystem::Current().KillTimer(Handle(), PressFlashTimerId);
    if (IsSkinned()) ShowNewFace(aeMouseUp);
}

void TsBitBtn::WndProc(TMessage& m) {
    switch (m.Msg) {
        case skin::SkinCommand: HandleSkinMessage(m); return;
        case platform::WM_ERASEBKGND:
            if (IsSkinned()) {
                // Skipping the erase avoids painting the background before the face, which would
                // flicker.
                m.Result = 1;  // the face covers every pixel
                return;
            }
            break;
        case framework::CM_MOUSEENTER:
            skinData_->CommonMessage(m);
            // The base fires OnMouseEnter and tells the application, which shows the hint.
            TBitBtn::WndProc(m);
            MouseEntered();
            return;
        case framework::CM_MOUSELEAVE:
            skinData_->CommonMessage(m);
            TBitBtn::WndProc(m);
            MouseLeft();
            return;
        case platform::WM_LBUTTONDOWN:
        case platform::WM_LBUTTONDBLCLK: LeftButtonDown(m); return;
        case platform::WM_LBUTTONUP: LeftButtonUp(m); return;
        case platform::WM_KEYDOWN:
            // keyboardPush_ lets a button held with Space look pressed without the pointer above
            // it.
            if (m.WParam == platform::VK_SPACE && Enabled()) keyboardPush_ = true;
            break;
        case platform::WM_KEYUP:
            if (m.WParam == platform::VK_SPACE) keyboardPush_ = false;
            break;
        case framework::CM_DIALOGCHAR:
            if (m.WParam == ' ' && Enabled() && Focused()) StopFade();
            break;
        // Losing focus while Space is held would otherwise leave the button looking pressed.
        case platform::WM_KILLFOCUS: keyboardPush_ = false; break;
        case platform::WM_UPDATEUISTATE:
            // When skinned and visible, this message never reaches the base.
            if (IsSkinned() && Visible()) return;
            break;
        default: break;
    }
    // All messages not handled above pass through the skin data and then the base.
    skinData_->CommonMessage(m);
    TBitBtn::WndProc(m);
    // These messages run after the base has handled them. Each can change focus, text, size or
    // button state, so the face is composed again with no fade.
    switch (m.Msg) {
        case platform::WM_SETFOCUS:
        case platform::WM_KILLFOCUS:
        case platform::WM_SETTEXT:
        case platform::WM_SIZE:
        case platform::WM_KEYDOWN:
        case platform::WM_KEYUP:
        case platform::BM_SETSTATE:
        case framework::CM_ENABLEDCHANGED:
        case framework::CM_TEXTCHANGED:
        case framework::CM_FONTCHANGED:
        case framework::CM_FOCUSCHANGED:
            // Only a size change also makes the corner region stale.
            if (m.Msg == platform::WM_SIZE) regionChanged_ = true;
            if (IsSkinned()) {
                StopFade();
                FaceChanged();
            }
            break;
        default: break;
    }
}

}  // namespace skinctl
