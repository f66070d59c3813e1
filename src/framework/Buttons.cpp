/*
 * Provides the two push buttons of the framework: TButton, which tracks mouse, Space and Enter
 * presses itself and draws the classic raised or sunken face, and TBitBtn, which adds a glyph
 * strip beside the caption. Dispatch routes each message to small handlers that share the pushed_,
 * mouseTracking_ and spaceHeld_ flags, and every change of pushed_ repaints. A press ends in
 * Click, which first hands a nonzero ModalResult to the nearest enclosing form and then runs the
 * base click. Painting goes Paint, then the virtual PaintContent, which TBitBtn overrides to place
 * glyph and caption through CalcLayout.
 */
#include "framework/Buttons.h"

#include <algorithm>

#include "framework/ClassRegistry.h"
#include "framework/CurrentWindowSystem.h"
#include "framework/PropertyTable.h"

namespace framework {

using platform::Point;
using platform::Rect;

namespace {

// Walks up the parent chain to the nearest form, so a button inside panels still reaches its
// dialog; an unparented button gets null and Click only runs the base handler.
TCustomForm* ParentFormOf(const TControl* control) {
    for (TWinControl* p = control->Parent(); p; p = p->Parent())
        if (auto* form = dynamic_cast<TCustomForm*>(p)) return form;
    return nullptr;
}

// The idents follow the enum order, so each name's position is the value it streams as.
const IdentMap& ButtonLayoutIdents() {
    static const IdentMap m =
        IdentMap::Sequence({"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"});
    return m;
}

const IdentMap& KindIdents() {
    static const IdentMap m =
        IdentMap::Sequence({"bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo", "bkClose",
                            "bkAbort", "bkRetry", "bkIgnore", "bkAll"});
    return m;
}

// The modal result a standard kind stands for (the kinds that close a dialog).
TModalResult ModalResultOfKind(TBitBtnKind kind) {
    // Kinds not listed, bkCustom, bkHelp and bkClose among them, map to mrNone, so SetKind clears
    // any modal result with them.
    switch (kind) {
        case TBitBtnKind::bkOK: return mrOk;
        case TBitBtnKind::bkCancel: return mrCancel;
        case TBitBtnKind::bkAbort: return 3;
        case TBitBtnKind::bkRetry: return 4;
        case TBitBtnKind::bkIgnore: return 5;
        case TBitBtnKind::bkYes: return 6;
        case TBitBtnKind::bkNo: return 7;
        case TBitBtnKind::bkAll: return 8;
        default: return mrNone;
    }
}
}  // namespace

// --- TButton ------------------------------------------------------------------------------------

TButton::TButton(TComponent* owner) : TWinControl(owner) {
    // The click comes from our own tracking (release over the button), not from the generic
    // mouse-up rule, which would also fire after the pointer had left and come back.
    SetControlStyle((ControlStyle() & ~csClickEvents) | csOpaque);
    SetOwnPainting(true);
    SetTabStop(true);
    // The default size matches the defaults a form designer would expect for a new push button.
    SetBounds(0, 0, 75, 25);
}

const PropertyTable& TButton::ClassProperties() {
    // Built once on first use from a copy of the parent's table; the defaults given here match the
    // field initialisers and the constructor, so unchanged properties are recognised as defaults.
    static const PropertyTable table = [] {
        PropertyTable t(TWinControl::ClassProperties());
        t.Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, true);
        t.Bool("Cancel", &TButton::Cancel, &TButton::SetCancel, false);
        t.Bool("Default", &TButton::Default, &TButton::SetDefault, false);
        t.Int("ModalResult", &TButton::ModalResult, &TButton::SetModalResult, 0);
        t.Bool("WordWrap", &TButton::WordWrap, &TButton::SetWordWrap, false);
        return t;
    }();
    return table;
}
const PropertyTable& TButton::Properties() const { return ClassProperties(); }

std::uint32_t TButton::ButtonStyle() const {
    // Default and word wrap are the only style bits this class owns; UpdateWindowStyle clears
    // exactly these before putting them back.
    std::uint32_t style = default_ ? platform::BS_DEFPUSHBUTTON : platform::BS_PUSHBUTTON;
    if (wordWrap_) style |= platform::BS_MULTILINE;
    return style;
}

