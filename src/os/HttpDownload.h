#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "os/AtomicFile.h"

namespace os {

// How long a download may take. A dead or stalled server must not hold the window for good:
// the downloads run on the window thread, so these bound how long it stays unresponsive.
struct HttpTimeouts {
    long ConnectMs = 5000;
    long TotalMs = 20000;
};

// The most a download may bring unless its caller says otherwise. Whatever the program fetches
// is read whole by something later (the station list at every start), so a server that sends
// without end must not fill the disk or the memory of the next start.
inline constexpr std::int64_t DefaultMaxDownloadBytes = std::int64_t{64} * 1024 * 1024;

struct DownloadResult {
    bool Ok = false;
    // Why it failed, for logs and tests; empty on success.
    std::string Error;
};

// Ends a download running on another thread: it stops within a few milliseconds and fails,
// leaving the target as it was. Once cancelled, every download given this object fails at once.
class DownloadCancel {
public:
    void Cancel() { cancelled_.store(true); }
    bool Cancelled() const { return cancelled_.load(); }

private:
    std::atomic<bool> cancelled_{false};
};

// Fetches an http:// (or https://) address with a plain GET into the file `path`, following
// redirects. The body goes to an AtomicFile that replaces the target only when the whole body
// arrived with a 2xx status; on any failure (a status of 400 or above, a refused or broken
// connection, a body shorter than announced, a body over `maxBytes`, a timeout, a full disk, a
// cancel) the old file stays as it was and the temporary file is removed. Never throws.
DownloadResult DownloadToFile(const std::string& address, const std::string& path,
                              const HttpTimeouts& timeouts = {},
                              const DownloadCancel* cancel = nullptr,
                              std::int64_t maxBytes = DefaultMaxDownloadBytes);

// The same fetch into a file the caller commits, for a caller that checks the body first or
// puts it in place later. Only a result that is Ok leaves a whole body in `file`. Never throws.
DownloadResult DownloadInto(const std::string& address, AtomicFile& file,
                            const HttpTimeouts& timeouts = {},
                            const DownloadCancel* cancel = nullptr,
                            std::int64_t maxBytes = DefaultMaxDownloadBytes);

}  // namespace os
