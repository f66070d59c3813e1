/*
 * Implements the control layer. TControl keeps position, visibility, colour, font and the mouse
 * event flow; TGraphicControl lives inside its parent's window; TWinControl owns a native window.
 * Each native window's procedure turns messages into TMessage and passes them through WindowProc
 * (normally WndProc), then Dispatch, then DefaultHandler, handing exceptions to ControlHooks. A
 * windowed parent forwards mouse input to the windowless child under the pointer or holding the
 * capture, and paints those children into its own canvas. File-level state holds the capturing
 * child, the control under the pointer and the map from window handles to controls.
 */
#include "framework/Controls.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/ColorIdents.h"
#include "framework/ControlHooks.h"
#include "framework/CurrentWindowSystem.h"
#include "framework/PropertyTable.h"
#include "platform/MessagePayload.h"

namespace framework {

using platform::Point;
using platform::Rect;
using platform::WindowSystem;

namespace {
// Every control's window, so that code that meets a window can find its control.
std::unordered_map<platform::WindowHandle, TWinControl*>& LiveWindows() {
    // Entries are added when a window is made and removed in DestroyHandle, on WM_NCDESTROY and in
    // the TWinControl destructor; FindWinControl reads the map.
    static std::unordered_map<platform::WindowHandle, TWinControl*> windows;
    return windows;
}
}  // namespace

namespace {
// The windowless child that holds the mouse from press to release, set and cleared in
// HandleMouseForGraphicChildren.
TControl* captureControl = nullptr;
TControl* mouseControl = nullptr;  // the control under the pointer (for enter/leave)

Point PointOf(LPARAM lp) { return Point{platform::GetXLParam(lp), platform::GetYLParam(lp)}; }

// Mouse move through middle double-click; the wheel is outside this range.
bool IsMouseMessage(UINT m) {
    return m >= platform::WM_MOUSEMOVE && m <= platform::WM_MBUTTONDBLCLK;
}

bool IsButtonPress(UINT m) {
    switch (m) {
        case platform::WM_LBUTTONDOWN:
        case platform::WM_LBUTTONDBLCLK:
        case platform::WM_RBUTTONDOWN:
        case platform::WM_RBUTTONDBLCLK:
        case platform::WM_MBUTTONDOWN:
        case platform::WM_MBUTTONDBLCLK: return true;
        default: return false;
    }
}

const IdentMap& AlignIdents() {
    static const IdentMap m =
        IdentMap::Sequence({"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"});
    return m;
}

const IdentMap& CursorIdents() {
    static const IdentMap m{
        {"crDefault", 0}, {"crArrow", -2}, {"crIBeam", -4}, {"crHandPoint", -21}};
    return m;
}

// Sends leave to the old control before enter to the new one, and skips the enter if a leave
// handler has meanwhile pointed mouseControl elsewhere.
void SetMouseControl(TControl* control) {
    if (control == mouseControl) return;
    TControl* old = mouseControl;
    mouseControl = control;
    if (old) old->Perform(CM_MOUSELEAVE, 0, 0);
    if (control && mouseControl == control) control->Perform(CM_MOUSEENTER, 0, 0);
}
}  // namespace

TControl* CaptureControl() { return captureControl; }
void SetCaptureControl(TControl* control) { captureControl = control; }

// Translates the key and button flags of a mouse message's wParam; ssDouble is added separately
// for double-clicks.
TShiftState KeysToShiftState(WPARAM keys) {
    TShiftState s = 0;
    if (keys & platform::MK_SHIFT) s |= ssShift;
    if (keys & platform::MK_CONTROL) s |= ssCtrl;
    if (keys & platform::MK_LBUTTON) s |= ssLeft;
    if (keys & platform::MK_RBUTTON) s |= ssRight;
    if (keys & platform::MK_MBUTTON) s |= ssMiddle;
    return s;
}

// Any cursor number not listed here, crDefault and crArrow included, becomes the arrow.
platform::CursorShape CursorShapeOf(int cursor) {
    switch (cursor) {
        case -21: return platform::CursorShape::Hand;
        case -4: return platform::CursorShape::IBeam;
        case -11: return platform::CursorShape::Wait;
        default: return platform::CursorShape::Arrow;
    }
}

// --- TControl -----------------------------------------------------------------------------------

TControl::TControl(TComponent* owner) : TComponent(owner), font_(std::make_unique<TFont>()) {
    // Perform always goes through WindowProc, so replacing it intercepts every message sent to the
    // control.
    WindowProc = [this](TMessage& m) { WndProc(m); };
    // Every change to the font object comes back as FontChanged.
    font_->OnChange = [this](TObject*) { FontChanged(); };
}

TControl::~TControl() {
    // Ending the life watch first lets code that took Life() before calling a handler see that the
    // control is gone. The file-level pointers are cleared so that no stale capture or hover
    // remains.
    life_.End();
    if (captureControl == this) captureControl = nullptr;
    if (mouseControl == this) mouseControl = nullptr;
    ControlHooks::ControlDestroyed(this);
    if (parent_) parent_->RemoveControl(this);
}

const PropertyTable& TControl::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(TComponent::ClassProperties());
        t.Int("Left", &TControl::Left, &TControl::SetLeft, std::nullopt);
        t.Int("Top", &TControl::Top, &TControl::SetTop, std::nullopt);
        t.Int("Width", &TControl::Width, &TControl::SetWidth, std::nullopt);
        t.Int("Height", &TControl::Height, &TControl::SetHeight, std::nullopt);
        t.Enum("Align", &TControl::Align, &TControl::SetAlign, TAlign::alNone, AlignIdents());
        t.String("Caption", &TControl::Caption, &TControl::SetCaption);
        t.Int("Color", &TControl::Color, &TControl::SetColor, std::int64_t(clBtnFace),
              ColorIdents());
        t.Int("Cursor", &TControl::Cursor, &TControl::SetCursor, 0, CursorIdents());
        t.Bool("Enabled", &TControl::Enabled, &TControl::SetEnabled, true);
        t.Object("Font", &TControl::Font);
        t.String("Hint", &TControl::Hint, &TControl::SetHint);
        t.Bool("ParentColor", &TControl::ParentColor, &TControl::SetParentColor, false);
        t.Bool("ParentFont", &TControl::ParentFont, &TControl::SetParentFont, true);
        t.Bool("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint, true);
        t.Component("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
        t.Bool("ShowHint", &TControl::ShowHint, &TControl::SetShowHint, false);
        t.Bool("Visible", &TControl::Visible, &TControl::SetVisible, true);
        t.Event("OnClick", &TControl::OnClick);
        t.Event("OnDblClick", &TControl::OnDblClick);
        t.Event("OnMouseDown", &TControl::OnMouseDown);
        t.Event("OnMouseUp", &TControl::OnMouseUp);
        t.Event("OnMouseMove", &TControl::OnMouseMove);
        t.Event("OnMouseEnter", &TControl::OnMouseEnter);
        t.Event("OnMouseLeave", &TControl::OnMouseLeave);
        return t;
    }();
    return table;
}
const PropertyTable& TControl::Properties() const { return ClassProperties(); }

// Delivers the message at once through WindowProc and returns whatever result the handlers set, 0
// if none did.
LRESULT TControl::Perform(UINT msg, WPARAM wp, LPARAM lp) {
    TMessage m{msg, wp, lp, 0};
    WindowProc(m);
    return m.Result;
}

// Mouse messages first raise the control's mouse events, then go on to Dispatch like every other
// message.
void TControl::WndProc(TMessage& m) {
    if (IsMouseMessage(m.Msg)) HandleMouseMessage(m);
    Dispatch(m);
}

void TControl::HandleMouseMessage(TMessage& m) {
    Point p = PointOf(m.LParam);
    TShiftState shift = KeysToShiftState(m.WParam);
    if (IsButtonPress(m.Msg)) ControlHooks::MousePressed(this);
    switch (m.Msg) {
        case platform::WM_LBUTTONDOWN:
        case platform::WM_LBUTTONDBLCLK:
            // A left press arms Click only with csClickEvents; the release fires Click only if it
            // was armed and lands inside the client rectangle.
            if (controlStyle_ & csClickEvents) controlState_ |= csClicked;
            controlState_ |= csLButtonDown;
            // OnDblClick fires before MouseDown, which then sees ssDouble; without csDoubleClicks
            // a double-click is treated as a plain press.
            if (m.Msg == platform::WM_LBUTTONDBLCLK && (controlStyle_ & csDoubleClicks)) {
                shift |= ssDouble;
                OnDblClick(this);
            }
            MouseDown(TMouseButton::mbLeft, shift, p.X, p.Y);
            break;
        case platform::WM_LBUTTONUP: {
            bool clicked = (controlState_ & csClicked) != 0;
            controlState_ &= ~(csClicked | csLButtonDown);
            MouseUp(TMouseButton::mbLeft, shift, p.X, p.Y);
            if (clicked && ClientRect().Contains(p)) Click();
            break;
        }
        case platform::WM_RBUTTONDOWN:
        case platform::WM_RBUTTONDBLCLK: MouseDown(TMouseButton::mbRight, shift, p.X, p.Y); break;
        case platform::WM_RBUTTONUP: MouseUp(TMouseButton::mbRight, shift, p.X, p.Y); break;
        case platform::WM_MBUTTONDOWN: MouseDown(TMouseButton::mbMiddle, shift, p.X, p.Y); break;
        case platform::WM_MBUTTONUP: MouseUp(TMouseButton::mbMiddle, shift, p.X, p.Y); break;
        case platform::WM_MOUSEMOVE: MouseMove(shift, p.X, p.Y); break;
        default: break;
    }
}

// Messages not handled here reach DefaultHandler, which does nothing for TControl and calls the
// native default procedure for TWinControl.
void TControl::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case CM_MOUSEENTER:
            OnMouseEnter(this);
            ControlHooks::MouseEntered(this);
            return;
        case CM_MOUSELEAVE:
            OnMouseLeave(this);
            ControlHooks::MouseLeft(this);
            return;
        case CM_PARENTFONTCHANGED: ParentFontChanged(); return;
        case CM_PARENTCOLORCHANGED: ParentColorChanged(); return;
        default: DefaultHandler(m);
    }
}

