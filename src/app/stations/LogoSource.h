#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "os/HttpDownload.h"

namespace app {

// Whether a playlist's tvg-logo address is one the program fetches: http:// or https://, a
// file:// address of this machine, or an absolute path. Anything else (a relative name, another
// scheme, control characters, an address of kilobytes) is left alone.
bool IsFetchableLogoAddress(std::string_view address);

// The file a file:// address or a plain absolute path names; "" for a web address or one that
// names no local file.
std::string LocalLogoPath(std::string_view address);

struct LogoFetchLimits {
    // A logo is a small picture: a body of more is refused, announced or not.
    std::int64_t MaxBytes = std::int64_t{1} << 20;
    os::HttpTimeouts Timeouts{5000, 15000};
};

struct LogoBytes {
    bool Ok = false;
    std::vector<std::uint8_t> Bytes;
    // Why there are none.
    std::string Error;
};

// Fetches a logo's bytes: over HTTP into a scratch file in `scratchFolder` (removed again), or
// from a local regular file. Bounded by the limits; `cancel` ends a transfer within moments.
// Never throws.
LogoBytes FetchLogoBytes(const std::string& address, const std::string& scratchFolder,
                         const LogoFetchLimits& limits, const os::DownloadCancel* cancel);

}  // namespace app