void TButton::CreateParams(platform::CreateParams& params) {
    TWinControl::CreateParams(params);
    params.Style |= ButtonStyle();
    if (TabStop()) params.Style |= platform::WS_TABSTOP;
}

void TButton::UpdateWindowStyle() {
    // Without a window the style is only applied later, through CreateParams when the handle is
    // made.
    if (!HandleAllocated()) return;
    std::uint32_t mask = platform::BS_DEFPUSHBUTTON | platform::BS_MULTILINE;
    Ws().SetStyle(Handle(), (Ws().GetStyle(Handle()) & ~mask) | ButtonStyle());
    Invalidate();
}

void TButton::SetDefault(bool v) {
    if (default_ == v) return;
    default_ = v;
    UpdateWindowStyle();
}

void TButton::SetWordWrap(bool v) {
    if (wordWrap_ == v) return;
    wordWrap_ = v;
    UpdateWindowStyle();
}

platform::WPARAM TButton::ButtonState() const {
    platform::WPARAM state = 0;
    if (pushed_) state |= platform::BST_PUSHED;
    if (Focused()) state |= platform::BST_FOCUS;
    return state;
}

void TButton::SetPushed(bool pushed) {
    if (pushed_ == pushed) return;
    pushed_ = pushed;
    Invalidate();
}

void TButton::Click() {
    // The form's modal result is set before the base Click runs, so OnClick can still see or
    // override it.
    if (modalResult_ != mrNone)
        if (TCustomForm* form = ParentFormOf(this)) form->SetModalResult(modalResult_);
    TWinControl::Click();
}

void TButton::MouseButtonDown() {
    if (!Enabled()) return;
    // Focus moves before the press is drawn, so the focus rectangle and the sunken face appear
    // together.
    if (CanFocus() && !Focused()) SetFocus();
    mouseTracking_ = true;
    SetPushed(true);
}

bool TButton::MouseButtonUp(Point p) {
    if (!mouseTracking_) return false;
    mouseTracking_ = false;
    // A click needs all three: still drawn pushed, released inside the client area, and still
    // enabled (a handler during the press may have disabled it).
    bool click = pushed_ && ClientRect().Contains(p) && Enabled();
    SetPushed(false);
    // Let go of the mouse before the handler runs: it may open a modal window.
    if (HandleAllocated() && Ws().GetCapture() == Handle()) Ws().ReleaseCapture();
    return click;
}

void TButton::KeyDown(platform::WPARAM key) {
    if (!Enabled()) return;
    // Key repeat sends further WM_KEYDOWN for a held Space; spaceHeld_ makes only the first one
    // push the button.
    if (key == platform::VK_SPACE && !spaceHeld_) {
        spaceHeld_ = true;
        SetPushed(true);
    }
}

void TButton::KeyUp(platform::WPARAM key) {
    // A Space release is ignored unless this button saw the matching press, for instance when
    // focus arrived with Space already down.
    if (key != platform::VK_SPACE || !spaceHeld_) return;
    spaceHeld_ = false;
    SetPushed(false);
}

bool TButton::AnswersDialogKey(platform::WPARAM key) const {
    const bool named =
        (key == platform::VK_RETURN && default_) || (key == platform::VK_ESCAPE && cancel_);
    // CanFocus keeps a hidden or disabled default or cancel button from answering Enter or Escape.
    return named && CanFocus();
}

