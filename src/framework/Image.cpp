#include "framework/Image.h"

#include "framework/ClassRegistry.h"
#include "framework/PropertyTable.h"

namespace framework {

using platform::Rect;

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<TPicture>()) {
    SetControlStyle(ControlStyle() | csReplicatable);
    SetBounds(0, 0, 105, 105);
    picture_->OnChange = [this](TObject*) { PictureChanged(); };
    picture_->Bitmap().OnChange = [this](TObject*) { PictureChanged(); };
}

TImage::~TImage() {
    picture_->OnChange = nullptr;
    picture_->Bitmap().OnChange = nullptr;
}

const PropertyTable& TImage::ClassProperties() {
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
    if (autoSize_ && !picture_->Empty())
        SetBounds(Left(), Top(), picture_->Bitmap().Width(), picture_->Bitmap().Height());
}

void TImage::PictureChanged() {
    SizeToPicture();
    Invalidate();
}

Rect TImage::DestRect() const {
    int width = picture_->Bitmap().Width();
    int height = picture_->Bitmap().Height();
    int clientWidth = Width(), clientHeight = Height();
    if (width <= 0 || height <= 0 || clientWidth <= 0 || clientHeight <= 0) return Rect{};
    bool shrink = proportional_ && (width > clientWidth || height > clientHeight);
    if (stretch_ || shrink) {
        if (proportional_) {
            // The largest size of the picture's shape that fits.
            double aspect = double(width) / height;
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
    Rect dest = DestRect();
    // A picture made for a high-density screen covers its logical size with more pixels.
    const platform::Bitmap32& pixels = bitmap.Pixels();
    const Rect all = pixels.LogicalBounds();
    if (dest.Width() == all.Width() && dest.Height() == all.Height()) {
        DrawBitmap(canvas, dest.Left, dest.Top, bitmap, transparent_);
        return;
    }
    if (bitmap.HasAlpha()) {
        canvas.AlphaBlend(dest, pixels, all);
    } else if (transparent_) {
        // Scale first, then key out the picture's transparent colour.
        platform::Bitmap32 scaled =
            platform::Bitmap32::ForLogicalSize(dest.Width(), dest.Height(), pixels.Scale());
        platform::Canvas(scaled).StretchBlt(scaled.LogicalBounds(), pixels, all);
        canvas.TransparentBlt(dest, scaled, platform::Point{0, 0}, bitmap.TransparentPixel());
    } else {
        canvas.StretchBlt(dest, pixels, all);
    }
}

void RegisterImageClasses(ClassRegistry& registry) { registry.Register<TImage>("TImage"); }

}  // namespace framework
