/*
 * Adapts a plain button to the skin by replacing its WindowProc with Proc and keeping the old one
 * to pass messages on to. With the skin off, Proc passes on everything but skin commands; with it
 * on, Proc handles paint and state changes itself, and it detaches on destroy. State changes only
 * mark the cached face stale and invalidate; the next paint composes the face over the parent's
 * background and copies it out.
 */
#include "skinctl/ButtonAdapter.h"

#include "framework/CurrentWindowSystem.h"
#include "framework/Forms.h"
#include "platform/Canvas.h"
#include "platform/MessagePayload.h"
#include "platform/WindowSystem.h"
#include "skin/BackgroundRequest.h"
#include "skin/CtrlSkinData.h"
#include "skin/FaceBitmap.h"
#include "skin/PaintText.h"
#include "skin/SkinGlobals.h"
#include "skin/SkinManager.h"
#include "skinctl/DisabledFace.h"
#include "skinctl/SkinnedFace.h"

namespace skinctl {

using framework::Ws;

using framework::TMessage;
using platform::Rect;

namespace {

// No prefix: an ampersand in the caption is drawn as itself, not as an underline marker.
constexpr unsigned CaptionFlags =
    platform::DT_CENTER | platform::DT_EXPANDTABS | platform::DT_NOPREFIX;
}  // namespace

TvlBtnWnd::TvlBtnWnd(framework::TButton& button) : button_(&button), buttonLife_(button.Life()) {
    skinData_ = std::make_unique<skin::TsCommonData>(&button, skin::KindUnknown);
    skinData_->SetSkinSection("BUTTON");
    skinData_->UpdateIndexes();
    savedProc_ = button.WindowProc;
    // Detach, which the destructor also runs, puts savedProc_ back.
    button.WindowProc = [this](TMessage& m) { Proc(m); };
    if (button.HandleAllocated())
        Ws().SetProp(button.Handle(), AdapterProperty, platform::PointerParam<std::intptr_t>(this));
    attached_ = true;
    Redraw();
}

TvlBtnWnd::~TvlBtnWnd() { Detach(); }

void TvlBtnWnd::Detach() {
    // Runs at most once; a button already destroyed is not touched, not even to restore its
    // handler.
    if (!attached_) return;
    attached_ = false;
    if (!buttonLife_.Alive()) return;
    button_->WindowProc = savedProc_;
    if (button_->HandleAllocated() && platform::WindowSystem::HasCurrent()) {
        Ws().RemoveProp(button_->Handle(), AdapterProperty);
        button_->Invalidate();
    }
    if (skin::TsSkinManager* m = skin::SkinGlobals::DefaultManager) m->ForgetControl(button_);
}

void TvlBtnWnd::PassOn(TMessage& m) {
    if (savedProc_) savedProc_(m);
}

int TvlBtnWnd::VisualState() const {
    // Pressed wins over everything; a disabled button is normal even when default or focused; a
    // default button shows hot with no pointer over it.
    if (button_->Pushed()) return 2;
    if (!button_->Enabled()) return 0;
    if (hot_ || button_->Focused()) return 1;
    return button_->Default() ? 1 : 0;
}

void TvlBtnWnd::Proc(TMessage& m) {
    const bool skinned = skinData_->IsSkinned(true);
    // Destroy messages reach the button first, then the adapter lets go.
    if (m.Msg == platform::WM_DESTROY || m.Msg == platform::WM_NCDESTROY) {
        PassOn(m);
        Detach();
        return;
    }
    // Unskinned, skin commands are still handled, so a new skin or refresh can update the indexes.
    if (!skinned && m.Msg != skin::SkinCommand) {
        PassOn(m);
        return;
    }
    if (!Handle(m)) PassOn(m);
}

bool TvlBtnWnd::Handle(TMessage& m) {
    switch (m.Msg) {
        case skin::SkinCommand:
            switch (skin::SkinCommandOf(m.WParam)) {
                case skin::cmdNewSkin:
                case skin::cmdRefresh:
                    skinData_->UpdateIndexes();
                    Redraw();
                    return true;
                case skin::cmdIsHandled: m.Result = 1; return true;
                case skin::cmdMouseEnterActive: SetHot(true); return true;
                case skin::cmdMouseLeaveActive: SetHot(false); return true;
                default: return false;
            }
        case platform::WM_PAINT: Paint(); return true;
        case platform::WM_ERASEBKGND:
        // Claimed without drawing; the painting is left to WM_PAINT's face.
        case platform::WM_NCPAINT: m.Result = 1; return true;
        case platform::WM_SETFOCUS:
        case platform::WM_KILLFOCUS:
        case platform::WM_ENABLE:
        case platform::WM_SETTEXT:
        case platform::BM_SETSTATE:
        case platform::WM_LBUTTONDOWN:
        case platform::WM_LBUTTONUP:
        case platform::WM_KEYDOWN:
        case platform::WM_KEYUP: {
            // The button's own state changes; the face follows it.
            const platform::LifeWatch alive = buttonLife_;
            PassOn(m);
            if (alive.Alive() && attached_) Redraw();
            return true;
        }
        case framework::CM_MOUSEENTER:
            PassOn(m);
            // With a manager, hot tracking goes through it; without one the adapter turns hot
            // itself.
            if (skin::TsSkinManager* manager = skin::SkinGlobals::DefaultManager)
                manager->TrackHotControl(button_);
            else
                SetHot(true);
            return true;
        case framework::CM_MOUSELEAVE:
            PassOn(m);
            // The manager's tracking is cleared only when it points at this button, so a leave
            // does not clear another control's.
            if (skin::TsSkinManager* manager = skin::SkinGlobals::DefaultManager;
                manager && manager->ActiveControl() == button_)
                manager->TrackHotControl(nullptr);
            SetHot(false);
            return true;
        default: return false;
    }
}

void TvlBtnWnd::SetHot(bool hot) {
    if (hot_ == hot) return;
    hot_ = hot;
    Redraw();
}

void TvlBtnWnd::Redraw() {
    skinData_->PaintCacheStale = true;
    if (button_->HandleAllocated()) button_->Invalidate();
}

bool TvlBtnWnd::ComposeFace() {
    const int width = button_->Width(), height = button_->Height();
    // False when there is nothing to draw or the parent cannot give its background yet.
    if (width <= 0 || height <= 0 || !button_->Parent()) return false;
    skin::BackgroundRequest request;
    request.Rect = Rect{0, 0, width, height};
    request.X = button_->Left();
    request.Y = button_->Top();
    skin::AskParentBackground(request, *button_->Parent(), false);
    if (request.Kind == skin::AnswerNotReady) return false;
    const skin::BackgroundInfo background = skin::BackgroundOfRequest(request);

    const int state = VisualState();
    const skin::ControlSkin control = ControlSkinOf(*skinData_);
    face_ = skin::NewFace(width, height);
    skin::PaintSection(*control.Tables, control.SectionIndex, background, control.HotTextureMask,
                       control.NormalTexture, face_, platform::Point{}, face_.LogicalBounds(),
                       SectionStateIndex(*skinData_, state));

    platform::Canvas canvas(face_);
    canvas.SetFont(button_->Font().PlatformFont());
    const std::string& text = button_->Caption();
    // The caption is measured in a box 3 pixels wider than the button, then centred: width 75 and
    // text 40 give dx 17 and a rect from 16 to 60. When pressed, the rect moves down and right by
    // one.
    Rect measure{0, 0, width + 3, height};
    canvas.DrawText(text, measure, CaptionFlags | platform::DT_CALCRECT);
    const int dx = (width - measure.Width()) / 2, dy = (height - measure.Height()) / 2;
    Rect rect{dx - 1, dy, width - dx + 2, height - dy};
    if (state == 2) rect = rect.Offset(1, 1);
    skin::DrawSkinText(canvas, text, button_->Enabled(), state > 0, TextSkinOf(*skinData_, &face_),
                       CaptionFlags, rect);
    const skin::TsGeneralData* section = skinData_->Section();
    // The focus rectangle needs an enabled button holding focus, a non-empty caption and a section
    // that asks for focus.
    if (button_->Enabled() && (button_->ButtonState() & platform::BST_FOCUS) && !text.empty() &&
        section && section->ShowFocus)
        canvas.DrawFocusRect(rect.Inflate(1, 1));
    if (!button_->Enabled()) DimDisabledFace(face_, dkBlended, background, ParentColorOf(*button_));
    // Cleared only after a full compose; an early false leaves it set, so the next paint tries
    // again.
    skinData_->PaintCacheStale = false;
    return true;
}

void TvlBtnWnd::Paint() {
    platform::WindowSystem::PaintStruct ps;
    platform::Canvas canvas = Ws().BeginPaint(button_->Handle(), ps);
    // EndPaint closes the BeginPaint above on both paths.
    if ((skinData_->PaintCacheStale || face_.Empty()) && !ComposeFace()) {
        // The parent has painted nothing yet; its next paint redraws us.
        Ws().EndPaint(button_->Handle(), ps);
        return;
    }
    ShowFace(canvas, face_);
    Ws().EndPaint(button_->Handle(), ps);
}

}  // namespace skinctl
