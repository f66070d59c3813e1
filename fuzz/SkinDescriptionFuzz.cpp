// libFuzzer target for the skin description reader and the typed reads. Built by hand, from
// the repository root:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc
//     fuzz/SkinDescriptionFuzz.cpp src/skin/SkinDescription.cpp src/skin/PackedSkin.cpp
//     -lz -o build/SkinDescriptionFuzz
//   build/SkinDescriptionFuzz -max_total_time=180 corpus/description
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/Exceptions.h"
#include "skin/SkinDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    skin::SkinDescription d = skin::SkinDescription::Parse(text);
    for (const auto& section : d.Sections()) {
        for (const auto& [key, value] : section.Keys) {
            d.ReadInteger(section.Name, key, 0);
            d.ReadReal(section.Name, key, 0);
            d.ReadBool(section.Name, key, false);
            try {
                d.ReadStrictInteger(section.Name, key, "0");
            } catch (const framework::EConvertError&) {}
        }
    }
    return 0;
}
