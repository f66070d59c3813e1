#pragma once

#include <vector>

#include "platform/Geometry.h"

namespace platform {

// A set of pixels kept as non-overlapping rectangles. Used for clipping, update areas and
// window shapes; the rectangles are few, so plain lists beat band structures here.
class Region {
public:
    Region() = default;
    explicit Region(const Rect& r);

    bool IsEmpty() const { return rects_.empty(); }
    const std::vector<Rect>& Rects() const { return rects_; }
    Rect Bounds() const;
    bool Contains(Point p) const;
    bool Intersects(const Rect& r) const;

    void Clear() { rects_.clear(); }
    void Union(const Rect& r);
    void Union(const Region& other);
    void Subtract(const Rect& r);
    void Subtract(const Region& other);
    void Intersect(const Rect& r);
    void Intersect(const Region& other);
    void Offset(int dx, int dy);

    // Same pixel set, whatever the split into rectangles.
    bool SameArea(const Region& other) const;

private:
    std::vector<Rect> rects_;
};

}  // namespace platform
