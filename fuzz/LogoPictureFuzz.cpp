// A playlist's logo, read as outside input: whatever the bytes, decoding gives a picture within
// the limits or a reason, and the picture fits the preset glyph's square.
#include <cstddef>
#include <cstdint>
#include <span>

#include "app/stations/LogoPicture.h"
#include "app/stations/LogoScaler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Smaller than the program's limits, so that the fuzzer spends its time on the decoders.
    const app::LogoPictureLimits limits{1024, 256 * 1024};
    const app::DecodedLogo decoded = app::DecodeLogoPicture(std::span(data, size), limits);
    if (!decoded.Picture) {
        if (decoded.Error.empty()) __builtin_trap();
        return 0;
    }
    const platform::Bitmap32& picture = *decoded.Picture;
    if (picture.Width() > limits.MaxSide || picture.Height() > limits.MaxSide ||
        std::int64_t{picture.Width()} * picture.Height() > limits.MaxPixels)
        __builtin_trap();
    const platform::Bitmap32 fitted = app::FitLogo(picture, 21);
    if (fitted.Width() != 21 || fitted.Height() != 21) __builtin_trap();
    return 0;
}
