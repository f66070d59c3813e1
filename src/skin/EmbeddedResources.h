#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace skin {

// A file built into the program (see cmake/EmbedResources.cmake).
struct EmbeddedResource {
    const char* Name;
    const unsigned char* Data;
    std::size_t Size;
};
extern const EmbeddedResource EmbeddedResources[];
extern const std::size_t EmbeddedResourceCount;

// The bytes of the named resource (exact name), empty when there is none.
std::span<const std::uint8_t> FindEmbeddedResource(std::string_view name);

}  // namespace skin
