#pragma once

#include <memory>
#include <string>

#include "framework/Controls.h"
#include "framework/Graphics.h"

namespace framework {

class ClassRegistry;

// Shows a picture: at its own size in the top-left corner or centred, or stretched to the
// control (keeping its proportions with Proportional).
class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;
    std::string ClassName() const override { return "TImage"; }
    const PropertyTable& Properties() const override;
    static const PropertyTable& ClassProperties();

    TPicture& Picture() const { return *picture_; }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    bool Center() const { return center_; }
    void SetCenter(bool v);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v);
    bool Proportional() const { return proportional_; }
    void SetProportional(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);

    // Where the picture lands in the control's client area.
    platform::Rect DestRect() const;
    void Paint(platform::Canvas& canvas) override;

protected:
    virtual void PictureChanged();

private:
    void SizeToPicture();
    const platform::Bitmap32& AtCanvasScale(const TBitmap& bitmap, double scale);

    std::unique_ptr<TPicture> picture_;
    bool autoSize_ = false;
    bool center_ = false;
    bool stretch_ = false;
    bool proportional_ = false;
    bool transparent_ = false;
    platform::Bitmap32 atCanvasScale_;
};

void RegisterImageClasses(ClassRegistry& registry);

}  // namespace framework
