/*
 * Implements a text label that measures and draws its caption through one routine, DoDrawText.
 * SizeToText calls it with DT_CALCRECT to resize the label under AutoSize, and Paint calls it to
 * draw, first measuring when the layout is not top-aligned. Resizing is skipped while the
 * description is read and done once in Loaded. Dialog characters matching the caption's
 * accelerator move the focus to FocusControl, and Notification clears that pointer when the
 * control is removed.
 */
#include "framework/Label.h"

#include <cctype>

#include "framework/ClassRegistry.h"
#include "framework/Panel.h"
#include "framework/PropertyTable.h"
#include "platform/TextMeasure.h"

namespace framework {

using platform::Rect;

namespace {
const IdentMap& LayoutIdents() {
    // The names are numbered 0, 1, 2, matching the TTextLayout order.
    static const IdentMap m = IdentMap::Sequence({"tlTop", "tlCenter", "tlBottom"});
    return m;
}

unsigned AlignmentFlags(TAlignment alignment) {
    switch (alignment) {
        case TAlignment::taRightJustify: return platform::DT_RIGHT;
        case TAlignment::taCenter: return platform::DT_CENTER;
        default: return platform::DT_LEFT;
    }
}
}  // namespace

// Example: "&&Save &As" skips the escaped "&&" and returns 'a'; a lone '&' at the end is never
// examined because the loop needs a following character.
char AcceleratorOf(const std::string& caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] != '&')
            return static_cast<char>(std::tolower(static_cast<unsigned char>(caption[i + 1])));
        ++i;  // "&&" is a plain ampersand
    }
    return 0;
}

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
    // Opaque by default, matching transparent_ being false.
    SetControlStyle(ControlStyle() | csOpaque | csReplicatable);
    SetBounds(0, 0, 65, 17);
}

const PropertyTable& TCustomLabel::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(TGraphicControl::ClassProperties());
        t.Enum("Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment,
               TAlignment::taLeftJustify, TAlignmentIdents());
        t.Bool("AutoSize", &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize, true);
        t.Component("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl);
        t.Enum("Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout, TTextLayout::tlTop,
               LayoutIdents());
        t.Bool("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar,
               true);
        t.Bool("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent, false);
        t.Bool("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap, false);
        return t;
    }();
    return table;
}
const PropertyTable& TCustomLabel::Properties() const { return ClassProperties(); }

void TCustomLabel::SetAlignment(TAlignment alignment) {
    if (alignment_ == alignment) return;
    alignment_ = alignment;
    Invalidate();
}

void TCustomLabel::SetAutoSize(bool v) {
    if (autoSize_ == v) return;
    autoSize_ = v;
    AdjustBounds();
}

void TCustomLabel::SetLayout(TTextLayout layout) {
    if (layout_ == layout) return;
    layout_ = layout;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool v) {
    if (wordWrap_ == v) return;
    wordWrap_ = v;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetTransparent(bool v) {
    if (transparent_ == v) return;
    transparent_ = v;
    // An opaque label covers its area; a transparent one needs the parent painted beneath.
    if (v)
        SetControlStyle(ControlStyle() & ~csOpaque);
    else
        SetControlStyle(ControlStyle() | csOpaque);
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool v) {
    if (showAccelChar_ == v) return;
    showAccelChar_ = v;
    AdjustBounds();
    Invalidate();
}

// Only stored; Notification clears it when that component is removed.
void TCustomLabel::SetFocusControl(TWinControl* control) { focusControl_ = control; }

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
    TGraphicControl::Notification(component, operation);
    // Dispatch calls CanFocus through this pointer, so it must not outlive the control.
    if (operation == TOperation::opRemove && component == focusControl_) focusControl_ = nullptr;
}

void TCustomLabel::Loaded() {
    TGraphicControl::Loaded();
    // The reader calls this while the form is still marked as loading; the values are all in.
    SizeToText();
}

void TCustomLabel::FontChanged() {
    TGraphicControl::FontChanged();
    AdjustBounds();
}

unsigned TCustomLabel::TextFlags() const {
    // Alignment is left out so that measuring for AutoSize does not depend on it; Paint adds it.
    return platform::DT_EXPANDTABS | (wordWrap_ ? platform::DT_WORDBREAK : 0u);
}

void TCustomLabel::AdjustBounds() {
    if (!Loading()) SizeToText();
}

void TCustomLabel::SizeToText() {
    if (!autoSize_) return;
    platform::TextMeasure measuring;
    platform::Canvas& canvas = measuring.Canvas();
    Rect r = ClientRect();
    // The current client width is the starting rectangle, so wrapped text wraps at the label's
    // present width.
    DoDrawText(canvas, r, TextFlags() | platform::DT_CALCRECT);
    int left = Left();
    // Right-aligned text keeps its right edge where the form put it.
    if (alignment_ == TAlignment::taRightJustify) left += Width() - r.Right;
    SetBounds(left, Top(), r.Right, r.Bottom);
}

void TCustomLabel::DoDrawText(platform::Canvas& canvas, Rect& r, unsigned flags) {
    std::string text = Caption();
    // An empty caption still measures one line high.
    if ((flags & platform::DT_CALCRECT) != 0 && (text.empty() || (showAccelChar_ && text == "&")))
        text += ' ';
    if (!showAccelChar_) flags |= platform::DT_NOPREFIX;
    canvas.SetFont(Font().PlatformFont());
    canvas.SetBkMode(platform::BackgroundMode::Transparent);
    // Disabled labels draw in clGrayText whatever the font colour.
    canvas.SetTextColor(Enabled() ? Font().Color() : clGrayText);
    canvas.DrawText(text, r, flags);
}

void TCustomLabel::Paint(platform::Canvas& canvas) {
    Rect r = ClientRect();
    if (!transparent_) canvas.FillRect(r, Color());
    unsigned flags = TextFlags() | AlignmentFlags(alignment_);
    if (layout_ != TTextLayout::tlTop) {
        Rect needed = r;
        DoDrawText(canvas, needed, flags | platform::DT_CALCRECT);
        // Example: height 40 and text 16 leave 24 free; tlCenter shifts the text by 12 and
        // tlBottom by 24.
        int free = Height() - needed.Bottom;
        r = r.Offset(0, layout_ == TTextLayout::tlBottom ? free : free / 2);
    }
    DoDrawText(canvas, r, flags);
}

void TCustomLabel::Dispatch(TMessage& m) {
    if (m.Msg == CM_DIALOGCHAR) {
        // Only the low byte of WParam is lowered; key 0 is excluded because AcceleratorOf returns
        // 0 for captions without an accelerator.
        char key = static_cast<char>(std::tolower(static_cast<int>(m.WParam & 0xFF)));
        if (showAccelChar_ && focusControl_ && key != 0 && AcceleratorOf(Caption()) == key &&
            focusControl_->CanFocus()) {
            focusControl_->SetFocus();
            // A non-zero result marks the character as used, and the base class never sees it.
            m.Result = 1;
            return;
        }
    }
    TGraphicControl::Dispatch(m);
}

void RegisterLabelClasses(ClassRegistry& registry) { registry.Register<TLabel>("TLabel"); }

}  // namespace framework
