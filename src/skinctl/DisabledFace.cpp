/*
 * Dims the faces of disabled skinned controls and builds the frames of a fade. DimDisabledFace
 * greys the face first when asked, then blends it either with the parent's painted image (40/60
 * per channel) or with a plain colour (half and half), using the image whenever one is ready.
 * CrossFade produces one frame from two same-size bitmaps. DisabledKindIdents gives the names of
 * the set's bits.
 */
#include "skinctl/DisabledFace.h"

#include <algorithm>

#include "skin/LogicalPixels.h"
#include "skinctl/GlyphPainter.h"

namespace skinctl {

const framework::IdentMap& DisabledKindIdents() {
    static const framework::IdentMap m = framework::IdentMap::Sequence({"dkBlended", "dkGrayed"});
    return m;
}

using platform::Pixel;

namespace {

Pixel MixFortySixty(Pixel face, Pixel parent) {
    auto channel = [&](int shift) {
        const unsigned f = (face >> shift) & 0xFF, p = (parent >> shift) & 0xFF;
        // With f 100 and p 200: (400 + 1200 + 5) / 10 = 160.
        return ((4 * f + 6 * p + 5) / 10) << shift;  // 4f + 6p is even: no half to round
    };
    // The face keeps its own alpha.
    return (face & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}

void MixWithParentImage(platform::Bitmap32& face, const skin::BackgroundInfo& back) {
    // When the helper reports the face painted in logical pixels (calling back into this function
    // through the lambda), the pixel loop below is skipped.
    if (skin::PaintedInLogicalPixels(
            face, face.LogicalBounds(), back,
            [](platform::Bitmap32& f, const skin::BackgroundInfo& b) { MixWithParentImage(f, b); }))
        return;
    const platform::Bitmap32& parent = *back.Bitmap;
    for (int y = 0; y < face.Height(); ++y) {
        // back.X and back.Y place the face within the parent image; face pixels over no parent
        // pixel stay as they are.
        const int py = y + back.Y;
        if (py < 0 || py >= parent.Height()) continue;
        for (int x = 0; x < face.Width(); ++x) {
            const int px = x + back.X;
            if (px < 0 || px >= parent.Width()) continue;
            const Pixel p = parent.GetPixel(px, py);
            // Key-coloured parent pixels leave the face pixel untouched.
            if ((p & 0xFFFFFFu) == skin::KeyPixel) continue;
            face.SetPixel(x, y, MixFortySixty(face.GetPixel(x, y), p));
        }
    }
}

void MixWithColour(platform::Bitmap32& face, platform::ColorRef colour) {
    const platform::ColorRef c = platform::ResolveColor(colour) & 0xFFFFFF;
    for (int y = 0; y < face.Height(); ++y)
        for (int x = 0; x < face.Width(); ++x) {
            const Pixel p = face.GetPixel(x, y);
            const platform::ColorRef own = platform::PixelToColor(p) & 0xFFFFFF;
            // An even mix of each pixel's colour with the resolved colour; alpha is kept.
            const platform::ColorRef mixed = skin::MixColors(own, c, 0.5);
            face.SetPixel(x, y, (p & 0xFF000000u) | (skin::ColorAsPixel(mixed) & 0xFFFFFFu));
        }
}

}  // namespace

void DimDisabledFace(platform::Bitmap32& face, int disabledKind,
                     const skin::BackgroundInfo& parentBackground,
                     platform::ColorRef parentOwnColour) {
    // Greying runs before blending, so a face with both bits blends its grey version.
    if (disabledKind & dkGrayed)
        for (int y = 0; y < face.Height(); ++y)
            for (int x = 0; x < face.Width(); ++x)
                face.SetPixel(x, y, GreyPixel(face.GetPixel(x, y)));
    if ((disabledKind & dkBlended) == 0) return;
    // The image path needs both the Ready flag and a bitmap; otherwise the fill colour is used.
    if (parentBackground.Ready && parentBackground.Bitmap) {
        MixWithParentImage(face, parentBackground);
        return;
    }
    platform::ColorRef colour = parentBackground.FillColor;
    // A fill of the key colour means no background colour of its own, so the parent's own colour
    // stands in.
    if ((colour & 0xFFFFFF) == skin::KeyColor) colour = parentOwnColour;
    MixWithColour(face, colour);
}

void CrossFade(const platform::Bitmap32& from, const platform::Bitmap32& to, int level,
               platform::Bitmap32& out) {
    // out starts as `to`, so bitmaps of different sizes yield the new face unchanged.
    out = to;
    if (from.Width() != to.Width() || from.Height() != to.Height()) return;
    // The level is clamped, so 300 acts as 255 and -5 as 0.
    skin::BlendBitmap(out, from, std::clamp(level, 0, 255), platform::Point{0, 0},
                      from.LogicalBounds());
}

}  // namespace skinctl