void TControl::DefaultHandler(TMessage&) {}

void TControl::Click() { OnClick(this); }
void TControl::MouseDown(TMouseButton b, TShiftState s, int x, int y) {
    OnMouseDown(this, b, s, x, y);
}
void TControl::MouseUp(TMouseButton b, TShiftState s, int x, int y) { OnMouseUp(this, b, s, x, y); }
void TControl::MouseMove(TShiftState s, int x, int y) { OnMouseMove(this, s, x, y); }

// The control leaves the old parent before joining the new one. Following the parent's font,
// colour and hint happens after insertion, so the new parent's values are used.
void TControl::SetParent(TWinControl* parent) {
    if (parent_ == parent) return;
    if (parent == this) throw EComponentError("A control cannot be its own parent");
    if (parent_) parent_->RemoveControl(this);
    parent_ = parent;
    if (parent_) {
        parent_->InsertControl(this);
        if (parentFont_) ParentFontChanged();
        if (parentColor_) ParentColorChanged();
        if (parentShowHint_) showHint_ = parent_->ShowHint();
    }
}

void TControl::SetParentComponent(TComponent* parent) {
    // Only a windowed component can become the parent; any other component is ignored.
    if (auto* w = dynamic_cast<TWinControl*>(parent)) SetParent(w);
}

