/*
 * Implements the brush and pen sub-objects and the TShape control that paints a rectangle, rounded
 * rectangle or ellipse with them. Brush and pen setters raise OnChange only on a real change, and
 * TShape points both handlers at Invalidate. Each property table is built once, on first call,
 * from a copy of the base class table. Painting goes through ShapeRect, a pen-width cap and then
 * one of three painters; the rounded rectangle is drawn as a polygon.
 */
#include "framework/Shape.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "framework/ClassRegistry.h"
#include "framework/ColorIdents.h"
#include "framework/PropertyTable.h"

namespace framework {

using platform::Point;
using platform::Rect;

namespace {
const IdentMap& BrushStyleIdents() {
    static const IdentMap m = IdentMap::Sequence({"bsSolid", "bsClear"});
    return m;
}
const IdentMap& PenStyleIdents() {
    static const IdentMap m = IdentMap::Sequence(
        {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"});
    return m;
}
const IdentMap& ShapeIdents() {
    static const IdentMap m = IdentMap::Sequence(
        {"stRectangle", "stSquare", "stRoundRect", "stRoundSquare", "stEllipse", "stCircle"});
    return m;
}

using OutlinedShape = std::function<void(const Rect&, ColorRef pen, ColorRef brush)>;

// An outline `pen` pixels wide inside r, and the fill inside it, for the shapes the canvas
// draws with a one-pixel outline.
void PaintWithPen(const OutlinedShape& draw, const Rect& r, int pen, ColorRef penColor,
                  ColorRef fill) {
    // With pen 0 the shape is drawn once with no outline colour, so the fill covers all of r.
    if (pen <= 0) {
        draw(r, clNone, fill);
    } else if (pen == 1) {
        draw(r, penColor, fill);
    } else if (fill == clNone) {
        // Without a fill, a thick outline is pen concentric one-pixel outlines, each inset one
        // more pixel: pen 3 draws r, r inset 1 and r inset 2.
        for (int i = 0; i < pen; ++i) draw(r.Inflate(-i, -i), penColor, clNone);
    } else {
        // With a fill, the whole shape is first painted in the pen colour. The shape inset by
        // pen-1 then gets the fill inside its own one-pixel outline; for pen 3 that is an inset of
        // 2.
        draw(r, penColor, penColor);
        draw(r.Inflate(1 - pen, 1 - pen), penColor, fill);
    }
}
}  // namespace

// --- TBrush and TPen ----------------------------------------------------------------------------

const PropertyTable& TBrush::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(TPersistent::ClassProperties());
        // The colour may be written by name through ColorIdents or as a number; the writer omits
        // clWhite, the default.
        t.Int("Color", &TBrush::Color, &TBrush::SetColor, std::int64_t(clWhite), ColorIdents());
        t.Enum("Style", &TBrush::Style, &TBrush::SetStyle, TBrushStyle::bsSolid,
               BrushStyleIdents());
        return t;
    }();
    return table;
}
const PropertyTable& TBrush::Properties() const { return ClassProperties(); }

void TBrush::SetColor(ColorRef color) {
    // Assigning the current value sends no notification, so it causes no repaint.
    if (color_ == color) return;
    color_ = color;
    OnChange(this);
}

void TBrush::SetStyle(TBrushStyle style) {
    if (style_ == style) return;
    style_ = style;
    OnChange(this);
}

const PropertyTable& TPen::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(TPersistent::ClassProperties());
        t.Int("Color", &TPen::Color, &TPen::SetColor, std::int64_t(clBlack), ColorIdents());
        t.Enum("Style", &TPen::Style, &TPen::SetStyle, TPenStyle::psSolid, PenStyleIdents());
        t.Int("Width", &TPen::Width, &TPen::SetWidth, 1);
        return t;
    }();
    return table;
}
const PropertyTable& TPen::Properties() const { return ClassProperties(); }

void TPen::SetColor(ColorRef color) {
    if (color_ == color) return;
    color_ = color;
    OnChange(this);
}

void TPen::SetWidth(int width) {
    // The negative check comes before the equality test, so a negative width always throws.
    if (width < 0) throw Exception("Pen width cannot be negative (" + std::to_string(width) + ")");
    if (width_ == width) return;
    width_ = width;
    OnChange(this);
}

void TPen::SetStyle(TPenStyle style) {
    if (style_ == style) return;
    style_ = style;
    OnChange(this);
}

// --- TShape
// ---------------------------------------------------------------------------------------

TShape::TShape(TComponent* owner)
    : TGraphicControl(owner), brush_(std::make_unique<TBrush>()), pen_(std::make_unique<TPen>()) {
    SetControlStyle(ControlStyle() | csReplicatable);
    SetBounds(0, 0, 65, 65);
    // Any brush or pen change repaints the shape, whether it is made in code or by the reader.
    brush_->OnChange = [this](TObject*) { Invalidate(); };
    pen_->OnChange = [this](TObject*) { Invalidate(); };
}

TShape::~TShape() {
    // The lambdas capture this, while brush_ and pen_ live on until member destruction, so the
    // hooks are cleared first.
    brush_->OnChange = nullptr;
    pen_->OnChange = nullptr;
}

