#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Bitmap32.h"
#include "skin/PackedSkin.h"

namespace skin {

// Pictures wider or taller than this are refused before any pixel memory is taken.
constexpr int MaxImageSide = 16384;
// Pictures of at least this many pixels stay patterns; smaller ones become textures.
constexpr std::int64_t PatternMinPixels = 900000;

// Decodes a PNG (every standard colour type, bit depths 1 to 16) into straight, not
// premultiplied, alpha. Failures raise EInvalidGraphic with the picture format's own texts.
platform::Bitmap32 DecodePng(std::span<const std::uint8_t> data);

// Decodes a JPEG into opaque pixels; failures raise EInvalidGraphic.
platform::Bitmap32 DecodeJpeg(std::span<const std::uint8_t> data);

// A picture format the program reads: its file extension (lower case, no dot), the text file
// dialogs show for it, and its decoder.
struct PictureFormat {
    std::string_view Extension;
    std::string_view Description;
    platform::Bitmap32 (*Decode)(std::span<const std::uint8_t> data);
};

// The registered format for a file extension (with or without its dot, any case), or null.
const PictureFormat* FindPictureFormat(std::string_view extension);

// A form-shadow template: the PNG decoded, then every white pixel without alpha
// (0x00FFFFFF) made 0, so that it adds nothing where the shadow fades out.
platform::Bitmap32 DecodeShadowTemplate(std::span<const std::uint8_t> data);

// Where a skin's image files come from: the items of a packed skin, or the skin's folder.
class SkinImageSource {
public:
    static SkinImageSource Packed(const TvlImageItems* items);
    static SkinImageSource Folder(std::string folder);

    // The bytes of the named file, or nothing when it does not exist. Packed skins match the
    // item's upper-cased name against the name as given; folder skins prefix relative names
    // with the folder and, as the skins were made on a case-blind file system, fall back to a
    // case-blind match inside the folder.
    std::optional<std::vector<std::uint8_t>> Read(std::string_view name) const;
    bool IsPacked() const { return items_ != nullptr; }

private:
    const TvlImageItems* items_ = nullptr;
    std::string folder_;
};

// Bitmap files: the picture in 32 bits; pictures below 32 bits get alpha 255 except for
// magenta pixels (0x00FF00FF), which stay transparent.
std::optional<platform::Bitmap32> LoadSkinBitmap(const SkinImageSource& source,
                                                 std::string_view name);

// An image of its own ("!" form): BMP as above, PNG decoded and then prepared for the skin's
// version: white pixels with no alpha (0x00FFFFFF) become 0, and after 7.45 every other pixel
// is premultiplied (channel × alpha ÷ 256). Nothing for a missing file or an empty image.
std::optional<platform::Bitmap32> LoadSkinImage(const SkinImageSource& source,
                                                std::string_view name, double version);

// A JPEG pattern picture; nothing for a missing file or an empty picture.
std::optional<platform::Bitmap32> LoadSkinJpeg(const SkinImageSource& source,
                                               std::string_view name);

}  // namespace skin
