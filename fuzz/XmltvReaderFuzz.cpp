// The XMLTV reader over any bytes, fed in two pieces as a download hands them over: it keeps
// within its bounds, and what it keeps can be looked up.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "guide/XmltvReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<guide::GuideStation> stations = {
        {"a", "", "Alpha", 0}, {"", "b", "Beta", 90}, {"", "", "ČT1 HD", -30}};
    guide::XmltvReader reader(stations, {0, std::int64_t{4} << 32});
    const std::size_t half = size / 2;
    const char* bytes = reinterpret_cast<const char*>(data);
    if (reader.Feed(bytes, half, false)) reader.Feed(bytes + half, size - half, true);
    const guide::ProgrammeGuide guide = reader.Finish();
    for (std::size_t s = 0; s < stations.size(); ++s)
        for (const guide::Programme& p : guide.ProgrammesOf(s)) {
            const guide::NowAndNext at = guide.At(s, p.Start);
            if (!at.Now || at.Now->Title.size() > guide::GuideBuilder::MaxTitle) __builtin_trap();
        }
    return 0;
}
