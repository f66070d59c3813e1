#pragma once

#include <cmath>
#include <cstdint>

#include "platform/Geometry.h"
#include "platform/Region.h"

namespace platform {

// Logical coordinates (the layout's, the skin's) against device pixels on a high-density
// screen: device = logical × scale. Every conversion goes through ToDevice(int), which rounds
// half up, so two rectangles that share an edge in logical coordinates still share it in
// device pixels at any scale: nothing between them stays unpainted and nothing is painted twice.
inline int ToDevice(std::int64_t logical, double scale) {
    if (scale == 1.0) return int(logical);
    return int(std::floor(double(logical) * scale + 0.5));
}

inline Point ToDevice(Point p, double scale) {
    return Point{ToDevice(p.X, scale), ToDevice(p.Y, scale)};
}

inline Rect ToDevice(const Rect& r, double scale) {
    return Rect{ToDevice(r.Left, scale), ToDevice(r.Top, scale), ToDevice(r.Right, scale),
                ToDevice(r.Bottom, scale)};
}

// The device size of a logical size: what a surface of that logical size holds.
inline Size ToDevice(Size s, double scale) {
    return Size{ToDevice(s.Width, scale), ToDevice(s.Height, scale)};
}

Region ToDevice(const Region& logical, double scale);

// The logical pixel a device pixel lies in.
int ToLogical(int device, double scale);
Point ToLogical(Point device, double scale);
// The logical rectangle that covers every device pixel of `device`.
Rect ToLogicalCovering(const Rect& device, double scale);
Region ToLogicalCovering(const Region& device, double scale);

}  // namespace platform
