#include "skin/EmbeddedResources.h"

namespace skin {

std::span<const std::uint8_t> FindEmbeddedResource(std::string_view name) {
    for (std::size_t i = 0; i < EmbeddedResourceCount; ++i)
        if (name == EmbeddedResources[i].Name)
            return {EmbeddedResources[i].Data, EmbeddedResources[i].Size};
    return {};
}

}  // namespace skin
