/*
 * Works out the device pixels that a noted logical pixel becomes at twice the density. Origins are
 * kept in 16×16 tiles, and a tile is made only when one of its pixels is first noted.
 */
#include "skin/DenserOrigins.h"

#include <algorithm>

#include "skin/MaskBlend.h"

namespace skin {

using platform::Pixel;

Pixel DenserPixel(const DenserOrigin& origin, int i, int j, Pixel under) {
    const platform::Bitmap32& picture = *origin.Picture;
    // Columns and rows past the rendition's edge fall back to its nearest edge pixel.
    const int x = std::clamp(i == 0 ? origin.X0 : origin.X1, 0, picture.Width() - 1);
    const int y = std::clamp(j == 0 ? origin.Y0 : origin.Y1, 0, picture.Height() - 1);
    const Pixel s = picture.GetPixel(x, y);
    // Key rules come first: a key pixel shows Keyed or keeps under, and skips both OrBits and the
    // mask.
    if (s == origin.Key && origin.Keys == KeyRule::Shows) return origin.Keyed;
    if (s == origin.Key && origin.Keys == KeyRule::KeepsUnder) return under;
    if (!origin.Masked) return s | origin.OrBits;
    // Example: row 5 with MaskRows 20 reads its mask from row 25, held to the last row when the
    // rendition is shorter.
    const Pixel m = picture.GetPixel(x, std::clamp(y + origin.MaskRows, 0, picture.Height() - 1));
    return MaskPixel(s, under, m, origin.Opaque);
}

DenserOrigins::DenserOrigins(const platform::Rect& area)
    : area_(area),
      columns_((std::max(0, area.Width()) + kTile - 1) / kTile),
      tiles_(std::size_t(columns_) *
             std::size_t((std::max(0, area.Height()) + kTile - 1) / kTile)) {}

void DenserOrigins::Note(int x, int y, const DenserOrigin& origin) {
    if (!area_.Contains(platform::Point{x, y})) return;
    std::unique_ptr<Tile>& tile = tiles_[TileIndex(x, y)];
    if (!tile) tile = std::make_unique<Tile>();
    noted_ = true;
    (*tile)[CellIndex(x, y)] = origin;
}

}  // namespace skin
