#include "skin/LogicalPixels.h"

#include <algorithm>

#include "platform/DeviceScale.h"
#include "platform/WindowSystem.h"

namespace skin {

using platform::Bitmap32;
using platform::Pixel;
using platform::Rect;

namespace {

// The device pixel a logical pixel is read from: the first of its block.
Pixel DevicePixelOf(const Bitmap32& bitmap, int x, int y) {
    const double scale = bitmap.Scale();
    const int dx = std::min(platform::ToDevice(x, scale), bitmap.Width() - 1);
    const int dy = std::min(platform::ToDevice(y, scale), bitmap.Height() - 1);
    return bitmap.GetPixel(dx, dy);
}

void CopyLogicalArea(const Bitmap32& from, Bitmap32& to, const Rect& area) {
    for (int y = area.Top; y < area.Bottom; ++y) {
        Pixel* row = to.ScanLine(y);
        for (int x = area.Left; x < area.Right; ++x) row[x] = DevicePixelOf(from, x, y);
    }
}

}  // namespace

double FaceScale() {
    return platform::WindowSystem::HasCurrent() ? platform::WindowSystem::Current().PixelScale()
                                                : 1.0;
}

Bitmap32 NewFace(int width, int height) {
    if (width <= 0 || height <= 0) return Bitmap32{};
    return Bitmap32::ForLogicalSize(width, height, FaceScale());
}

Bitmap32 AtOnePixelPerLogical(const Bitmap32& bitmap) {
    if (bitmap.Scale() == 1.0) return bitmap;
    Bitmap32 logical(bitmap.LogicalWidth(), bitmap.LogicalHeight());
    CopyLogicalArea(bitmap, logical, logical.Bounds());
    return logical;
}

LogicalPixels::LogicalPixels(Bitmap32& target, const Rect& area)
    : target_(target),
      area_(area.Intersect(target.LogicalBounds())),
      view_(target.LogicalWidth(), target.LogicalHeight()) {
    CopyLogicalArea(target_, view_, area_);
    before_ = view_;
}

// Every logical pixel of the area the routine changed becomes its whole block of device pixels.
LogicalPixels::~LogicalPixels() {
    const double scale = target_.Scale();
    for (int y = area_.Top; y < area_.Bottom; ++y) {
        const Pixel* now = view_.ScanLine(y);
        const Pixel* was = before_.ScanLine(y);
        const int top = platform::ToDevice(y, scale);
        const int bottom = std::min(platform::ToDevice(y + 1, scale), target_.Height());
        for (int x = area_.Left; x < area_.Right; ++x) {
            if (now[x] == was[x]) continue;
            const int left = platform::ToDevice(x, scale);
            const int right = std::min(platform::ToDevice(x + 1, scale), target_.Width());
            for (int dy = top; dy < bottom; ++dy)
                std::fill(target_.ScanLine(dy) + left, target_.ScanLine(dy) + right, now[x]);
        }
    }
}

BackgroundInfo LogicalPixels::Behind(const BackgroundInfo& background) {
    BackgroundInfo behind = background;
    if (background.Bitmap == &target_) {
        behind.Bitmap = &view_;
    } else if (background.Bitmap != nullptr && background.Bitmap->Scale() != 1.0) {
        // Only the part under the area is ever read: a copy of just that (a control's
        // background is often the whole window's face), placed so the area still finds it.
        const Bitmap32& from = *background.Bitmap;
        const Rect under = area_.Offset(background.X, background.Y).Intersect(from.LogicalBounds());
        background_ = Bitmap32(std::max(0, under.Width()), std::max(0, under.Height()));
        for (int y = 0; y < background_.Height(); ++y) {
            Pixel* row = background_.ScanLine(y);
            for (int x = 0; x < background_.Width(); ++x)
                row[x] = DevicePixelOf(from, under.Left + x, under.Top + y);
        }
        behind.Bitmap = &background_;
        behind.X = background.X - under.Left;
        behind.Y = background.Y - under.Top;
    }
    return behind;
}

}  // namespace skin
