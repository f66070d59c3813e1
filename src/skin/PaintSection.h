#pragma once

#include "platform/Bitmap32.h"
#include "platform/Geometry.h"
#include "skin/PaintGradient.h"
#include "skin/PaintPixels.h"
#include "skin/SkinTables.h"

namespace skin {

// The values of a section that one state paints with, and the texture chosen for it.
struct SectionFill {
    platform::ColorRef Color = 0xFFFFFF;
    int Transparency = 0;
    int ImagePercent = 0;
    int GradientPercent = 0;
    bool HasGradientText = false;  // the gradient string is not empty
    TsGradArray Gradient;
    int Texture = -1;  // a texture mask
    int Pattern = -1;  // a pattern picture, when no texture was found
};

// Chooses the values of the section for the state (see PaintSectionBackground).
SectionFill ChooseSectionFill(const SkinTables& tables, int sectionIndex,
                              platform::ColorRef customColour, int hotTexture, int texture,
                              int state);

// The background of a section over rect: its colour, gradient, texture or pattern, laid over
// what lies behind with the state's transparency. customColour (KeyColor: none) replaces the
// section's look by a plain colour. point is rect's position for the background lookup.
// Invalid sections paint nothing.
void PaintSectionBackground(const SkinTables& tables, int sectionIndex,
                            const BackgroundInfo& background, platform::ColorRef customColour,
                            int hotTexture, int texture, platform::Bitmap32& bitmap,
                            platform::Point point, const platform::Rect& rect, int state,
                            const TriangleFill& triangleFill = PlatformTriangleFill());

// The whole section: background, the four corner images and the border mask. Nothing unless
// rect is non-empty and lies wholly inside the bitmap.
void PaintSection(const SkinTables& tables, int sectionIndex, const BackgroundInfo& background,
                  int hotTexture, int texture, platform::Bitmap32& bitmap, platform::Point point,
                  const platform::Rect& rect, int state);

// What a skinned control keeps about its look, as the painters need it.
struct ControlSkin {
    const SkinTables* Tables = nullptr;
    int SectionIndex = -1;
    int BorderMask = -1;
    int NormalTexture = -1;
    int HotTextureMask = -1;
    bool CustomColor = false;
    platform::ColorRef OwnColor = 0;  // the control's colour (a form provider: its form's)
};

// The control's section background, in its own colour when it asks for a custom colour.
void PaintControlBackground(const ControlSkin& control, const BackgroundInfo& background, int state,
                            platform::Bitmap32& bitmap, platform::Point point,
                            const platform::Rect& rect);

// Corner bits of RestoreCorners.
enum CornerBits : int {
    CornerTopLeft = 1,
    CornerBottomLeft = 2,
    CornerTopRight = 4,
    CornerBottomRight = 8
};

// Lays the requested corners of the control's border mask again over its cache, so that
// transparent corner pixels show the parent's current background (parentBackground, as the
// control's parent answered it). Only for masks with a positive corner-transparency flag.
void RestoreCorners(const ControlSkin& control, int state, int corners,
                    const BackgroundInfo& parentBackground, platform::Bitmap32& cache);

}  // namespace skin
