#include "platform/Bitmap32.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/DeviceScale.h"

namespace platform {

Bitmap32::Bitmap32(int width, int height, Pixel fill) { Resize(width, height, fill); }

void Bitmap32::Resize(int width, int height, Pixel fill) {
    if (width < 0 || height < 0) throw std::invalid_argument("negative bitmap size");
    width_ = width;
    height_ = height;
    pixels_.assign(std::size_t(width) * std::size_t(height), fill);
}

Bitmap32 Bitmap32::ForLogicalSize(int logicalWidth, int logicalHeight, double scale, Pixel fill) {
    Bitmap32 bitmap(std::max(0, ToDevice(logicalWidth, scale)),
                    std::max(0, ToDevice(logicalHeight, scale)), fill);
    bitmap.SetScale(scale);
    return bitmap;
}

void Bitmap32::SetScale(double scale) {
    if (!(scale >= 0.25 && scale <= 8)) throw std::invalid_argument("bitmap scale out of range");
    scale_ = scale;
}

// Rounded to the nearest: ForLogicalSize rounds the other way by less than half a pixel.
int Bitmap32::LogicalWidth() const { return int(std::lround(width_ / scale_)); }
int Bitmap32::LogicalHeight() const { return int(std::lround(height_ / scale_)); }

void Bitmap32::Fill(Pixel p) { std::fill(pixels_.begin(), pixels_.end(), p); }

}  // namespace platform
