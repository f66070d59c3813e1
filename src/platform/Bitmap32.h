#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "platform/Geometry.h"

namespace platform {

// A top-down 32-bit pixel buffer (0xAARRGGBB). Everything that paints works on scan lines of
// one of these: window surfaces, control caches, skin images.
//
// Width, Height and the scan lines are in pixels. A bitmap also knows how many of its pixels
// make one logical pixel (its scale): 1 for pictures as skins ship them, 2 for a window's
// pixels on a 2x screen or a picture made for one. A canvas over a bitmap draws in logical
// coordinates at the bitmap's scale, and a transfer between bitmaps of different scales
// resamples, so a control paints the same way at every scale.
class Bitmap32 {
public:
    Bitmap32() = default;
    Bitmap32(int width, int height, Pixel fill = 0);
    // A bitmap that covers `logicalWidth` × `logicalHeight` logical pixels at `scale`.
    static Bitmap32 ForLogicalSize(int logicalWidth, int logicalHeight, double scale,
                                   Pixel fill = 0);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ <= 0 || height_ <= 0; }
    Rect Bounds() const { return Rect{0, 0, width_, height_}; }

    double Scale() const { return scale_; }
    // Only the meaning of the pixels changes: a picture drawn for 2x is marked 2.
    void SetScale(double scale);
    // The logical pixels the bitmap covers (its pixels divided by its scale, rounded down).
    int LogicalWidth() const;
    int LogicalHeight() const;
    Rect LogicalBounds() const { return Rect{0, 0, LogicalWidth(), LogicalHeight()}; }

    // Reallocates; the content is filled with `fill`. The scale stays.
    void Resize(int width, int height, Pixel fill = 0);

    Pixel* ScanLine(int y) { return pixels_.data() + std::size_t(y) * std::size_t(width_); }
    const Pixel* ScanLine(int y) const {
        return pixels_.data() + std::size_t(y) * std::size_t(width_);
    }
    Pixel GetPixel(int x, int y) const { return ScanLine(y)[x]; }
    void SetPixel(int x, int y, Pixel p) { ScanLine(y)[x] = p; }

    Pixel* Data() { return pixels_.data(); }
    const Pixel* Data() const { return pixels_.data(); }
    std::size_t StrideBytes() const { return std::size_t(width_) * 4; }

    void Fill(Pixel p);

    // The same picture drawn for twice the density, exactly twice as wide and as high (a skin's
    // "@2x" file), or null. A painter that lays this picture on a 2x face may take its pixels
    // instead of doubling the picture's own. Whoever changes the picture's pixels changes the
    // rendition's alike; Resize and Fill drop it.
    const Bitmap32* Denser() const { return denser_.get(); }
    // Throws std::invalid_argument unless the rendition is exactly twice the size.
    void SetDenser(Bitmap32 denser);
    // The rendition to change along with the picture (its own copy, if it was shared), or null.
    Bitmap32* MutableDenser();
    void DropDenser() { denser_.reset(); }

    friend bool operator==(const Bitmap32& a, const Bitmap32& b);

private:
    int width_ = 0;
    int height_ = 0;
    double scale_ = 1.0;
    std::vector<Pixel> pixels_;
    // Shared by copies until one of them changes it.
    std::shared_ptr<Bitmap32> denser_;
};

// Writes the bitmap as an 8-bit RGBA PNG; throws std::runtime_error with the reason on failure.
void SavePng(const Bitmap32& bitmap, const std::string& path);

}  // namespace platform