const PropertyTable& TShape::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(TGraphicControl::ClassProperties());
        // Brush and Pen have no setter; the reader and writer reach the owned objects and set
        // their properties.
        t.Object("Brush", &TShape::Brush);
        t.Object("Pen", &TShape::Pen);
        t.Enum("Shape", &TShape::Shape, &TShape::SetShape, TShapeType::stRectangle, ShapeIdents());
        return t;
    }();
    return table;
}
const PropertyTable& TShape::Properties() const { return ClassProperties(); }

void TShape::SetShape(TShapeType shape) {
    if (shape_ == shape) return;
    shape_ = shape;
    Invalidate();
}

Rect TShape::ShapeRect() const {
    Rect r{0, 0, Width(), Height()};
    // Square kinds use the largest centred square: a 100 by 60 control gives side 60 at left 20,
    // top 0.
    bool square = shape_ == TShapeType::stSquare || shape_ == TShapeType::stRoundSquare ||
                  shape_ == TShapeType::stCircle;
    if (!square) return r;
    int side = std::min(Width(), Height());
    return Rect::FromSize((Width() - side) / 2, (Height() - side) / 2, side, side);
}

void TShape::Paint(platform::Canvas& canvas) {
    Rect r = ShapeRect();
    if (r.IsEmpty()) return;
    // The pen is capped at half the shorter side, rounded up: a 5 by 9 rect caps it at 3.
    int pen = std::min(pen_->DrawnWidth(), (std::min(r.Width(), r.Height()) + 1) / 2);
    switch (shape_) {
        case TShapeType::stRectangle:
        case TShapeType::stSquare: PaintRectangle(canvas, r, pen); break;
        case TShapeType::stRoundRect:
        case TShapeType::stRoundSquare: PaintRoundRect(canvas, r, pen); break;
        case TShapeType::stEllipse:
        case TShapeType::stCircle: PaintEllipse(canvas, r, pen); break;
    }
}

void TShape::PaintRectangle(platform::Canvas& canvas, const Rect& r, int pen) const {
    ColorRef fill = brush_->FillColor();
    // The fill goes inside the outline, which is pen framed rings, each inset one more pixel.
    if (fill != clNone) canvas.FillRect(r.Inflate(-pen, -pen), fill);
    for (int i = 0; i < pen; ++i) canvas.FrameRect(r.Inflate(-i, -i), pen_->Color());
}

void TShape::PaintEllipse(platform::Canvas& canvas, const Rect& r, int pen) const {
    PaintWithPen([&canvas](const Rect& e, ColorRef penColor,
                           ColorRef brush) { canvas.Ellipse(e, penColor, brush, brush != clNone); },
                 r, pen, pen_->Color(), brush_->FillColor());
}

void TShape::PaintRoundRect(platform::Canvas& canvas, const Rect& r, int pen) const {
    // Corners of an eighth of the shorter side, as the classic round rectangle has them.
    int radius = std::min(r.Width(), r.Height()) / 8;
    PaintWithPen(
        [&canvas, radius](const Rect& e, ColorRef penColor, ColorRef brush) {
            // The inner shape inset by pen-1 can be empty when the pen is nearly as wide as the
            // rect.
            if (e.IsEmpty()) return;
            canvas.Polygon(RoundRectPoints(e, radius), penColor, brush);
        },
        r, pen, pen_->Color(), brush_->FillColor());
}

std::vector<Point> RoundRectPoints(const Rect& r, int radius) {
    int right = r.Right - 1, bottom = r.Bottom - 1;
    // Right and Bottom are one past the last pixel, and the radius is clamped to half the inner
    // span: 0,0,10,10 with radius 8 gives 4.
    radius = std::clamp(radius, 0, std::min(right - r.Left, bottom - r.Top) / 2);
    if (radius == 0)
        return {Point{r.Left, r.Top}, Point{right, r.Top}, Point{right, bottom},
                Point{r.Left, bottom}};
    // Quarter arcs around the four corner centres, clockwise from the top-left.
    const Point centres[4] = {{r.Left + radius, r.Top + radius},
                              {right - radius, r.Top + radius},
                              {right - radius, bottom - radius},
                              {r.Left + radius, bottom - radius}};
    const int steps = std::max(2, radius);
    std::vector<Point> points;
    for (int corner = 0; corner < 4; ++corner) {
        // Corner k starts at pi plus k quarter turns; with y growing downward, corner 0 runs from
        // its left point up to its top point.
        double start = std::numbers::pi * (1.0 + 0.5 * corner);
        for (int i = 0; i <= steps; ++i) {
            double a = start + std::numbers::pi * 0.5 * i / steps;
            Point p{centres[corner].X + int(std::lround(radius * std::cos(a))),
                    centres[corner].Y + int(std::lround(radius * std::sin(a)))};
            // Small radii round several angles to the same pixel, and these repeats are dropped.
            if (points.empty() || points.back() != p) points.push_back(p);
        }
    }
    return points;
}

void RegisterShapeClasses(ClassRegistry& registry) { registry.Register<TShape>("TShape"); }

}  // namespace framework