TComponent* TControl::GetParentComponent() const { return parent_; }

// A windowless control invalidates both its old and its new area in the parent;
// TWinControl::SetBounds also moves the native window.
void TControl::SetBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    bool graphic = !IsWindowed();
    if (graphic) Invalidate();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (graphic) Invalidate();
    BoundsChanged();
}

// A windowless control adds its offsets up the parent chain until a windowed ancestor, whose
// ClientOrigin comes from its window.
Point TControl::ClientOrigin() const {
    if (!parent_) return Point{left_, top_};
    Point o = parent_->ClientOrigin();
    return Point{o.X + left_, o.Y + top_};
}

Point TControl::ClientToScreen(Point p) const {
    Point o = ClientOrigin();
    return Point{o.X + p.X, o.Y + p.Y};
}

Point TControl::ScreenToClient(Point p) const {
    Point o = ClientOrigin();
    return Point{p.X - o.X, p.Y - o.Y};
}

void TControl::SetAlign(TAlign align) { align_ = align; }

// Every ancestor must be showing; TWinControl replaces this with the visibility of its own window.
bool TControl::Showing() const { return visible_ && parent_ && parent_->Showing(); }

void TControl::SetVisible(bool visible) {
    if (visible_ == visible) return;
    // Invalidating before hiding and after showing makes the parent repaint the area in both
    // directions.
    if (!visible) Invalidate();
    visible_ = visible;
    if (visible) Invalidate();
    Perform(CM_VISIBLECHANGED, visible ? 1 : 0, 0);
}

void TControl::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Perform(CM_ENABLEDCHANGED, 0, 0);
    Invalidate();
}

void TControl::SetCaption(const std::string& text) {
    if (caption_ == text) return;
    caption_ = text;
    // A windowed control also passes the text to its native window, when one exists.
    if (IsWindowed()) {
        auto* self = static_cast<TWinControl*>(this);
        if (self->HandleAllocated()) Ws().SetText(self->Handle(), text);
    }
    Perform(CM_TEXTCHANGED, 0, 0);
    TextChanged();
    Invalidate();
}

void TControl::SetColor(ColorRef color) {
    if (color_ == color) return;
    color_ = color;
    // Setting a colour directly stops following the parent; ParentColorChanged sets the flag back
    // after calling this.
    parentColor_ = false;
    if (IsWindowed()) {
        auto* self = static_cast<TWinControl*>(this);
        if (self->HandleAllocated()) Ws().SetBackground(self->Handle(), color);
        // Children are told so that those following the parent's colour update themselves.
        for (TControl* c : self->Controls()) c->Perform(CM_PARENTCOLORCHANGED, 0, 0);
    }
    Perform(CM_COLORCHANGED, 0, 0);
    ColorChanged();
}

void TControl::SetParentColor(bool v) {
    parentColor_ = v;
    if (v) ParentColorChanged();
}

