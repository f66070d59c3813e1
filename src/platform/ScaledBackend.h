#pragma once

#include <memory>
#include <unordered_set>

#include "platform/Backend.h"

namespace platform {

// A display seen through a device scale: everything above speaks logical coordinates (the
// layout's, the skin's), the display below speaks its own pixels. Bounds, shapes and the areas
// presented are taken to device pixels on the way down, pointer positions and moved or exposed
// areas back to logical ones on the way up; the pixels presented are already the device's
// (PixelScale says at what scale the window system makes them).
class ScaledBackend final : public Backend {
public:
    ScaledBackend(std::unique_ptr<Backend> display, double scale);

    SurfaceId CreateSurface(const SurfaceParams& params) override;
    void DestroySurface(SurfaceId id) override;
    void SetBounds(SurfaceId id, const Rect& bounds) override;
    void Show(SurfaceId id, bool visible) override;
    void SetTitle(SurfaceId id, const std::string& title) override;
    void SetIcon(SurfaceId id, const std::vector<Bitmap32>& pictures) override;
    void SetStayOnTop(SurfaceId id, bool onTop) override;
    void SetShape(SurfaceId id, const Region* shape) override;
    void Minimize(SurfaceId id) override;
    void Restore(SurfaceId id) override;
    void Raise(SurfaceId id) override;
    void SetFocus(SurfaceId id) override;
    void SetCursor(SurfaceId id, CursorShape shape) override;
    void SetInputTransparent(SurfaceId id, bool transparent) override;
    void GrabPointer(SurfaceId id, bool grab) override;
    void Present(SurfaceId id, const Bitmap32& pixels, const Region& dirty) override;
    std::uint64_t NativeHandle(SurfaceId id) const override;
    bool WaitEvent(NativeEvent& event, int timeoutMs) override;
    void Wake() override;
    Size ScreenSize() const override;
    Point CursorPosition() const override;
    Bitmap32 GrabScreen(const Rect& area) const override;
    double PixelScale() const override { return scale_; }
    int DesktopDpi() const override { return display_->DesktopDpi(); }

    Backend& Display() { return *display_; }

private:
    Rect InPixels(SurfaceId id, const Rect& bounds) const;

    std::unique_ptr<Backend> display_;
    double scale_;
    std::unordered_set<SurfaceId> children_;
};

}  // namespace platform
