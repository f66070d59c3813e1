/*
 * Decodes a downloaded logo after choosing PNG or JPEG from its leading bytes, and gives the
 * decoder a size check that refuses large pictures before decoding goes on. Every failure, whether
 * from sniffing, the size check, memory or the decoder, is returned as an error string rather than
 * an exception.
 */
#include "app/stations/LogoPicture.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <new>

#include "skin/SkinImages.h"

namespace app {

namespace {

bool IsPng(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t Signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return bytes.size() >= sizeof Signature &&
           std::equal(std::begin(Signature), std::end(Signature), bytes.begin());
}

bool IsJpeg(std::span<const std::uint8_t> bytes) {
    // Start of image, then the first marker.
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// Thrown by the size check between the header and the pixels; nothing else throws it.
struct TooLarge {
    std::string Reason;
};

}  // namespace

DecodedLogo DecodeLogoPicture(std::span<const std::uint8_t> bytes,
                              const LogoPictureLimits& limits) {
    const bool png = IsPng(bytes);
    if (!png && !IsJpeg(bytes)) return {std::nullopt, "not a PNG or JPEG picture"};
    // The picture is refused when either side is over MaxSide or the area is over MaxPixels. With
    // the defaults, 5000 x 10 fails on its side and 3000 x 3000 (9,000,000 pixels) fails on its
    // area.
    const skin::ImageSizeCheck check = [&limits](std::int64_t width, std::int64_t height) {
        if (width > limits.MaxSide || height > limits.MaxSide || width * height > limits.MaxPixels)
            throw TooLarge{"a picture of " + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels is over the limit"};
    };
    try {
        platform::Bitmap32 picture =
            png ? skin::DecodePng(bytes, check) : skin::DecodeJpeg(bytes, check);
        // A picture that decodes but has no pixels counts as a failure.
        if (picture.Empty()) return {std::nullopt, "the picture has no pixels"};
        return {std::move(picture), {}};
    } catch (const TooLarge& e) {
        return {std::nullopt, e.Reason};
    } catch (const std::bad_alloc&) {
        return {std::nullopt, "out of memory"};
    } catch (const std::exception& e) {
        return {std::nullopt, e.what()};
    }
}

}  // namespace app
