#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/Component.h"
#include "framework/Event.h"
#include "framework/Graphics.h"
#include "framework/Menus.h"
#include "framework/Message.h"
#include "platform/ThreadContract.h"
#include "platform/WindowSystem.h"

namespace framework {

class TWinControl;
class TPopupMenu;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
// Shift state bits.
enum TShiftStateBits : std::uint8_t {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64
};
using TShiftState = std::uint8_t;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TCursor { crDefault = 0, crArrow = -2, crHandPoint = -21, crIBeam = -4 };

// Control style bits (what a control is able to do).
enum TControlStyleBits : std::uint32_t {
    csAcceptsControls = 1u << 0,
    csCaptureMouse = 1u << 1,
    csClickEvents = 1u << 3,
    csFramed = 1u << 4,
    csSetCaption = 1u << 5,
    csOpaque = 1u << 6,
    csDoubleClicks = 1u << 7,
    csFixedWidth = 1u << 8,
    csFixedHeight = 1u << 9,
    csReplicatable = 1u << 12,
    csParentBackground = 1u << 16,
};
// Control state bits (what a control is doing now).
enum TControlStateBits : std::uint32_t {
    csLButtonDown = 1u << 0,
    csClicked = 1u << 1,
    csFocusing = 1u << 8,
    csCreating = 1u << 9,
    csAlignmentNeeded = 1u << 13,
};

using TMouseEvent =
    TEvent<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = TEvent<void(TObject* sender, TShiftState shift, int x, int y)>;
using TKeyEvent = TEvent<void(TObject* sender, std::uint16_t& key, TShiftState shift)>;
// The wheel turned over a control: `wheelDelta` is 120 a notch, positive away from the user;
// `mousePos` the pointer on the screen. A handler that used the turn sets `handled`.
using TMouseWheelEvent = TEvent<void(TObject* sender, TShiftState shift, int wheelDelta,
                                     platform::Point mousePos, bool& handled)>;

// The base of everything visible. Messages reach a control through WindowProc, a replaceable
// method: the default calls WndProc; whoever replaces it keeps the old one and passes on.
class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    std::string ClassName() const override { return "TControl"; }
    const PropertyTable& Properties() const override;
    static const PropertyTable& ClassProperties();

    // --- messages ----------------------------------------------------------------------------
    std::function<void(TMessage&)> WindowProc;
    LRESULT Perform(UINT msg, WPARAM wp = 0, LPARAM lp = 0);
    virtual void WndProc(TMessage& message);
    // Handles what the class knows; passes the rest to DefaultHandler.
    virtual void Dispatch(TMessage& message);
    virtual void DefaultHandler(TMessage& message);

    // Tells code that may outlive the control (a handler may free it) whether it still lives.
    platform::LifeWatch Life() const { return life_.Watch(); }

    // --- parent and geometry -------------------------------------------------------------------
    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    void SetParentComponent(TComponent* parent) override;
    TComponent* GetParentComponent() const override;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    platform::Rect BoundsRect() const {
        return platform::Rect::FromSize(left_, top_, width_, height_);
    }
    virtual platform::Rect ClientRect() const { return platform::Rect{0, 0, width_, height_}; }
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }
    // Client origin of this control in its parent window's client area.
    virtual platform::Point ClientOrigin() const;  // screen coordinates
    platform::Point ClientToScreen(platform::Point p) const;
    platform::Point ScreenToClient(platform::Point p) const;
    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);

    // --- state ------------------------------------------------------------------------------------
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and every parent up to a shown form.
    virtual bool Showing() const;
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& text);
    const std::string& Text() const { return caption_; }
    void SetText(const std::string& text) { SetCaption(text); }
    ColorRef Color() const { return color_; }
    void SetColor(ColorRef color);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool v);
    TFont& Font() const { return *font_; }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool v);
    const std::string& Hint() const { return hint_; }
    // A new text while the pointer rests on the control shows at once if a hint shows already,
    // else after the hint pause.
    void SetHint(const std::string& hint);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool v);
    int Cursor() const { return cursor_; }
    void SetCursor(int cursor);
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu) { popupMenu_ = menu; }
    std::uint32_t ControlStyle() const { return controlStyle_; }
    void SetControlStyle(std::uint32_t style) { controlStyle_ = style; }
    std::uint32_t ControlState() const { return controlState_; }
    void SetControlState(std::uint32_t state) { controlState_ = state; }
    virtual bool IsWindowed() const { return false; }

    // --- painting ---------------------------------------------------------------------------------
    virtual void Invalidate();
    virtual void Repaint();
    void Update();
    void BringToFront();

    // --- events -------------------------------------------------------------------------------------
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    // Offered the wheel while the pointer is over the control or one of its children, from the
    // innermost control outwards, before the window that received it acts on it.
    TMouseWheelEvent OnMouseWheel;

    virtual void Click();

protected:
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void TextChanged() {}
    virtual void FontChanged();
    virtual void ColorChanged() { Invalidate(); }
    // Ends as the control's destruction begins.
    platform::LifeToken life_;
    virtual void BoundsChanged() {}
    // The parent's font or colour changed: follow it when told to.
    void ParentFontChanged();
    void ParentColorChanged();