void TControl::ParentColorChanged() {
    if (!parentColor_ || !parent_) return;
    ColorRef c = parent_->Color();
    SetColor(c);
    parentColor_ = true;
}

void TControl::SetParentFont(bool v) {
    parentFont_ = v;
    if (v) ParentFontChanged();
}

void TControl::ParentFontChanged() {
    if (!parentFont_ || !parent_) return;
    font_->Assign(parent_->Font());
    parentFont_ = true;  // following the parent is not a change of our own
}

void TControl::FontChanged() {
    // Any change of the font stops following the parent. ParentFontChanged restores the flag after
    // its Assign, which comes back here.
    parentFont_ = false;
    if (IsWindowed())
        for (TControl* c : static_cast<TWinControl*>(this)->Controls())
            c->Perform(CM_PARENTFONTCHANGED, 0, 0);
    Perform(CM_FONTCHANGED, 0, 0);
    Invalidate();
}

void TControl::SetShowHint(bool v) {
    showHint_ = v;
    // Setting the flag directly stops following the parent.
    parentShowHint_ = false;
}

void TControl::SetParentShowHint(bool v) {
    parentShowHint_ = v;
    if (v && parent_) showHint_ = parent_->ShowHint();
}

void TControl::SetCursor(int cursor) {
    cursor_ = cursor;
    if (IsWindowed()) {
        auto* self = static_cast<TWinControl*>(this);
        if (self->HandleAllocated()) Ws().SetCursor(self->Handle(), CursorShapeOf(cursor));
    }
}

void TControl::Invalidate() {
    // Marks this control's bounds in the parent's window for repainting, with erasing unless
    // csOpaque is set. Without a parent window or a current window system it does nothing.
    if (!parent_ || !parent_->HandleAllocated() || !WindowSystem::HasCurrent()) return;
    Rect r = BoundsRect();
    Ws().InvalidateRect(parent_->Handle(), &r, (controlStyle_ & csOpaque) == 0);
}

void TControl::Repaint() {
    Invalidate();
    Update();
}

void TControl::Update() {
    if (parent_ && parent_->HandleAllocated()) Ws().UpdateWindow(parent_->Handle());
}

void TControl::BringToFront() {
    if (!parent_) return;
    // Re-inserting puts the control at the end of the parent's list, which paints last and is
    // searched first by ControlAtPos. For a windowed control, RemoveControl destroys its window
    // and InsertControl makes it again when the parent has one.
    parent_->RemoveControl(this);
    parent_->InsertControl(this);
    if (IsWindowed()) {
        auto* self = static_cast<TWinControl*>(this);
        if (self->HandleAllocated()) Ws().BringToTop(self->Handle());
    }
    Invalidate();
}

void TControl::SetHint(const std::string& hint) {
    if (hint == hint_) return;
    hint_ = hint;
    // The hook is told only when the text really changes.
    ControlHooks::HintChanged(this);
}

// --- TGraphicControl ------------------------------------------------------------------------------

void TGraphicControl::Dispatch(TMessage& m) {
    // A windowless control just repaints when its visibility or caption changes.
    if (m.Msg == CM_VISIBLECHANGED || m.Msg == CM_TEXTCHANGED) {
        Invalidate();
        return;
    }
    TControl::Dispatch(m);
}

// --- TWinControl ------------------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

// The window procedures of our controls catch what their handlers throw (ControlHooks), so
// destroying the window cannot throw out of here.
TWinControl::~TWinControl() {  // NOLINT(bugprone-exception-escape)
    // Children are unparented from a copy because SetParent(nullptr) edits controls_; windowed
    // children lose their windows through RemoveControl.
    for (TControl* c : std::vector<TControl*>(controls_)) c->SetParent(nullptr);
    if (HandleAllocated() && WindowSystem::HasCurrent() && Ws().IsWindow(handle_)) {
        // The object is going away: the window must not call back into it while it dies.
        Ws().SetWindowProc(handle_, defWndProc_);
        Ws().DestroyWindow(handle_);
    }
    // The map entry is removed even when the window had already died.
    LiveWindows().erase(handle_);
    handle_ = {};
}

const PropertyTable& TWinControl::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(TControl::ClassProperties());
        t.Int("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder, -1);
        t.Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, false);
        t.Bool("ParentBackground", &TWinControl::ParentBackground,
               &TWinControl::SetParentBackground, false);
        t.Bool("Ctl3D", &TWinControl::Ctl3D, &TWinControl::SetCtl3D, true);
        t.Bool("ParentCtl3D", &TWinControl::ParentCtl3D, &TWinControl::SetParentCtl3D, true);
        t.Event("OnEnter", &TWinControl::OnEnter);
        t.Event("OnExit", &TWinControl::OnExit);
        t.Event("OnKeyDown", &TWinControl::OnKeyDown);
        return t;
    }();
    return table;
}
const PropertyTable& TWinControl::Properties() const { return ClassProperties(); }

