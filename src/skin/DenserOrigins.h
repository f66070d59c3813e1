#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/Geometry.h"

namespace skin {

// A skin may ship its pictures twice: as they are, and drawn for twice the density (their
// "@2x" twins, a picture's Denser() rendition). The skin's routines paint at one pixel per
// logical pixel (see LogicalPixels), so on a 2x face each logical pixel they lay from a
// picture would become a block of four equal pixels. Instead, the routine notes where each such
// pixel came from, and when it is written back the block takes the rendition's four pixels,
// laid by the same rule the routine used (a plain copy, a key colour, a masked blend).

// What a key pixel of the picture does where it lies.
enum class KeyRule : std::uint8_t {
    None,       // nothing special: keys are laid like any colour
    Shows,      // shows `Keyed` (the background or a fill colour)
    KeepsUnder  // leaves what lay there
};

// Where one logical pixel came from.
struct DenserOrigin {
    const platform::Bitmap32* Picture = nullptr;  // the rendition; null: no origin
    // The rendition's pixels for the block's left and right columns, top and bottom rows.
    int X0 = 0, X1 = 0, Y0 = 0, Y1 = 0;
    bool Masked = false;  // blended through the mask MaskRows rows lower in the rendition
    bool Opaque = false;  // the masked blend's result is opaque (a ready background)
    KeyRule Keys = KeyRule::None;
    int MaskRows = 0;
    platform::Pixel Key = 0;
    platform::Pixel OrBits = 0;   // added to plainly copied pixels (a forced alpha)
    platform::Pixel Written = 0;  // what the routine wrote there at one pixel per logical
    platform::Pixel Under = 0;    // what lay there before
    platform::Pixel Keyed = 0;    // what a key pixel shows (Keys == Shows)
};

// The device pixel (i, j) of an origin's block (i, j: 0 or 1), over `under`, the device pixel
// that lies there.
platform::Pixel DenserPixel(const DenserOrigin& origin, int i, int j, platform::Pixel under);

// The rendition's columns (or rows) for logical column x of a copy that takes x from the
// picture's column `source`: twice it, and the one after.
inline void DenserSpan(int source, int& first, int& second) {
    first = 2 * source;
    second = 2 * source + 1;
}

// A plain copy or nearest stretch of a picture's `Source` onto `Whole` of the view, of which
// `Laid` (clipped) was painted: every laid pixel is the picture's pixel as it is. Such lays cover
// large areas (a face's centre stretched from its picture), so they are kept as they are and
// done again at twice the density when written back, not noted pixel by pixel.
struct DenserLay {
    const platform::Bitmap32* Picture = nullptr;  // at one pixel per logical pixel
    platform::Rect Source, Whole, Laid;
};

// The origins of a view's pixels within an area, while one routine paints there. The area is
// often a whole window's face of which a routine lays pictures on a border only: origins are
// kept in square tiles, made when a pixel of theirs is first noted.
class DenserOrigins {
public:
    explicit DenserOrigins(const platform::Rect& area);

    // Notes (x, y)'s origin; pixels outside the area are not noted.
    void Note(int x, int y, const DenserOrigin& origin);
    // The origin of (x, y), or null. Asked for every pixel an area writes back: kept inline.
    const DenserOrigin* At(int x, int y) const {
        if (!area_.Contains(platform::Point{x, y})) return nullptr;
        const std::unique_ptr<Tile>& tile = tiles_[TileIndex(x, y)];
        if (!tile) return nullptr;
        const DenserOrigin& origin = (*tile)[CellIndex(x, y)];
        return origin.Picture ? &origin : nullptr;
    }
    bool Empty() const { return !noted_; }

    // Notes a plain lay; the lays are kept in the order they were made.
    void Lay(const DenserLay& lay) { lays_.push_back(lay); }
    const std::vector<DenserLay>& Lays() const { return lays_; }

private:
    static constexpr int kTile = 16;
    using Tile = std::array<DenserOrigin, std::size_t(kTile) * kTile>;
    std::size_t TileIndex(int x, int y) const {
        return std::size_t((y - area_.Top) / kTile) * std::size_t(columns_) +
               std::size_t((x - area_.Left) / kTile);
    }
    std::size_t CellIndex(int x, int y) const {
        return std::size_t((y - area_.Top) % kTile) * kTile + std::size_t((x - area_.Left) % kTile);
    }

    platform::Rect area_;
    int columns_;
    std::vector<std::unique_ptr<Tile>> tiles_;
    bool noted_ = false;
    std::vector<DenserLay> lays_;
};

}  // namespace skin
