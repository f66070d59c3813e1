/*
 * Implements a panel that paints its own background, nested bevels and a single-line caption.
 * Paint works inward on one rectangle: fill, outer bevel, border gap, inner bevel, then the
 * caption in whatever is left. Each bevel frame shrinks the rectangle by one pixel per side. The
 * width setters throw before changing anything when a value is below its minimum, and every setter
 * repaints only on a real change. The border style also updates the style bit of a window that
 * already exists.
 */
#include "framework/Panel.h"

#include "framework/ClassRegistry.h"
#include "framework/PropertyTable.h"

namespace framework {

using platform::Rect;
using platform::WindowSystem;

namespace {

const IdentMap& BevelIdents() {
    static const IdentMap m = IdentMap::Sequence({"bvNone", "bvLowered", "bvRaised", "bvSpace"});
    return m;
}

// The message names the property and value, for example "BevelWidth must be at least 1 (not 0)".
void CheckWidth(const char* property, int value, int least) {
    if (value < least)
        throw Exception(std::string(property) + " must be at least " + std::to_string(least) +
                        " (not " + std::to_string(value) + ")");
}
}  // namespace

const IdentMap& TAlignmentIdents() {
    static const IdentMap m = IdentMap::Sequence({"taLeftJustify", "taRightJustify", "taCenter"});
    return m;
}

const IdentMap& TBorderStyleIdents() {
    static const IdentMap m = IdentMap::Sequence({"bsNone", "bsSingle"});
    return m;
}

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
    // The panel fills its whole area itself, so the window need not erase it first.
    SetControlStyle(ControlStyle() | csAcceptsControls | csOpaque | csReplicatable);
    SetBounds(0, 0, 185, 41);
}

const PropertyTable& TCustomPanel::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(TCustomControl::ClassProperties());
        t.Enum("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment,
               TAlignment::taCenter, TAlignmentIdents());
        t.Enum("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner,
               TBevelCut::bvNone, BevelIdents());
        t.Enum("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter,
               TBevelCut::bvRaised, BevelIdents());
        t.Int("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth, 1);
        t.Enum("BorderStyle", &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle,
               TBorderStyle::bsNone, TBorderStyleIdents());
        t.Int("BorderWidth", &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth, 0);
        t.Bool("FullRepaint", &TCustomPanel::FullRepaint, &TCustomPanel::SetFullRepaint, true);
        return t;
    }();
    return table;
}
const PropertyTable& TCustomPanel::Properties() const { return ClassProperties(); }

void TCustomPanel::SetAlignment(TAlignment alignment) {
    if (alignment_ == alignment) return;
    alignment_ = alignment;
    Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut bevel) {
    if (bevelInner_ == bevel) return;
    bevelInner_ = bevel;
    Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut bevel) {
    if (bevelOuter_ == bevel) return;
    bevelOuter_ = bevel;
    Invalidate();
}

void TCustomPanel::SetBevelWidth(int width) {
    // The check comes before the equality test, so a value below 1 throws even when nothing would
    // change.
    CheckWidth("BevelWidth", width, 1);
    if (bevelWidth_ == width) return;
    bevelWidth_ = width;
    Invalidate();
}

void TCustomPanel::SetBorderWidth(int width) {
    CheckWidth("BorderWidth", width, 0);
    if (borderWidth_ == width) return;
    borderWidth_ = width;
    Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle style) {
    if (borderStyle_ == style) return;
    borderStyle_ = style;
    if (!HandleAllocated()) return;
    WindowSystem& ws = WindowSystem::Current();
    // The border bit is cleared and then set again only for bsSingle, so all other style bits are
    // kept.
    std::uint32_t windowStyle = ws.GetStyle(Handle()) & ~platform::WS_BORDER;
    if (style == TBorderStyle::bsSingle) windowStyle |= platform::WS_BORDER;
    ws.SetStyle(Handle(), windowStyle);
    ws.FrameChanged(Handle());
    ws.RedrawAll(Handle());
}

void TCustomPanel::CreateParams(platform::CreateParams& params) {
    TCustomControl::CreateParams(params);
    if (borderStyle_ == TBorderStyle::bsSingle) params.Style |= platform::WS_BORDER;
}

ColorRef TCustomPanel::FillColor() const {
    // With ParentBackground set and a parent present, the panel fills with the parent's color.
    if (ParentBackground() && Parent()) return Parent()->Color();
    return Color();
}

void TCustomPanel::PaintBevel(platform::Canvas& canvas, Rect& r, TBevelCut bevel) const {
    if (bevel == TBevelCut::bvNone) return;
    // A spacing bevel takes its room without a visible edge.
    ColorRef light = FillColor(), dark = FillColor();
    if (bevel == TBevelCut::bvRaised) {
        light = clBtnHighlight;
        dark = clBtnShadow;
    } else if (bevel == TBevelCut::bvLowered) {
        light = clBtnShadow;
        dark = clBtnHighlight;
    }
    // Each pass draws one frame and shrinks r by a pixel per side. The caller's r is changed:
    // BevelWidth 2 on {0,0,100,40} leaves {2,2,98,38}.
    for (int i = 0; i < bevelWidth_; ++i) {
        canvas.Draw3DFrame(r, light, dark);
        r = r.Inflate(-1, -1);
    }
}

void TCustomPanel::Paint(platform::Canvas& canvas) {
    Rect r = ClientRect();
    canvas.FillRect(r, FillColor());
    PaintBevel(canvas, r, bevelOuter_);
    // BorderWidth is the gap between the outer and inner bevels.
    r = r.Inflate(-borderWidth_, -borderWidth_);
    PaintBevel(canvas, r, bevelInner_);
    // The caption goes in the rectangle left inside both bevels and the gap.
    PaintCaption(canvas, r);
}

void TCustomPanel::PaintCaption(platform::Canvas& canvas, const Rect& r) {
    if (Caption().empty()) return;
    // The caption is one line, vertically centered. Left alignment adds no horizontal flag.
    unsigned flags = platform::DT_EXPANDTABS | platform::DT_VCENTER | platform::DT_SINGLELINE;
    if (alignment_ == TAlignment::taCenter) flags |= platform::DT_CENTER;
    if (alignment_ == TAlignment::taRightJustify) flags |= platform::DT_RIGHT;
    canvas.SetFont(Font().PlatformFont());
    canvas.SetTextColor(Enabled() ? Font().Color() : clGrayText);
    canvas.SetBkMode(platform::BackgroundMode::Transparent);
    Rect text = r;
    canvas.DrawText(Caption(), text, flags);
}

void RegisterPanelClasses(ClassRegistry& registry) { registry.Register<TPanel>("TPanel"); }

}  // namespace framework
