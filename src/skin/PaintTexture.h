#pragma once

#include "platform/Bitmap32.h"
#include "platform/Geometry.h"
#include "skin/PaintPixels.h"
#include "skin/SkinTables.h"

namespace skin {

// What a texture fill left for others to paint: (-1, -1, -1, -1) when nothing is left.
constexpr platform::Rect CoveredRect{-1, -1, -1, -1};

// Fills rect with the texture (sourceRect of the image) by the fill type:
// 0 tiles, 1 one stretched copy, 2/6 a row of tiles along the top/bottom, 3/7 a column along
// the left/right, 4/5 one copy stretched across the top/down the left, 10 tiles column by
// column; other types paint as 7 and leave the whole rect. rect becomes what is left.
void PaintTexture(platform::Bitmap32& target, platform::Rect& rect, const platform::Bitmap32& image,
                  const platform::Rect& sourceRect, int fillType);

// A pattern picture is tiled whole over rect, which then counts as covered.
void PaintPattern(platform::Bitmap32& target, platform::Rect& rect,
                  const platform::Bitmap32& picture);

// The image a mask is cut from: its own, else the master image.
const platform::Bitmap32& MaskImage(const SkinTables& tables, const TsMaskData& mask);

// A texture with an alpha half: the first state image is the tile. Fill type 0 tiles the
// whole rect through the mask over the background; 10 lays only whole tiles and gives the
// strips right and below the background; other types paint nothing.
void PaintMaskedTexture(platform::Bitmap32& target, const platform::Rect& rect,
                        const BackgroundInfo& background, int fillType, const SkinTables& tables,
                        int maskIndex);

}  // namespace skin
