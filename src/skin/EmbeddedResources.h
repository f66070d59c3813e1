#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace skin {

// The bytes of a resource built into the program, by its name without extension ("vlSHDA",
// "VLGL", "MENUBTN"); empty when there is none.
std::span<const std::uint8_t> FindEmbeddedResource(std::string_view name);

}  // namespace skin
