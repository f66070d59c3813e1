#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/Controls.h"

namespace framework {

class ClassRegistry;

enum class TBrushStyle { bsSolid, bsClear };
enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum class TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

// How the inside of a shape is filled.
class TBrush : public TPersistent {
public:
    std::string ClassName() const override { return "TBrush"; }
    const PropertyTable& Properties() const override;
    static const PropertyTable& ClassProperties();

    ColorRef Color() const { return color_; }
    void SetColor(ColorRef color);
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle style);
    // The fill colour, or clNone when nothing is filled.
    ColorRef FillColor() const { return style_ == TBrushStyle::bsClear ? clNone : color_; }

    TNotifyEvent OnChange;

private:
    ColorRef color_ = clWhite;
    TBrushStyle style_ = TBrushStyle::bsSolid;
};

// How the outline of a shape is drawn. Dashed styles are drawn solid.
class TPen : public TPersistent {
public:
    std::string ClassName() const override { return "TPen"; }
    const PropertyTable& Properties() const override;
    static const PropertyTable& ClassProperties();

    ColorRef Color() const { return color_; }
    void SetColor(ColorRef color);
    int Width() const { return width_; }
    void SetWidth(int width);
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle style);
    // Width of the drawn outline: 0 when the pen draws nothing.
    int DrawnWidth() const { return style_ == TPenStyle::psClear ? 0 : width_; }

    TNotifyEvent OnChange;

private:
    ColorRef color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = TPenStyle::psSolid;
};

// A rectangle, square, rounded rectangle, ellipse or circle, outlined with Pen (inside the
// control's bounds) and filled with Brush.
class TShape : public TGraphicControl {
public:
    explicit TShape(TComponent* owner);
    ~TShape() override;
    std::string ClassName() const override { return "TShape"; }
    const PropertyTable& Properties() const override;
    static const PropertyTable& ClassProperties();

    TBrush& Brush() const { return *brush_; }
    TPen& Pen() const { return *pen_; }
    TShapeType Shape() const { return shape_; }
    void SetShape(TShapeType shape);

    // The area the shape covers: the client area, or its centred square.
    platform::Rect ShapeRect() const;
    void Paint(platform::Canvas& canvas) override;

private:
    void PaintRectangle(platform::Canvas& canvas, const platform::Rect& r, int pen) const;
    void PaintEllipse(platform::Canvas& canvas, const platform::Rect& r, int pen) const;
    void PaintRoundRect(platform::Canvas& canvas, const platform::Rect& r, int pen) const;

    std::unique_ptr<TBrush> brush_;
    std::unique_ptr<TPen> pen_;
    TShapeType shape_ = TShapeType::stRectangle;
};

// The outline of a rounded rectangle (corner ellipses `radius` pixels wide and high), as
// polygon points on the pixels of r's edge.
std::vector<platform::Point> RoundRectPoints(const platform::Rect& r, int radius);

void RegisterShapeClasses(ClassRegistry& registry);

}  // namespace framework