// Asking for the handle makes the window on demand, parents first.
platform::WindowHandle TWinControl::Handle() {
    if (!HandleAllocated()) CreateWnd();
    return handle_;
}

void TWinControl::CreateParams(platform::CreateParams& p) {
    p.ClassName = ClassName();
    p.Text = Caption();
    p.Style = platform::WS_CHILD | platform::WS_CLIPCHILDREN | platform::WS_CLIPSIBLINGS;
    if (Visible()) p.Style |= platform::WS_VISIBLE;
    if (!Enabled()) p.Style |= platform::WS_DISABLED;
    p.Bounds = BoundsRect();
    p.Background = Color();
    // The window's user data carries a pointer to this control.
    p.UserData = platform::PointerParam<std::intptr_t>(this);
    // Parent()->Handle() makes the parent's window first if it has none.
    if (Parent()) p.Parent = Parent()->Handle();
}

void TWinControl::CreateWnd() {
    // Making the parent's window also makes the windows of its children, this one included, so the
    // handle is checked again afterwards.
    if (Parent() && !Parent()->HandleAllocated()) Parent()->HandleNeeded();
    if (HandleAllocated()) return;
    platform::CreateParams p;
    CreateParams(p);
    CreateWindowHandle(p);
    if (!HandleAllocated()) throw Exception("Error creating window for " + Name());
    Ws().SetCursor(handle_, CursorShapeOf(Cursor()));
    // Windowed children get their windows now; the loop walks a copy of the list.
    for (TControl* c : std::vector<TControl*>(controls_))
        if (c->IsWindowed()) static_cast<TWinControl*>(c)->CreateHandleIfParentHas();
    // HandleCreated runs only after the child windows exist.
    HandleCreated();
}

void TWinControl::CreateWindowHandle(const platform::CreateParams& params) {
    platform::CreateParams p = params;
    // Passes messages to the window system's default handling; DefaultHandler calls it, and the
    // destructor installs it before destroying the window.
    defWndProc_ = platform::MakeWndProc([](platform::WindowHandle h, UINT m, WPARAM wp, LPARAM lp) {
        return WindowSystem::Current().DefWindowProc(h, m, wp, lp);
    });
    p.Proc =
        platform::MakeWndProc([this](platform::WindowHandle h, UINT msg, WPARAM wp, LPARAM lp) {
            // The first messages arrive while the window is being made.
            if (platform::IsNull(handle_)) {
                // Recording the handle on the first message lets handlers that run during creation
                // use Handle() without making a second window.
                handle_ = h;
                LiveWindows()[h] = this;
            }
            TMessage m{msg, wp, lp, 0};
            // No exception leaves the window procedure. It goes to ControlHooks, and the result
            // stays whatever was set before the throw.
            try {
                WindowProc(m);
            } catch (const std::exception& e) {
                ControlHooks::HandleException(e);
            }
            return m.Result;
        });
    platform::WindowHandle h = Ws().CreateWindow(p);
    // The handle and map entry are set again from the returned value.
    handle_ = h;
    LiveWindows()[h] = this;
}

TWinControl* FindWinControl(platform::WindowHandle window) {
    const auto it = LiveWindows().find(window);
    return it == LiveWindows().end() ? nullptr : it->second;
}

// A window is made only once the parent has one, so windows are created from the top down.
void TWinControl::CreateHandleIfParentHas() {
    if (Parent() && Parent()->HandleAllocated()) HandleNeeded();
}

void TWinControl::DestroyHandle() {
    if (!HandleAllocated()) return;
    // HandleDestroying runs while the window still exists.
    HandleDestroying();
    // DestroyWindow is skipped for a window that already died, but the map entry and handle are
    // always cleared.
    if (Ws().IsWindow(handle_)) Ws().DestroyWindow(handle_);
    LiveWindows().erase(handle_);
    handle_ = {};
}

// Appending puts the new control on top of its siblings.
void TWinControl::InsertControl(TControl* control) {
    controls_.push_back(control);
    if (control->IsWindowed()) {
        if (HandleAllocated()) static_cast<TWinControl*>(control)->CreateHandleIfParentHas();
    } else {
        control->Invalidate();
    }
}

void TWinControl::RemoveControl(TControl* control) {
    auto it = std::find(controls_.begin(), controls_.end(), control);
    if (it == controls_.end()) return;
    if (!control->IsWindowed()) control->Invalidate();
    controls_.erase(it);
    // A windowed control taken out of its parent loses its window.
    if (control->IsWindowed()) static_cast<TWinControl*>(control)->DestroyHandle();
}

// Searches from the last inserted, topmost child. Windowed children are skipped because they get
// their own messages. Hidden children never match, and disabled ones match only with
// allowDisabled.
TControl* TWinControl::ControlAtPos(Point p, bool allowDisabled) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        if (c->IsWindowed() || !c->Visible() || (!c->Enabled() && !allowDisabled)) continue;
        if (c->BoundsRect().Contains(p)) return c;
    }
    return nullptr;
}

