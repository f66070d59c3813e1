#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "guide/GuideStation.h"
#include "guide/ProgrammeGuide.h"
#include "guide/XmltvReader.h"

namespace guide {

// How much a packed guide may unpack to: at most MaxUnpacked bytes, and at most MaxRatio times
// what was read of the packed file (past the first megabyte). Real guides pack about ten to one;
// a file that unpacks far beyond that is built to exhaust the machine.
struct UnpackLimits {
    std::uint64_t MaxUnpacked = std::uint64_t(4) << 30;
    std::uint64_t MaxRatio = 100;
};

struct GuideReadResult {
    // Null when the guide could not be used; Error says why in a sentence for the user.
    std::optional<ProgrammeGuide> Guide;
    std::string Error;
    std::size_t Channels = 0;
    std::size_t Programmes = 0;
    std::size_t Kept = 0;
    std::uint64_t BytesRead = 0;
};

// Reads an XMLTV file, plain or gzip-packed (by its first bytes, not its name), for the given
// stations and window. `cancel`, when set from another thread, ends the reading soon with
// Error "cancelled". A guide that is broken, cut short, over the limits, or has no programme
// for any of the stations is not used.
GuideReadResult ReadGuideFile(const std::string& path, const std::vector<GuideStation>& stations,
                              GuideWindow window, const std::atomic<bool>* cancel = nullptr,
                              UnpackLimits limits = {});

}  // namespace guide