void TButton::Dispatch(TMessage& m) {
    Point p{platform::GetXLParam(m.LParam), platform::GetYLParam(m.LParam)};
    switch (m.Msg) {
        case platform::WM_LBUTTONDOWN:
        case platform::WM_LBUTTONDBLCLK: MouseButtonDown(); break;
        case platform::WM_MOUSEMOVE:
            if (mouseTracking_) SetPushed(ClientRect().Contains(p));
            break;
        case platform::WM_LBUTTONUP:
            if (MouseButtonUp(p)) {
                // The base handler runs before Click and nothing follows it, because the click may
                // free the button.
                TWinControl::Dispatch(m);
                Click();
                return;
            }
            break;
        case platform::WM_CAPTURECHANGED:
            if (mouseTracking_) {
                mouseTracking_ = false;
                SetPushed(false);
            }
            break;
        case platform::WM_KEYDOWN:
            // The base sees the key first; Enter then clicks at once, without the push and release
            // that Space goes through.
            TWinControl::Dispatch(m);
            if (m.WParam == platform::VK_RETURN && Enabled()) {
                Click();
                return;
            }
            KeyDown(m.WParam);
            return;
        case platform::WM_KEYUP: {
            // Read before KeyUp, which clears spaceHeld_.
            bool wasHeld = spaceHeld_ && m.WParam == platform::VK_SPACE;
            KeyUp(m.WParam);
            if (wasHeld && Enabled()) {
                TWinControl::Dispatch(m);
                Click();
                return;
            }
            break;
        }
        case platform::WM_SETFOCUS: Invalidate(); break;
        case platform::WM_KILLFOCUS:
            spaceHeld_ = false;
            // While the mouse is still held the press stays drawn, since the release is what
            // decides the click.
            if (!mouseTracking_) SetPushed(false);
            Invalidate();
            break;
        // Answers like the system's button, so outside code can read or set the pushed look
        // without a click.
        case platform::BM_GETSTATE: m.Result = platform::LRESULT(ButtonState()); return;
        case platform::BM_SETSTATE:
            SetPushed(m.WParam != 0);
            m.Result = 0;
            return;
        case platform::BM_CLICK:
            if (Enabled()) Click();
            return;
        case CM_DIALOGKEY:
            if (AnswersDialogKey(m.WParam)) {
                // A nonzero result tells the sender the key was used here.
                m.Result = 1;
                Click();
                return;
            }
            break;
        case CM_ENABLEDCHANGED:
            if (!Enabled()) {
                // Dropping both flags means a release that comes after disabling can no longer
                // make a click.
                mouseTracking_ = spaceHeld_ = false;
                SetPushed(false);
            }
            break;
        default: break;
    }
    TWinControl::Dispatch(m);
}

void TButton::Paint(platform::Canvas& canvas) {
    Rect r = ClientRect();
    canvas.FillRect(r, Color());
    // The default button gets an extra dark outline and everything inside moves one pixel in.
    if (default_) {
        canvas.FrameRect(r, cl3DDkShadow);
        r = r.Inflate(-1, -1);
    }
    if (pushed_) {
        canvas.Draw3DFrame(r, cl3DDkShadow, clBtnHighlight);
        canvas.Draw3DFrame(r.Inflate(-1, -1), clBtnShadow, cl3DLight);
    } else {
        canvas.Draw3DFrame(r, clBtnHighlight, cl3DDkShadow);
        canvas.Draw3DFrame(r.Inflate(-1, -1), cl3DLight, clBtnShadow);
    }
    // The content rectangle is measured from the client area, not from r, so a default button's
    // caption does not shift; only the clip and focus rectangle shrink. Pushed, the content moves
    // right and down by one pixel.
    Rect content = ClientRect().Inflate(-2, -2);
    if (pushed_) content = content.Offset(1, 1);
    int saved = canvas.Save();
    // The clip is restored afterwards so the focus rectangle and later painting are not cut to the
    // face.
    canvas.IntersectClip(r.Inflate(-2, -2));
    PaintContent(canvas, content);
    canvas.Restore(saved);
    if (Focused()) canvas.DrawFocusRect(r.Inflate(-3, -3));
}

void TButton::PaintContent(platform::Canvas& canvas, const Rect& content) {
    if (Caption().empty()) return;
    canvas.SetFont(Font().PlatformFont());
    canvas.SetTextColor(Enabled() ? Font().Color() : clGrayText);
    canvas.SetBkMode(platform::BackgroundMode::Transparent);
    Rect r = content;
    if (!wordWrap_) {
        canvas.DrawText(Caption(), r,
                        platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE);
        return;
    }
    // Several lines: measure them, then centre the block.
    Rect needed = r;
    // DT_CALCRECT only measures, writing the wrapped size into needed. Example: content 21 high,
    // two lines of 13 need 26, so Top moves by (21-26)/2 = -2 and the block overflows evenly.
    canvas.DrawText(Caption(), needed,
                    platform::DT_CENTER | platform::DT_WORDBREAK | platform::DT_CALCRECT);
    r.Top += (content.Height() - needed.Height()) / 2;
    canvas.DrawText(Caption(), r, platform::DT_CENTER | platform::DT_WORDBREAK);
}