// Visibility and enabling are checked all the way up the parent chain; whether a window exists is
// not checked.
bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

namespace {

// The controls that take the focus from the keyboard, in the order Tab visits them: each
// parent's windowed children by their tab order, each followed by its own children. A control
// that was given no tab order keeps the place it was made in among its siblings.
void CollectTabStops(const TWinControl& parent, std::vector<TWinControl*>& stops) {
    // A child without a tab order is keyed by the count of windowed children before it. Example: A
    // (order -1), B (order 0) and C (order -1) get keys 0, 0 and 2; the stable sort keeps A before
    // B.
    std::vector<std::pair<int, TWinControl*>> children;
    for (TControl* c : parent.Controls())
        if (auto* w = dynamic_cast<TWinControl*>(c))
            children.emplace_back(w->TabOrder() >= 0 ? w->TabOrder() : int(children.size()), w);
    std::stable_sort(children.begin(), children.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& child : children) {
        TWinControl* w = child.second;
        // A hidden or disabled control removes its whole subtree. A container without TabStop is
        // not a stop itself, but its children are still visited.
        if (!w->Visible() || !w->Enabled()) continue;
        if (w->TabStop()) stops.push_back(w);
        CollectTabStops(*w, stops);
    }
}

}  // namespace

bool TWinControl::HandleTabKey(std::uint16_t key) {
    if (key != platform::VK_TAB) return false;
    unsigned modifiers = Ws().KeyModifiers();
    // Ctrl+Tab and Alt+Tab are left to other handling.
    if ((modifiers & (platform::ModControl | platform::ModAlt)) != 0) return false;
    // Tab order is collected over the whole tree under the topmost control.
    TWinControl* window = this;
    while (window->Parent() != nullptr) window = window->Parent();
    std::vector<TWinControl*> stops;
    CollectTabStops(*window, stops);
    // With no stops at all, the key is still consumed.
    if (stops.empty()) return true;
    bool forward = (modifiers & platform::ModShift) == 0;
    std::size_t count = stops.size();
    auto here = std::find(stops.begin(), stops.end(), this);
    // From a control that is not a stop, Tab goes to the first stop and Shift+Tab to the last;
    // otherwise the move wraps. Example: with 3 stops at index 0, Shift+Tab gives (0+3-1)%3 = 2.
    std::size_t next = forward ? 0 : count - 1;
    if (here != stops.end()) {
        auto index = std::size_t(here - stops.begin());
        next = forward ? (index + 1) % count : (index + count - 1) % count;
    }
    stops[next]->SetFocus();
    return true;
}

bool TWinControl::Focused() const { return HandleAllocated() && Ws().GetFocus() == handle_; }

void TWinControl::SetFocus() { Ws().SetFocus(Handle()); }

// With a window, the client rectangle comes from the window system; before that, from the stored
// size.
Rect TWinControl::ClientRect() const {
    if (HandleAllocated()) return Ws().GetClientRect(handle_);
    return TControl::ClientRect();
}

Point TWinControl::ClientOrigin() const {
    if (HandleAllocated()) return Ws().ClientToScreen(handle_, Point{0, 0});
    return TControl::ClientOrigin();
}

bool TWinControl::Showing() const { return HandleAllocated() && Ws().IsWindowVisible(handle_); }

void TWinControl::SetVisible(bool visible) {
    if (Visible() == visible) return;
    TControl::SetVisible(visible);
    UpdateShowing();
}

// A visible control whose parent has a window gets its own window, and the native window then
// follows Visible.
void TWinControl::UpdateShowing() {
    if (Visible() && Parent() && Parent()->HandleAllocated()) HandleNeeded();
    if (HandleAllocated()) Ws().ShowWindow(handle_, Visible());
}

void TWinControl::SetEnabled(bool enabled) {
    if (Enabled() == enabled) return;
    TControl::SetEnabled(enabled);
    if (HandleAllocated()) Ws().EnableWindow(handle_, enabled);
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
    // changed is taken before the base call updates the fields, so the window moves only on a real
    // change.
    bool changed = left != Left() || top != Top() || width != Width() || height != Height();
    TControl::SetBounds(left, top, width, height);
    if (changed && HandleAllocated())
        Ws().MoveWindow(handle_, platform::Rect::FromSize(left, top, width, height));
}

// A windowed control invalidates its whole window rather than an area of its parent.
void TWinControl::Invalidate() {
    if (HandleAllocated()) Ws().InvalidateRect(handle_, nullptr, (ControlStyle() & csOpaque) == 0);
}

void TWinControl::Repaint() {
    Invalidate();
    if (HandleAllocated()) Ws().UpdateWindow(handle_);
}

