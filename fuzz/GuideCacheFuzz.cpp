// The guide cache over any bytes: it is used only when every programme and text lies inside it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "guide/GuideCache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<guide::GuideStation> stations = {{"a", "", "Alpha", 0},
                                                              {"", "", "Beta", 60}};
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::optional<guide::CachedGuide> cached = guide::GuideFromCacheBytes(bytes, stations);
    if (!cached) return 0;
    for (std::size_t s = 0; s < cached->Guide.StationCount(); ++s)
        for (const guide::Programme& p : cached->Guide.ProgrammesOf(s)) {
            const guide::ProgrammeView view = cached->Guide.View(p);
            if (view.Stop <= view.Start) __builtin_trap();
            (void)cached->Guide.At(s, p.Start);
        }
    return 0;
}