private:
    void HandleMouseMessage(TMessage& m);

    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TAlign align_ = TAlign::alNone;
    bool visible_ = true;
    bool enabled_ = true;
    std::string caption_;
    ColorRef color_ = clBtnFace;
    bool parentColor_ = false;
    std::unique_ptr<TFont> font_;
    bool parentFont_ = true;
    std::string hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    int cursor_ = 0;
    TPopupMenu* popupMenu_ = nullptr;
    std::uint32_t controlStyle_ = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    std::uint32_t controlState_ = 0;
};

// A control without a window of its own: its parent paints it and hands it the mouse.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner) : TControl(owner) {}
    std::string ClassName() const override { return "TGraphicControl"; }
    // Paints into the parent's canvas, which has its origin at this control's top-left and is
    // clipped to its bounds.
    virtual void Paint(platform::Canvas& canvas) { (void)canvas; }
    void Dispatch(TMessage& message) override;
};

// A control with a platform window. Its window is made when it is first needed (it is shown,
// or its handle is asked for) and its procedure hands every message to WindowProc.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;  // NOLINT(bugprone-exception-escape): see its definition
    std::string ClassName() const override { return "TWinControl"; }
    const PropertyTable& Properties() const override;
    static const PropertyTable& ClassProperties();

    bool IsWindowed() const override { return true; }
    platform::WindowHandle Handle();
    bool HandleAllocated() const { return !platform::IsNull(handle_); }
    void HandleNeeded() { Handle(); }
    void DestroyHandle();
    // Creates the window now when the parent has one (and so on down).
    void CreateHandleIfParentHas();

    // Children: all controls, and the windowed ones among them in z-order.
    const std::vector<TControl*>& Controls() const { return controls_; }
    int ControlCount() const { return int(controls_.size()); }
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    // The graphic child under a client point (topmost first), or null.
    TControl* ControlAtPos(platform::Point p, bool allowDisabled = false) const;

    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int order) { tabOrder_ = order; }
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool v) { tabStop_ = v; }
    virtual bool CanFocus() const;
    bool Focused() const;
    virtual void SetFocus();
    bool ParentBackground() const { return parentBackground_; }
    void SetParentBackground(bool v) { parentBackground_ = v; }
    // The sunken 3D look of old; kept in descriptions, drawn the same either way.
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool v) { ctl3D_ = v; }
    bool ParentCtl3D() const { return parentCtl3D_; }
    void SetParentCtl3D(bool v) { parentCtl3D_ = v; }

    platform::Rect ClientRect() const override;
    platform::Point ClientOrigin() const override;
    bool Showing() const override;
    void SetVisible(bool visible) override;
    void SetEnabled(bool enabled) override;
    void SetBounds(int left, int top, int width, int height) override;
    void Invalidate() override;
    void Repaint() override;

    void DefaultHandler(TMessage& message) override;
    void WndProc(TMessage& message) override;
    void Dispatch(TMessage& message) override;

    // The platform procedure the window had before WindowProc took over (DefWindowProc).
    platform::WndProcRef DefWndProc() const { return defWndProc_; }

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;

protected:
    // Window class, styles and place of the window about to be made.
    virtual void CreateParams(platform::CreateParams& params);
    virtual void CreateWnd();
    // Called once the window exists (set fonts, fill lists...).
    virtual void CreateWindowHandle(const platform::CreateParams& params);
    virtual void HandleCreated() {}
    virtual void HandleDestroying() {}
    // Paints the graphic children over what the window painted.
    void PaintControls(platform::Canvas& canvas);
    virtual void PaintWindow(platform::Canvas& canvas) { (void)canvas; }
    bool HasOwnPainting() const { return ownPainting_; }
    void SetOwnPainting(bool v) { ownPainting_ = v; }
    void UpdateShowing();
    // Tab and Shift+Tab move the focus to the next or previous control of the window in tab
    // order; true when the key was one of them.
    bool HandleTabKey(std::uint16_t key);

private:
    void HandleMouseForGraphicChildren(TMessage& m, bool& handled);
    // The wheel goes to what is under the pointer: true when that took it.
    bool WheelUnderPointer(TMessage& m);
    void WmPaint(TMessage& m);

    platform::WindowHandle handle_{};
    platform::WndProcRef defWndProc_;
    std::vector<TControl*> controls_;
    int tabOrder_ = -1;
    bool tabStop_ = false;
    bool parentBackground_ = false;
    bool ctl3D_ = true;
    bool parentCtl3D_ = true;
    bool ownPainting_ = false;
};

// The control whose window this is, or null for a window no control owns.
TWinControl* FindWinControl(platform::WindowHandle window);

// A windowed control that paints itself (Paint gets the window's client canvas).
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* owner);
    std::string ClassName() const override { return "TCustomControl"; }
    virtual void Paint(platform::Canvas& canvas) { (void)canvas; }

protected:
    void PaintWindow(platform::Canvas& canvas) override { Paint(canvas); }
};

// The shift state of a mouse message's key bits.
TShiftState KeysToShiftState(WPARAM keys);
// The platform cursor for a TCursor value.
platform::CursorShape CursorShapeOf(int cursor);
// The graphic control that holds the mouse after a press (its parent window has the capture).
TControl* CaptureControl();
void SetCaptureControl(TControl* control);

}  // namespace framework
