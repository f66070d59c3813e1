// libFuzzer target for loading a whole packed skin and painting it: the container, the
// description, every image key and its decoder, the sections with their PARENTCLASS chains,
// and then every section and mask painted into a small canvas. See CMakeLists.txt for the
// build; run it with inputs large enough for the budget paths and a memory limit below the
// program's own budget, seeded with the shipped skin:
//   build/fuzz/fuzz/SkinLoadFuzz -max_len=65536 -rss_limit_mb=1024 -malloc_limit_mb=128
//     corpus/skinload tests/data/skin fuzz/seeds/skinload
// The load runs under a budget far below the program's, so no single allocation may come
// near the malloc limit: one that does is a bomb the budget let through. Anything the loader
// throws as a framework error is a proper refusal; other exceptions, crashes, leaks and
// sanitizer reports are findings.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "framework/Exceptions.h"
#include "skin/PaintBorder.h"
#include "skin/PaintSection.h"
#include "skin/SkinLoader.h"

namespace {

// Mutations inside deflate data almost always break the stream or its checksum, so a packed
// file as input mostly exercises the refusal. An input that is not a packed file is taken as
// the files of a skin instead, separated by lines "@@@", each a name line followed by its
// bytes; we pack them here, so that the fuzzer mutates descriptions and images directly.
std::vector<std::uint8_t> PackFiles(std::string_view input) {
    std::vector<std::uint8_t> out = {'T', 's', 'r', 'f', 0, 0, 0, 0};
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
    };
    std::uint32_t count = 0;
    constexpr std::string_view Separator = "\n@@@\n";
    while (!input.empty()) {
        std::size_t end = input.find(Separator);
        std::string_view file = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view{}
                                              : input.substr(end + Separator.size());
        std::size_t newline = file.find('\n');
        std::string_view name = file.substr(0, newline);
        std::string_view bytes =
            newline == std::string_view::npos ? std::string_view{} : file.substr(newline + 1);
        uLongf size = compressBound(uLong(bytes.size()));
        std::vector<std::uint8_t> packed(size);
        if (compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                      uLong(bytes.size()), 1) != Z_OK)
            continue;
        put32(std::uint32_t(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        put32(std::uint32_t(bytes.size()));
        out.insert(out.end(), packed.begin(), packed.begin() + std::ptrdiff_t(size));
        ++count;
    }
    std::memcpy(out.data() + 4, &count, 4);  // little-endian, as the machines we fuzz on
    return out;
}

void PaintEverything(const skin::SkinTables& tables) {
    platform::Bitmap32 parent(64, 40, 0xFF406080);
    platform::Bitmap32 canvas(48, 24, 0xFF000000);
    const skin::BackgroundInfo behind{&parent, 5, 7, skin::KeyColor, true};
    skin::BackgroundInfo colour;
    colour.FillColor = 0x00336699;
    for (std::size_t i = 0; i < tables.Sections.size(); ++i) {
        for (int state = 0; state < 3; ++state) {
            skin::PaintSection(tables, int(i), behind, -1, -1, canvas, platform::Point{2, 3},
                               canvas.Bounds(), state);
            skin::PaintSectionBackground(tables, int(i), colour, skin::KeyColor, -1, -1, canvas,
                                         platform::Point{}, platform::Rect{3, 2, 40, 20}, state);
        }
    }
    for (std::size_t m = 0; m < tables.Masks.size(); ++m) {
        for (int state = 0; state < 2; ++state) {
            skin::DrawStateImage(canvas, platform::Point{1, 1}, state, behind, tables, int(m), 0);
            skin::PaintBorderMask(canvas, platform::Rect{0, 0, 30, 17}, state, tables, int(m),
                                  behind);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    skin::SkinLoadOptions options;
    options.Limits.Bytes = 8 * 1024 * 1024;
    options.Limits.Pixels = 2 * 1024 * 1024;
    std::span<const std::uint8_t> input(data, size);
    std::vector<std::uint8_t> packed;
    if (size < 4 || std::memcmp(data, "Tsrf", 4) != 0) {
        packed = PackFiles(std::string_view(reinterpret_cast<const char*>(data), size));
        input = packed;
    }
    skin::SkinTables tables;
    try {
        tables = skin::LoadPackedSkin(input, "", options);
    } catch (const framework::Exception&) {
        return 0;
    }
    PaintEverything(tables);
    return 0;
}