// --- TBitBtn ------------------------------------------------------------------------------------

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner), glyph_(std::make_unique<TBitmap>()) {
    // Any change to the glyph bitmap recounts its images and repaints.
    glyph_->OnChange = [this](TObject*) { GlyphChanged(); };
}

// Unhooks the callback so nothing reaches this object while it is being destroyed.
TBitBtn::~TBitBtn() { glyph_->OnChange = nullptr; }

const PropertyTable& TBitBtn::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(TButton::ClassProperties());
        t.Object("Glyph", &TBitBtn::Glyph);
        t.Enum("Kind", &TBitBtn::Kind, &TBitBtn::SetKind, TBitBtnKind::bkCustom, KindIdents());
        t.Enum("Layout", &TBitBtn::Layout, &TBitBtn::SetLayout, TButtonLayout::blGlyphLeft,
               ButtonLayoutIdents());
        t.Int("Margin", &TBitBtn::Margin, &TBitBtn::SetMargin, -1);
        t.Int("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs, 1);
        t.Int("Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing, 4);
        return t;
    }();
    return table;
}
const PropertyTable& TBitBtn::Properties() const { return ClassProperties(); }

void TBitBtn::GlyphChanged() {
    // A strip of square images tells how many it holds (up to the four states).
    if (!glyph_->Empty() && glyph_->Width() % glyph_->Height() == 0) {
        int count = glyph_->Width() / glyph_->Height();
        numGlyphs_ = count <= 4 ? count : 1;
    }
    Invalidate();
}

void TBitBtn::SetNumGlyphs(int count) {
    // The limit is the four states a strip can hold.
    if (count < 1 || count > 4)
        throw Exception("NumGlyphs must be from 1 to 4 (not " + std::to_string(count) + ")");
    if (numGlyphs_ == count) return;
    numGlyphs_ = count;
    Invalidate();
}

void TBitBtn::SetLayout(TButtonLayout layout) {
    if (layout_ == layout) return;
    layout_ = layout;
    Invalidate();
}

void TBitBtn::SetMargin(int margin) {
    // -1 means automatic placement, so only values below it are refused.
    if (margin < -1)
        throw Exception("Margin must be -1 or more (not " + std::to_string(margin) + ")");
    if (margin_ == margin) return;
    margin_ = margin;
    Invalidate();
}

void TBitBtn::SetSpacing(int spacing) {
    if (spacing < -1)
        throw Exception("Spacing must be -1 or more (not " + std::to_string(spacing) + ")");
    if (spacing_ == spacing) return;
    spacing_ = spacing;
    Invalidate();
}

void TBitBtn::SetKind(TBitBtnKind kind) {
    // bkCustom leaves the modal result as it was; any other kind overwrites it.
    kind_ = kind;
    if (kind != TBitBtnKind::bkCustom) SetModalResult(ModalResultOfKind(kind));
}

int TBitBtn::GlyphIndex() const {
    // Order of preference is disabled, then pushed; with NumGlyphs 2 a pushed button asks for
    // index 2 and gets 0.
    int index = 0;
    if (!Enabled())
        index = 1;
    else if (Pushed())
        index = 2;
    // A missing image falls back to the normal one.
    return index < numGlyphs_ ? index : 0;
}

