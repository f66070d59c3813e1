// Fuzz target for the bitmap decoder: whole files and packed bitmaps.
//
// Build and run from the repository root (the seeds are the test fixtures):
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
//     -Isrc fuzz/BmpDecoderFuzz.cpp src/framework/BmpDecoder.cpp src/platform/Bitmap32.cpp \
//     -o build/bmp/BmpDecoderFuzz
//   mkdir -p build/bmp/corpus && build/bmp/BmpDecoderFuzz -max_total_time=180 -rss_limit_mb=2048 \
//     -artifact_prefix=build/bmp/ build/bmp/corpus tests/data/bmp
// A crash input found this way belongs in tests/data/bmp with a test that reads it.

#include <cstddef>
#include <cstdint>
#include <span>

#include "framework/BmpDecoder.h"
#include "framework/Exceptions.h"

namespace {

// Reads every pixel, so that a decoder handing back a bitmap smaller than it claims shows up
// as an out-of-bounds read here.
unsigned Checksum(const framework::BmpImage& image) {
    unsigned sum = 0;
    for (int y = 0; y < image.Pixels.Height(); ++y)
        for (int x = 0; x < image.Pixels.Width(); ++x) sum += image.Pixels.ScanLine(y)[x];
    return sum;
}

void Try(framework::BmpImage (*decode)(std::span<const std::uint8_t>),
         std::span<const std::uint8_t> bytes) {
    try {
        volatile unsigned sink = Checksum(decode(bytes));
        (void)sink;
    } catch (const framework::EInvalidGraphic&) {
        // The only failure the decoder may report; anything else escapes and is a finding.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    Try(framework::DecodeBmp, bytes);
    Try(framework::DecodeDib, bytes);
    return 0;
}
