#pragma once

#include <optional>

#include "platform/Bitmap32.h"
#include "platform/Geometry.h"
#include "skin/DenserOrigins.h"
#include "skin/PaintPixels.h"

namespace skin {

// The skin's pixel routines work on logical pixels: one pixel of a picture, a mask or a face per
// pixel of the layout. A face composed for a high-density screen has more pixels than that (its
// scale), so a routine runs there on a copy at one pixel per logical pixel of the area it
// touches, and what it changed is written back, each logical pixel as its block of device
// pixels. What it left alone keeps the face's finer pixels: text drawn at the device size stays
// sharp under a border painted later. On a 2x face, a pixel laid from a picture with a denser
// rendition is written back as the rendition's pixels (see DenserOrigins).
class LogicalPixels {
public:
    // How a logical pixel becomes the device pixels of its block at a scale that is not a whole
    // number (blocks of one and two pixels at 1.5).
    enum class Enlarging {
        Exact,  // each device pixel is the logical one: lines and key colours stay as they are
        Smooth  // sampled between the neighbours within the area: photos (textures, patterns)
    };

    // `area`: the logical rectangle of the target the routine may change.
    LogicalPixels(platform::Bitmap32& target, const platform::Rect& area,
                  Enlarging enlarging = Enlarging::Exact);
    LogicalPixels(const LogicalPixels&) = delete;
    LogicalPixels& operator=(const LogicalPixels&) = delete;
    ~LogicalPixels();

    // The copy: the target's logical size, its area filled from the target.
    platform::Bitmap32& View() { return view_; }
    // The background as the routine must see it: the copy when it is the target itself, a copy
    // at one pixel per logical pixel when it is a bitmap of another scale.
    BackgroundInfo Behind(const BackgroundInfo& background);

    // Where a routine laying `picture` into `view` notes the origins of its pixels: null unless
    // the picture has a denser rendition and `view` is the view of a 2x face being painted.
    static DenserOrigins* OriginsFor(const platform::Bitmap32& view,
                                     const platform::Bitmap32& picture);

private:
    void WriteBack();
    void WriteBlock(int x, int y, const std::vector<int>& columns, const std::vector<int>& rows,
                    platform::Pixel now);
    bool WrittenDenser(const std::vector<bool>& laid, int x, int y, platform::Pixel now) const;
    void WriteDenserLays(std::vector<bool>& laid);
    void WriteDenserOrigins(const std::vector<bool>& laid);
    void WriteDenserBlock(int x, int y, const DenserOrigin& origin, bool underIsDevice);
    void WriteSmoothBlock(int x, int y, const std::vector<int>& columns,
                          const std::vector<int>& rows);

    platform::Bitmap32& target_;
    platform::Rect area_;
    bool smooth_;
    platform::Bitmap32 view_;
    platform::Bitmap32 before_;
    platform::Bitmap32 background_;
    std::optional<DenserOrigins> origins_;
    LogicalPixels* outer_;  // the copy being painted when this one was made, if any
};

// Does a routine that paints into `target` over `background` need a logical copy?
inline bool NeedsLogicalPixels(const platform::Bitmap32& target) { return target.Scale() != 1.0; }
inline bool NeedsLogicalPixels(const platform::Bitmap32& target, const BackgroundInfo& background) {
    return target.Scale() != 1.0 ||
           (background.Bitmap != nullptr && background.Bitmap->Scale() != 1.0);
}

// One pixel per logical pixel of a bitmap of any scale (each taken from its block's first pixel).
platform::Bitmap32 AtOnePixelPerLogical(const platform::Bitmap32& bitmap);

// Runs `paint(target, background)` for a routine written for one pixel per logical pixel on a
// copy at that scale when the target or the background has another (see LogicalPixels). False,
// and nothing done, when both are at one pixel per logical one: the routine then runs as it is.
template <typename Paint>
bool PaintedInLogicalPixels(platform::Bitmap32& target, const platform::Rect& area,
                            const BackgroundInfo& background, Paint&& paint) {
    if (!NeedsLogicalPixels(target, background)) return false;
    LogicalPixels logical(target, area);
    paint(logical.View(), logical.Behind(background));
    return true;
}

template <typename Paint>
bool PaintedInLogicalPixels(platform::Bitmap32& target, const platform::Rect& area, Paint&& paint) {
    return PaintedInLogicalPixels(target, area, BackgroundInfo{},
                                  [&](platform::Bitmap32& t, const BackgroundInfo&) { paint(t); });
}

// The same for a routine that lays a photo over the whole area (a texture or a pattern): at a
// scale that is not a whole number the picture is enlarged smoothly, not in uneven blocks.
template <typename Paint>
bool PaintedInLogicalPixelsSmoothly(platform::Bitmap32& target, const platform::Rect& area,
                                    Paint&& paint) {
    if (!NeedsLogicalPixels(target)) return false;
    LogicalPixels logical(target, area, LogicalPixels::Enlarging::Smooth);
    paint(logical.View());
    return true;
}

}  // namespace skin