TBitBtn::ContentLayout TBitBtn::CalcLayout(platform::Canvas& canvas, const Rect& content) const {
    platform::Size client{content.Width(), content.Height()};
    platform::Size glyph;
    // Each image is one NumGlyphs-th of the strip width.
    if (!glyph_->Empty()) glyph = {glyph_->Width() / numGlyphs_, glyph_->Height()};
    platform::Size text;
    if (!Caption().empty()) {
        canvas.SetFont(Font().PlatformFont());
        Rect measured{0, 0, client.Width, 0};
        // The caption is measured on one line at most as wide as the content.
        canvas.DrawText(Caption(), measured, platform::DT_CALCRECT | platform::DT_SINGLELINE);
        text = {measured.Width(), measured.Height()};
    }
    bool horizontal =
        layout_ == TButtonLayout::blGlyphLeft || layout_ == TButtonLayout::blGlyphRight;
    Point glyphPos, textPos;
    if (horizontal) {
        // Across the layout axis both items are centred, the +1 rounding an odd leftover toward
        // the far side.
        glyphPos.Y = (client.Height - glyph.Height + 1) / 2;
        textPos.Y = (client.Height - text.Height + 1) / 2;
    } else {
        glyphPos.X = (client.Width - glyph.Width + 1) / 2;
        textPos.X = (client.Width - text.Width + 1) / 2;
    }
    // Along the layout axis: the group of glyph, spacing and text.
    int clientAxis = horizontal ? client.Width : client.Height;
    int glyphAxis = horizontal ? glyph.Width : glyph.Height;
    int textAxis = horizontal ? text.Width : text.Height;
    // Spacing drops to 0 when glyph or caption is missing, so a lone item is centred by itself.
    int spacing = (text.Width == 0 || glyph.Width == 0) ? 0 : spacing_;
    int margin = margin_;
    // Example, content 71x21, glyph 16 wide, caption 30 wide, spacing 4, margin -1: margin = (71 -
    // 50 + 1)/2 = 11, glyph at X 11, caption at 11 + 16 + 4 = 31. With both -1 the spare 25 splits
    // in three: 8 each.
    if (margin == -1 && spacing == -1) {
        margin = spacing = (clientAxis - glyphAxis - textAxis) / 3;
    } else if (margin == -1) {
        margin = (clientAxis - (glyphAxis + spacing + textAxis) + 1) / 2;
    } else if (spacing == -1) {
        spacing = (clientAxis - (margin + glyphAxis) - textAxis) / 2;
    }
    switch (layout_) {
        case TButtonLayout::blGlyphLeft:
            glyphPos.X = margin;
            textPos.X = glyphPos.X + glyph.Width + spacing;
            break;
        case TButtonLayout::blGlyphRight:
            glyphPos.X = client.Width - margin - glyph.Width;
            textPos.X = glyphPos.X - spacing - text.Width;
            break;
        case TButtonLayout::blGlyphTop:
            glyphPos.Y = margin;
            textPos.Y = glyphPos.Y + glyph.Height + spacing;
            break;
        case TButtonLayout::blGlyphBottom:
            glyphPos.Y = client.Height - margin - glyph.Height;
            textPos.Y = glyphPos.Y - spacing - text.Height;
            break;
    }
    ContentLayout result;
    // A zero size leaves the rectangle empty, which PaintContent reads as nothing to draw.
    if (glyph.Width > 0)
        result.Glyph = Rect::FromSize(content.Left + glyphPos.X, content.Top + glyphPos.Y,
                                      glyph.Width, glyph.Height);
    if (text.Width > 0)
        result.Text = Rect::FromSize(content.Left + textPos.X, content.Top + textPos.Y, text.Width,
                                     text.Height);
    return result;
}

void TBitBtn::PaintContent(platform::Canvas& canvas, const Rect& content) {
    ContentLayout layout = CalcLayout(canvas, content);
    if (!layout.Glyph.IsEmpty()) DrawGlyph(canvas, layout.Glyph.TopLeft(), GlyphIndex());
    if (layout.Text.IsEmpty()) return;
    canvas.SetFont(Font().PlatformFont());
    canvas.SetTextColor(Enabled() ? Font().Color() : clGrayText);
    canvas.SetBkMode(platform::BackgroundMode::Transparent);
    Rect r = layout.Text;
    // The rectangle is already the measured size, so clipping to it is skipped.
    canvas.DrawText(Caption(), r, platform::DT_SINGLELINE | platform::DT_NOCLIP);
}

void TBitBtn::DrawGlyph(platform::Canvas& canvas, Point at, int index) {
    const platform::Bitmap32& strip = glyph_->Pixels();
    int width = strip.Width() / numGlyphs_;
    // The image for index is the index-th slice of the strip, counting from the left.
    Rect source = Rect::FromSize(index * width, 0, width, strip.Height());
    Rect dest = Rect::FromSize(at.X, at.Y, width, strip.Height());
    // A glyph with its own alpha is blended; otherwise the colour of the transparent pixel is
    // keyed out.
    if (glyph_->HasAlpha())
        canvas.AlphaBlend(dest, strip, source);
    else
        canvas.TransparentBlt(dest, strip, source.TopLeft(), glyph_->TransparentPixel());
}

// Registration lets streamed class names create these types.
void RegisterButtonClasses(ClassRegistry& registry) {
    registry.Register<TButton>("TButton");
    registry.Register<TBitBtn>("TBitBtn");
}

}  // namespace framework
