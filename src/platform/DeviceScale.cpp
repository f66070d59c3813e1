/*
 * Converts regions and points between logical coordinates and device pixels, building on the
 * header's inline ToDevice conversions. A scale of exactly 1.0 passes every value through
 * unchanged.
 */
#include "platform/DeviceScale.h"

#include <cmath>

namespace platform {

Region ToDevice(const Region& logical, double scale) {
    if (scale == 1.0) return logical;
    Region device;
    for (const Rect& r : logical.Rects()) device.Union(ToDevice(r, scale));
    return device;
}

// The first guess from division can be one off after rounding, so the loops move l until
// ToDevice(l) <= device < ToDevice(l+1). At scale 1.5, device 2 gives floor(1.33)=1; ToDevice(2)=3
// is above 2 and ToDevice(1)=2 is not, so l stays 1.
int ToLogical(int device, double scale) {
    if (scale == 1.0) return device;
    // The logical pixel whose device span [ToDevice(l), ToDevice(l + 1)) holds the device pixel.
    int l = int(std::floor(double(device) / scale));
    while (ToDevice(l + 1, scale) <= device) ++l;
    while (ToDevice(l, scale) > device) --l;
    return l;
}

Point ToLogical(Point device, double scale) {
    return Point{ToLogical(device.X, scale), ToLogical(device.Y, scale)};
}

Rect ToLogicalCovering(const Rect& device, double scale) {
    if (scale == 1.0 || device.IsEmpty()) return device;
    // Right and Bottom are exclusive, so the last device pixel inside is converted and 1 is added
    // back.
    return Rect{ToLogical(device.Left, scale), ToLogical(device.Top, scale),
                ToLogical(device.Right - 1, scale) + 1, ToLogical(device.Bottom - 1, scale) + 1};
}

Region ToLogicalCovering(const Region& device, double scale) {
    if (scale == 1.0) return device;
    Region logical;
    for (const Rect& r : device.Rects()) logical.Union(ToLogicalCovering(r, scale));
    return logical;
}

}  // namespace platform
