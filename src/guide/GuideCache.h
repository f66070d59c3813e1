#pragma once

#include <optional>
#include <string>
#include <vector>

#include "guide/GuideStation.h"
#include "guide/ProgrammeGuide.h"

namespace guide {

// A read guide kept in the user's cache folder, so that the next start shows it at once without
// reading the XMLTV file again. The file names each station by its key (GuideStationKey); a
// station list changed since then simply has no programmes for the stations the cache does not
// name. The file is written in one step (temporary file and rename) and checked throughout
// when read: anything out of bounds or out of order makes it unused.
std::string GuideStationKey(const GuideStation& station);

std::string GuideCacheBytes(const ProgrammeGuide& guide, const std::vector<GuideStation>& builtFor,
                            UnixTime readAt);
bool SaveGuideCache(const std::string& path, const ProgrammeGuide& guide,
                    const std::vector<GuideStation>& builtFor, UnixTime readAt);

struct CachedGuide {
    ProgrammeGuide Guide;
    // When the guide was read from its source: whether it is due for a new reading.
    UnixTime ReadAt = 0;
};
// The guide for `stations`; null (and `error` set when there was a file) when there is none
// that can be used.
std::optional<CachedGuide> LoadGuideCache(const std::string& path,
                                          const std::vector<GuideStation>& stations,
                                          std::string* error = nullptr);
std::optional<CachedGuide> GuideFromCacheBytes(const std::string& bytes,
                                               const std::vector<GuideStation>& stations,
                                               std::string* error = nullptr);

}  // namespace guide