// Without a window the result stays at 0.
void TWinControl::DefaultHandler(TMessage& m) {
    if (!HandleAllocated()) return;
    m.Result = WindowSystem::CallWindowProc(defWndProc_, handle_, m.Msg, m.WParam, m.LParam);
}

// A windowless child that holds the capture gets all mouse input. Otherwise, moves always go to
// the child under the pointer, and other messages do so only when nothing holds the capture.
void TWinControl::HandleMouseForGraphicChildren(TMessage& m, bool& handled) {
    handled = false;
    Point p = PointOf(m.LParam);
    TControl* target = nullptr;
    if (captureControl && captureControl->Parent() == this)
        target = captureControl;
    else if (m.Msg == platform::WM_MOUSEMOVE || captureControl == nullptr)
        target = ControlAtPos(p);
    if (m.Msg == platform::WM_MOUSEMOVE) {
        // Each move updates the hovered control (this window itself when no child is under the
        // pointer) and asks for a leave notice.
        SetMouseControl(target ? target : this);
        Ws().TrackMouseLeave(handle_, true);
    }
    if (!target) return;
    bool down = m.Msg == platform::WM_LBUTTONDOWN || m.Msg == platform::WM_LBUTTONDBLCLK ||
                m.Msg == platform::WM_RBUTTONDOWN || m.Msg == platform::WM_MBUTTONDOWN;
    bool up = m.Msg == platform::WM_LBUTTONUP || m.Msg == platform::WM_RBUTTONUP ||
              m.Msg == platform::WM_MBUTTONUP;
    // A press on a child with csCaptureMouse gives this window the capture, so the release still
    // comes here when the pointer is outside.
    if (down && (target->ControlStyle() & csCaptureMouse)) {
        captureControl = target;
        Ws().SetCapture(handle_);
    }
    // The point is shifted into the child's own coordinates: (30,20) over a child at (10,5)
    // arrives as (20,15).
    LPARAM local = platform::MakeLParam(p.X - target->Left(), p.Y - target->Top());
    m.Result = target->Perform(m.Msg, m.WParam, local);
    // The release from the capturing child ends the capture.
    if (up && captureControl == target) {
        captureControl = nullptr;
        if (Ws().GetCapture() == handle_) Ws().ReleaseCapture();
    }
    handled = true;
}

bool TWinControl::WheelUnderPointer(TMessage& m) {
    // The window system hands the wheel to the focused window; the user means what is under
    // the pointer (the volume gauge, the video, the list), as on every current desktop. Not
    // while a window holds the mouse (an open list scrolls, wherever the pointer is).
    if (!HandleAllocated() || !platform::IsNull(Ws().GetCapture())) return false;
    // Wheel messages carry screen coordinates in lParam.
    const Point screen = PointOf(m.LParam);
    const platform::WindowHandle underHandle = Ws().WindowFromPoint(screen);
    TWinControl* under = FindWinControl(underHandle);
    if (under == nullptr) return false;
    const TWinControl* top = this;
    while (top->Parent() != nullptr) top = top->Parent();
    const TWinControl* underTop = under;
    while (underTop->Parent() != nullptr) underTop = underTop->Parent();
    if (underTop != top) return false;  // another window's: the receiver keeps it
    // Another control of the same form gets the whole message through its own processing.
    if (under != this) {
        m.Result = under->Perform(m.Msg, m.WParam, m.LParam);
        return true;
    }
    // Over this window itself, the event goes to the windowless child under the pointer and then
    // up the parents until a handler sets handled.
    const Point client = Ws().ScreenToClient(handle_, screen);
    TControl* target = ControlAtPos(client);
    if (target == nullptr) target = this;
    // The wheel's wParam holds key flags in the low word and the signed delta in the high word.
    const TShiftState shift = KeysToShiftState(platform::LoWord(m.WParam));
    const int delta = int(std::int16_t(platform::HiWord(m.WParam)));
    const platform::LifeWatch alive = Life();
    for (TControl* c = target; c != nullptr; c = c->Parent()) {
        bool handled = false;
        c->OnMouseWheel(c, shift, delta, screen, handled);
        // The walk also stops once a handler has destroyed this control, so no freed parent is
        // visited.
        if (handled || !alive.Alive()) {
            m.Result = 0;
            return true;
        }
    }
    // If no one handled it, the wheel goes on through normal processing.
    return false;
}

