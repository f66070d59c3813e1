#include "platform/Bitmap32.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

Bitmap32::Bitmap32(int width, int height, Pixel fill) { Resize(width, height, fill); }

void Bitmap32::Resize(int width, int height, Pixel fill) {
    if (width < 0 || height < 0) throw std::invalid_argument("negative bitmap size");
    width_ = width;
    height_ = height;
    pixels_.assign(std::size_t(width) * std::size_t(height), fill);
}

void Bitmap32::Fill(Pixel p) { std::fill(pixels_.begin(), pixels_.end(), p); }

}  // namespace platform
