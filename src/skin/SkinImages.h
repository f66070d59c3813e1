#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Bitmap32.h"

namespace skin {

// The most pixels one picture may have when decoded on its own; a skin load counts all its
// pictures against its budget instead. Counted by pixels, not by side: 20000 x 1 is fine.
constexpr std::int64_t MaxImagePixels = 64ll * 1024 * 1024;
// Pictures of at least this many pixels stay patterns; smaller ones become textures.
constexpr std::int64_t PatternMinPixels = 900000;

// Called with a picture's size once its header is read and before its pixels are allocated;
// it throws to refuse the picture.
using ImageSizeCheck = std::function<void(std::int64_t width, std::int64_t height)>;

// Decodes a PNG (every standard colour type, bit depths 1 to 16) into straight, not
// premultiplied, alpha. Failures raise EInvalidGraphic with the picture format's own texts.
platform::Bitmap32 DecodePng(std::span<const std::uint8_t> data);
platform::Bitmap32 DecodePng(std::span<const std::uint8_t> data, const ImageSizeCheck& check);

// Decodes a JPEG into opaque pixels; failures raise EInvalidGraphic.
platform::Bitmap32 DecodeJpeg(std::span<const std::uint8_t> data);
platform::Bitmap32 DecodeJpeg(std::span<const std::uint8_t> data, const ImageSizeCheck& check);
// The same, but a picture without pixels (width or height 0) gives nothing instead of an
// error, as skins skip empty pictures.
std::optional<platform::Bitmap32> DecodeJpegUnlessEmpty(std::span<const std::uint8_t> data,
                                                        const ImageSizeCheck& check);

// The size a PNG's header declares, read without decoding; nothing when the data does not
// begin with a PNG signature and a header chunk.
struct ImageSize {
    std::int64_t Width = 0;
    std::int64_t Height = 0;
};
std::optional<ImageSize> PeekPngSize(std::span<const std::uint8_t> data);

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

}  // namespace skin