void TWinControl::WndProc(TMessage& m) {
    // The wheel is first offered to whatever is under the pointer; normal processing follows only
    // if nobody takes it.
    if (m.Msg == platform::WM_MOUSEWHEEL && WheelUnderPointer(m)) return;
    if (IsMouseMessage(m.Msg) && HandleAllocated()) {
        bool handled = false;
        HandleMouseForGraphicChildren(m, handled);
        if (handled) return;
        // Windowless children have had their turn; a left press on this control itself takes the
        // capture when csCaptureMouse is set.
        if (m.Msg == platform::WM_LBUTTONDOWN && (ControlStyle() & csCaptureMouse))
            Ws().SetCapture(handle_);
        if (m.Msg == platform::WM_LBUTTONUP && Ws().GetCapture() == handle_) {
            // The click handler may free this control: look at it afterwards only if it lives.
            const platform::LifeWatch alive = Life();
            TControl::WndProc(m);
            if (alive.Alive() && HandleAllocated() && Ws().GetCapture() == handle_)
                Ws().ReleaseCapture();
            return;
        }
    }
    TControl::WndProc(m);
}

void TWinControl::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case platform::WM_PAINT: WmPaint(m); return;
        case platform::WM_ERASEBKGND:
            // An opaque control that paints itself reports the background as erased, because its
            // painting covers it.
            if ((ControlStyle() & csOpaque) && ownPainting_) {
                m.Result = 1;
                return;
            }
            break;
        case platform::WM_MOUSELEAVE:
            if (mouseControl == this || (mouseControl && mouseControl->Parent() == this)) {
                // The window system reports leaving this window also when the pointer went on
                // into a windowed child: the child is still the control under the mouse then.
                const platform::WindowHandle under = Ws().WindowFromPoint(Ws().GetCursorPos());
                auto* windowed = dynamic_cast<TWinControl*>(mouseControl);
                const bool intoChild = windowed && windowed != this &&
                                       windowed->HandleAllocated() && windowed->Handle() == under;
                // The hover is cleared only when the pointer is over neither this window nor the
                // hovered windowed child.
                if (under != handle_ && !intoChild) SetMouseControl(nullptr);
            }
            break;
        case platform::WM_SETFOCUS:
            // Focus changes are reported as internal messages and as OnEnter and OnExit, then
            // reach the default handling.
            Perform(CM_ENTER, 0, 0);
            OnEnter(this);
            break;
        case platform::WM_KILLFOCUS:
            Perform(CM_EXIT, 0, 0);
            OnExit(this);
            break;
        case platform::WM_KEYDOWN: {
            std::uint16_t key = std::uint16_t(m.WParam);
            // A key that OnKeyDown set to 0 is swallowed; otherwise Tab is tried for moving the
            // focus.
            OnKeyDown(this, key, 0);
            if (key == 0 || HandleTabKey(key)) return;
            break;
        }
        case platform::WM_CONTEXTMENU:
            // The message stops here only when there is a popup menu and the application's hook
            // shows it.
            if (PopupMenu() && ControlHooks::PopupContextMenu(this, PointOf(m.LParam))) return;
            break;
        case platform::WM_NCDESTROY:
            // After the native default handling, the control forgets the dead window so that a
            // later Handle() makes a new one.
            DefaultHandler(m);
            LiveWindows().erase(handle_);
            handle_ = {};
            return;
        case CM_VISIBLECHANGED:
        // The native window already follows visibility and enabling, so these internal notices
        // stop here.
        case CM_ENABLEDCHANGED: return;
        default: break;
    }
    TControl::Dispatch(m);
}

void TWinControl::WmPaint(TMessage& m) {
    // A canvas in wParam asks for the picture there (printing, or a child asking what lies
    // behind it) instead of on the screen.
    if (m.WParam != 0) {
        platform::Canvas* target = platform::WParamPayload<platform::WM_PAINT>(m.WParam);
        // The control paints itself only with own painting set; the windowless children are then
        // drawn over it.
        if (ownPainting_) PaintWindow(*target);
        PaintControls(*target);
        m.Result = 0;
        return;
    }
    platform::WindowSystem::PaintStruct ps;
    // BeginPaint and EndPaint enclose all drawing to the screen.
    platform::Canvas canvas = Ws().BeginPaint(handle_, ps);
    if (ownPainting_) PaintWindow(canvas);
    PaintControls(canvas);
    Ws().EndPaint(handle_, ps);
    m.Result = 0;
}

void TWinControl::PaintControls(platform::Canvas& canvas) {
    // Each visible windowless child touching the clip is painted in its own coordinates, clipped
    // to its size and with its font, and the canvas state is restored after each one. Children are
    // painted in list order, so later ones end up on top.
    Rect clip = canvas.ClipBox();
    for (TControl* c : controls_) {
        if (c->IsWindowed() || !c->Visible() || !c->BoundsRect().Intersects(clip)) continue;
        int saved = canvas.Save();
        canvas.OffsetOrigin(c->Left(), c->Top());
        canvas.IntersectClip(Rect{0, 0, c->Width(), c->Height()});
        canvas.SetFont(c->Font().PlatformFont());
        static_cast<TGraphicControl*>(c)->Paint(canvas);
        canvas.Restore(saved);
    }
}

// --- TCustomControl ----------------------------------------------------------------------------

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) { SetOwnPainting(true); }

}  // namespace framework
