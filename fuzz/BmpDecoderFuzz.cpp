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
#include <optional>
#include <span>
#include <vector>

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

// Pictures that declare more than this are legal (the skin loader charges a picture's declared
// size to its budget, read from the header before anything is decoded), but a few dozen
// run-length bytes can declare millions of rows, and decoding and reading those under the
// sanitizers takes seconds per input. The fuzzer spends its time on the parsing instead.
constexpr std::int64_t MaxFuzzedPixels = 4 << 20;

bool DeclaresTooMany(std::span<const std::uint8_t> file) {
    const std::optional<framework::BmpSize> size = framework::PeekBmpSize(file);
    if (!size) return false;
    const std::int64_t width = size->Width < 0 ? -size->Width : size->Width;
    const std::int64_t height = size->Height < 0 ? -size->Height : size->Height;
    return width > MaxFuzzedPixels || height > MaxFuzzedPixels || width * height > MaxFuzzedPixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (!DeclaresTooMany(bytes)) Try(framework::DecodeBmp, bytes);
    // The same bytes as a packed bitmap: its size is peeked behind a file header.
    std::vector<std::uint8_t> asFile = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    asFile.insert(asFile.end(), bytes.begin(), bytes.end());
    if (!DeclaresTooMany(asFile)) Try(framework::DecodeDib, bytes);
    return 0;
}
