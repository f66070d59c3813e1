// libFuzzer target for loading a whole packed skin and painting it: the container, the
// description, every image key and its decoder, the sections with their PARENTCLASS chains,
// and then every section and mask painted into a small canvas. See CMakeLists.txt for the
// build; run it with inputs large enough for the budget paths and a memory limit below the
// program's own budget, seeded with the shipped skin:
//   build/fuzz/fuzz/SkinLoadFuzz -max_len=65536 -rss_limit_mb=1024 -malloc_limit_mb=128
//     corpus/skinload tests/data/skin
// The load runs under a budget far below the program's, so no single allocation may come
// near the malloc limit: one that does is a bomb the budget let through. Anything the loader
// throws as a framework error is a proper refusal; other exceptions, crashes, leaks and
// sanitizer reports are findings.
#include <cstddef>
#include <cstdint>
#include <span>

#include "framework/Exceptions.h"
#include "skin/PaintBorder.h"
#include "skin/PaintSection.h"
#include "skin/SkinLoader.h"

namespace {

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
    skin::SkinTables tables;
    try {
        tables = skin::LoadPackedSkin(std::span<const std::uint8_t>(data, size), "", options);
    } catch (const framework::Exception&) {
        return 0;
    }
    PaintEverything(tables);
    return 0;
}
