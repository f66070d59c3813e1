/*
 * Holds a pixel vector with a size and a scale, plus an optional rendition at twice the size.
 * Copies of a bitmap share that rendition through a shared_ptr. MutableDenser gives a caller its
 * own copy before the rendition changes. Resize and Fill drop the rendition, because it would no
 * longer match the pixels.
 */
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
    // The count is multiplied in size_t, so a large width times height does not overflow int.
    pixels_.assign(std::size_t(width) * std::size_t(height), fill);
    denser_.reset();
}

Bitmap32 Bitmap32::ForLogicalSize(int logicalWidth, int logicalHeight, double scale, Pixel fill) {
    Bitmap32 bitmap(std::max(0, ToDevice(logicalWidth, scale)),
                    std::max(0, ToDevice(logicalHeight, scale)), fill);
    bitmap.SetScale(scale);
    return bitmap;
}

void Bitmap32::SetScale(double scale) {
    // The negated form also rejects NaN, which fails both comparisons.
    if (!(scale >= 0.25 && scale <= 8)) throw std::invalid_argument("bitmap scale out of range");
    scale_ = scale;
}

// Rounded to the nearest: ForLogicalSize rounds the other way by less than half a pixel.
int Bitmap32::LogicalWidth() const { return int(std::lround(width_ / scale_)); }
// A height of 3 pixels at scale 2 is 1.5, which lround makes 2.
int Bitmap32::LogicalHeight() const { return int(std::lround(height_ / scale_)); }

void Bitmap32::Fill(Pixel p) {
    std::fill(pixels_.begin(), pixels_.end(), p);
    denser_.reset();
}

void Bitmap32::SetDenser(Bitmap32 denser) {
    if (denser.Width() != 2 * width_ || denser.Height() != 2 * height_)
        throw std::invalid_argument("a denser rendition must be twice the picture's size");
    // Only one level is kept: a rendition carries no rendition of its own.
    denser.denser_.reset();
    denser_ = std::make_shared<Bitmap32>(std::move(denser));
}

Bitmap32* Bitmap32::MutableDenser() {
    // Copy-on-write: while another bitmap shares the rendition, this one takes its own copy first,
    // so the other bitmap's pixels stay as they are.
    if (denser_ && denser_.use_count() > 1) denser_ = std::make_shared<Bitmap32>(*denser_);
    return denser_.get();
}

bool operator==(const Bitmap32& a, const Bitmap32& b) {
    // Two renditions match when both pointers are the same (both null included) or when their
    // contents are equal.
    const bool sameDenser =
        a.denser_ == b.denser_ || (a.denser_ && b.denser_ && *a.denser_ == *b.denser_);
    return a.width_ == b.width_ && a.height_ == b.height_ && a.scale_ == b.scale_ &&
           a.pixels_ == b.pixels_ && sameDenser;
}

}  // namespace platform
