// libFuzzer target for the packed skin reader. Built by hand, from the repository root:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc fuzz/PackedSkinFuzz.cpp
//     src/skin/PackedSkin.cpp src/skin/SkinDescription.cpp -lz -o build/PackedSkinFuzz
//   build/PackedSkinFuzz -max_total_time=180 -rss_limit_mb=512 corpus/packed
// Anything the reader throws is a proper refusal; crashes, leaks and sanitizer reports are
// the faults we look for (and the memory limit catches sizes we trusted too far).
#include <cstddef>
#include <cstdint>
#include <span>

#include "skin/PackedSkin.h"
#include "skin/SkinDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        skin::PackedSkin skin = skin::UnpackSkin(std::span<const std::uint8_t>(data, size));
        if (skin.Description) skin::SkinDescription::Parse(*skin.Description);
        for (const skin::TvlImageItem& item : skin.Items)
            skin::FindImageItem(skin.Items, skin::UpperCase(item.Name));
    } catch (const framework::Exception&) {}
    return 0;
}
