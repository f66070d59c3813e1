#include "skin/EmbeddedResources.h"

#include <string>

namespace skin {

// Generated from the files in resources/ (cmake/EmbedFiles.cmake).
std::span<const std::uint8_t> FindEmbedded(std::string_view fileName);

std::span<const std::uint8_t> FindEmbeddedResource(std::string_view name) {
    for (const char* extension : {".png", ".bmp"}) {
        auto bytes = FindEmbedded(std::string(name) + extension);
        if (!bytes.empty()) return bytes;
    }
    return {};
}

}  // namespace skin
