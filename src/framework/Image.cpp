/*
 * Shows a TPicture in a graphic control. The constructor hooks both the picture's and its bitmap's
 * OnChange to PictureChanged, which drops the cached scaled copy, resizes the control under
 * AutoSize and repaints. Paint gets the target area from DestRect and a copy of the pixels at the
 * canvas scale from AtCanvasScale. It then draws with alpha, with a colour key, or as a plain
 * stretch.
 */
#include "framework/Image.h"

#include "framework/ClassRegistry.h"
#include "framework/PropertyTable.h"

namespace framework {

using platform::Rect;

// A new image is 105 by 105 at the owner's origin until AutoSize or the form sets its bounds.
TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<TPicture>()) {
    SetControlStyle(ControlStyle() | csReplicatable);
    SetBounds(0, 0, 105, 105);
    picture_->OnChange = [this](TObject*) { PictureChanged(); };
    picture_->Bitmap().OnChange = [this](TObject*) { PictureChanged(); };
}

// Clears the handlers, whose lambdas capture this, before the picture member is destroyed after
// this body runs.
TImage::~TImage() {
    picture_->OnChange = nullptr;
    picture_->Bitmap().OnChange = nullptr;
}

const PropertyTable& TImage::ClassProperties() {
    // Built once on first use from the TGraphicControl table, so the six published properties here
    // are added to those of the base.
    static const PropertyTable table = [] {
        PropertyTable t(TGraphicControl::ClassProperties());
        t.Bool("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize, false);
        t.Bool("Center", &TImage::Center, &TImage::SetCenter, false);
        t.Object("Picture", &TImage::Picture);
        t.Bool("Proportional", &TImage::Proportional, &TImage::SetProportional, false);
        t.Bool("Stretch", &TImage::Stretch, &TImage::SetStretch, false);
        t.Bool("Transparent", &TImage::Transparent, &TImage::SetTransparent, false);
        return t;
    }();
    return table;
}
const PropertyTable& TImage::Properties() const { return ClassProperties(); }

void TImage::SetAutoSize(bool v) {
    // Setting a property to its current value is a no-op: no resize and no repaint.
    if (autoSize_ == v) return;
    autoSize_ = v;
    SizeToPicture();
}

void TImage::SetCenter(bool v) {
    if (center_ == v) return;
    center_ = v;
    Invalidate();
}

void TImage::SetStretch(bool v) {
    if (stretch_ == v) return;
    stretch_ = v;
    Invalidate();
}

void TImage::SetProportional(bool v) {
    if (proportional_ == v) return;
    proportional_ = v;
    Invalidate();
}

void TImage::SetTransparent(bool v) {
    if (transparent_ == v) return;
    transparent_ = v;
    Invalidate();
}

void TImage::SizeToPicture() {
    // An empty picture leaves the bounds alone, so clearing the picture never shrinks the control
    // to nothing.
    if (autoSize_ && !picture_->Empty())
        SetBounds(Left(), Top(), picture_->Bitmap().Width(), picture_->Bitmap().Height());
}

void TImage::PictureChanged() {
    // Emptying the cache first forces AtCanvasScale to rebuild from the new pixels.
    atCanvasScale_ = platform::Bitmap32();
    SizeToPicture();
    Invalidate();
}

// The picture at the scale it is shown at, made once: a 2x picture on a 1.5x screen is resampled
// when it arrives, not at every paint. Colour-keyed pictures keep their exact pixels.
const platform::Bitmap32& TImage::AtCanvasScale(const TBitmap& bitmap, double scale) {
    const platform::Bitmap32& pixels = bitmap.Pixels();
    // A picture already at the canvas scale is used directly and nothing is cached.
    if (pixels.Scale() == scale) return pixels;
    // The cache is keyed only by scale; it is rebuilt when empty or made for another scale.
    if (atCanvasScale_.Empty() || atCanvasScale_.Scale() != scale) {
        atCanvasScale_ = platform::Bitmap32::ForLogicalSize(pixels.LogicalWidth(),
                                                            pixels.LogicalHeight(), scale);
        platform::Canvas canvas(atCanvasScale_);
        const Rect all = atCanvasScale_.LogicalBounds();
        if (transparent_ && !bitmap.HasAlpha())
            canvas.StretchBltExact(all, pixels, pixels.LogicalBounds());
        else
            canvas.StretchBlt(all, pixels, pixels.LogicalBounds());
    }
    return atCanvasScale_;
}

Rect TImage::DestRect() const {
    int width = picture_->Bitmap().Width();
    int height = picture_->Bitmap().Height();
    int clientWidth = Width(), clientHeight = Height();
    // Any zero or negative size gives an empty rectangle, so the division by height below never
    // sees 0.
    if (width <= 0 || height <= 0 || clientWidth <= 0 || clientHeight <= 0) return Rect{};
    // Proportional without Stretch only shrinks pictures that do not fit; smaller ones keep their
    // own size.
    bool shrink = proportional_ && (width > clientWidth || height > clientHeight);
    if (stretch_ || shrink) {
        if (proportional_) {
            // The largest size of the picture's shape that fits.
            double aspect = double(width) / height;
            // Example: a 200x100 picture (aspect 2) in a 150x150 client: 150/150 = 1 < 2, so the
            // size is 150x75; with Center, y = (150 - 75) / 2 = 37.
            if (double(clientWidth) / clientHeight < aspect) {
                width = clientWidth;
                height = int(clientWidth / aspect);
            } else {
                height = clientHeight;
                width = int(clientHeight * aspect);
            }
        } else {
            width = clientWidth;
            height = clientHeight;
        }
    }
    int x = 0, y = 0;
    if (center_) {
        x = (clientWidth - width) / 2;
        y = (clientHeight - height) / 2;
    }
    return Rect::FromSize(x, y, width, height);
}

void TImage::Paint(platform::Canvas& canvas) {
    const TBitmap& bitmap = picture_->Bitmap();
    if (bitmap.Empty()) return;
    const Rect dest = DestRect();
    // A picture made for a high-density screen covers its logical size with more pixels.
    const platform::Bitmap32& pixels = AtCanvasScale(bitmap, canvas.Scale());
    const Rect all = pixels.LogicalBounds();
    if (bitmap.HasAlpha()) {
        canvas.AlphaBlend(dest, pixels, all);
    } else if (transparent_ && dest.Width() == all.Width() && dest.Height() == all.Height()) {
        canvas.TransparentBlt(dest, pixels, platform::Point{0, 0}, bitmap.TransparentPixel());
    } else if (transparent_) {
        // Scale first, then key out the picture's transparent colour.
        platform::Bitmap32 scaled =
            platform::Bitmap32::ForLogicalSize(dest.Width(), dest.Height(), pixels.Scale());
        // An exact stretch keeps the key colour's pixels unchanged, so TransparentBlt can still
        // match them after scaling.
        platform::Canvas(scaled).StretchBltExact(scaled.LogicalBounds(), pixels, all);
        canvas.TransparentBlt(dest, scaled, platform::Point{0, 0}, bitmap.TransparentPixel());
    } else {
        canvas.StretchBlt(dest, pixels, all);
    }
}

void RegisterImageClasses(ClassRegistry& registry) { registry.Register<TImage>("TImage"); }

}  // namespace framework
