/*
 * Wraps a Backend so that everything above it works in logical coordinates. Bounds, shapes,
 * presented areas and grab areas are converted with ToDevice on the way down. Pointer positions,
 * event bounds, the screen size and the cursor position are converted with ToLogical on the way
 * up. children_ records which surfaces are children, because their bounds are converted edge by
 * edge, while a top-level surface converts its corner and its size separately. Calls without
 * coordinates are passed through unchanged.
 */
#include "platform/ScaledBackend.h"

#include <stdexcept>
#include <utility>

#include "platform/DeviceScale.h"

namespace platform {

ScaledBackend::ScaledBackend(std::unique_ptr<Backend> display, double scale)
    : display_(std::move(display)), scale_(scale) {
    if (!display_) throw std::invalid_argument("ScaledBackend: no display");
    // The check is written as a negation so that a NaN scale, for which both comparisons are
    // false, is rejected too.
    if (!(scale >= 1.0 && scale <= 4.0))
        throw std::invalid_argument("ScaledBackend: scale out of range");
}

// A top-level surface is as many pixels as its logical size makes wherever it stands, so its
// pixels (made at that size) always fill it. A child's bounds are relative to its surface root,
// whose pixels start at the root's corner: its edges land on exactly the pixels the window
// system leaves for it there.
Rect ScaledBackend::InPixels(SurfaceId id, const Rect& bounds) const {
    // For a top-level surface the pixel size depends only on the logical size, not on where the
    // corner falls after scaling.
    if (children_.contains(id)) return ToDevice(bounds, scale_);
    const Point at = ToDevice(bounds.TopLeft(), scale_);
    return Rect::FromSize(at.X, at.Y, ToDevice(bounds.Width(), scale_),
                          ToDevice(bounds.Height(), scale_));
}

SurfaceId ScaledBackend::CreateSurface(const SurfaceParams& params) {
    SurfaceParams inPixels = params;
    // The id does not exist before creation, so a top-level surface goes through InPixels with
    // SurfaceId::None. A child is converted directly and then recorded, so that later SetBounds
    // calls use the same rule for it.
    inPixels.Bounds = params.Kind == SurfaceKind::Child ? ToDevice(params.Bounds, scale_)
                                                        : InPixels(SurfaceId::None, params.Bounds);
    const SurfaceId id = display_->CreateSurface(inPixels);
    if (params.Kind == SurfaceKind::Child) children_.insert(id);
    return id;
}

void ScaledBackend::DestroySurface(SurfaceId id) {
    // Forgetting the id keeps children_ limited to surfaces that still exist.
    children_.erase(id);
    display_->DestroySurface(id);
}

void ScaledBackend::SetBounds(SurfaceId id, const Rect& bounds) {
    display_->SetBounds(id, InPixels(id, bounds));
}

void ScaledBackend::Show(SurfaceId id, bool visible) { display_->Show(id, visible); }
void ScaledBackend::SetTitle(SurfaceId id, const std::string& title) {
    display_->SetTitle(id, title);
}
void ScaledBackend::SetIcon(SurfaceId id, const std::vector<Bitmap32>& pictures) {
    display_->SetIcon(id, pictures);
}
void ScaledBackend::SetStayOnTop(SurfaceId id, bool onTop) { display_->SetStayOnTop(id, onTop); }

void ScaledBackend::SetShape(SurfaceId id, const Region* shape) {
    if (shape == nullptr) {
        display_->SetShape(id, nullptr);
        return;
    }
    const Region inPixels = ToDevice(*shape, scale_);
    display_->SetShape(id, &inPixels);
}

void ScaledBackend::Minimize(SurfaceId id) { display_->Minimize(id); }
void ScaledBackend::Restore(SurfaceId id) { display_->Restore(id); }
void ScaledBackend::Raise(SurfaceId id) { display_->Raise(id); }
void ScaledBackend::SetFocus(SurfaceId id) { display_->SetFocus(id); }
void ScaledBackend::SetCursor(SurfaceId id, CursorShape shape) { display_->SetCursor(id, shape); }
void ScaledBackend::SetInputTransparent(SurfaceId id, bool transparent) {
    display_->SetInputTransparent(id, transparent);
}
void ScaledBackend::GrabPointer(SurfaceId id, bool grab) { display_->GrabPointer(id, grab); }

void ScaledBackend::Present(SurfaceId id, const Bitmap32& pixels, const Region& dirty) {
    Region inPixels = ToDevice(dirty, scale_);
    // The converted dirty area is clipped to the bitmap, so the display is never asked for pixels
    // beyond those it is given.
    inPixels.Intersect(pixels.Bounds());
    display_->Present(id, pixels, inPixels);
}

std::uint64_t ScaledBackend::NativeHandle(SurfaceId id) const { return display_->NativeHandle(id); }

bool ScaledBackend::WaitEvent(NativeEvent& event, int timeoutMs) {
    if (!display_->WaitEvent(event, timeoutMs)) return false;
    // Both positions are converted for every event kind.
    event.Position = ToLogical(event.Position, scale_);
    event.ScreenPosition = ToLogical(event.ScreenPosition, scale_);
    if (event.Kind == NativeEventKind::Moved) {
        // Only the position of a moved surface counts; its size is the window system's.
        const Point at = ToLogical(event.Bounds.TopLeft(), scale_);
        event.Bounds = Rect::FromSize(at.X, at.Y, ToLogical(event.Bounds.Width(), scale_),
                                      ToLogical(event.Bounds.Height(), scale_));
    } else {
        // Bounds of every other event kind go through ToLogicalCovering.
        event.Bounds = ToLogicalCovering(event.Bounds, scale_);
    }
    return true;
}

void ScaledBackend::Wake() { display_->Wake(); }

Size ScaledBackend::ScreenSize() const {
    const Size s = display_->ScreenSize();
    return Size{ToLogical(s.Width, scale_), ToLogical(s.Height, scale_)};
}

Point ScaledBackend::CursorPosition() const {
    return ToLogical(display_->CursorPosition(), scale_);
}

Bitmap32 ScaledBackend::GrabScreen(const Rect& area) const {
    Bitmap32 pixels = display_->GrabScreen(ToDevice(area, scale_));
    // A non-empty grab is tagged with the scale, so callers know its pixels are device pixels. An
    // empty result is returned as it is.
    if (!pixels.Empty()) pixels.SetScale(scale_);
    return pixels;
}

}  // namespace platform
