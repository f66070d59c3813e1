#include "app/stations/StreamTexts.h"

#include <cstdlib>

namespace app::StreamTexts {

// The texts are written in English here; the translations mark them in this file only.

std::string CannotConnect(const std::string& host) { return "Cannot connect to " + host; }
std::string NotFound() { return "The server says the stream does not exist (404)"; }
std::string HttpError(int status) {
    return "The server refused the stream (" + std::to_string(status) + ")";
}
std::string HostNotFound() { return "Host not found"; }
std::string NoDataFor(int seconds) { return "No data for " + std::to_string(seconds) + " s"; }
std::string PictureFroze() { return "The picture froze"; }
std::string StreamEnded() { return "The stream ended"; }

std::string HostOf(const std::string& address) {
    const std::size_t scheme = address.find("://");
    if (scheme == std::string::npos) return address;
    std::size_t start = scheme + 3;
    const std::size_t end = address.find_first_of("/?#", start);
    std::string authority = address.substr(start, end == std::string::npos ? end : end - start);
    // A user name and password are nobody else's business.
    const std::size_t at = authority.rfind('@');
    if (at != std::string::npos) authority.erase(0, at + 1);
    return authority.empty() ? address : authority;
}

namespace {

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// "HTTP 503 error" as libvlc's http access logs a status it cannot play; 0 for anything else.
int HttpStatusIn(const std::string& message) {
    const std::size_t at = message.find("HTTP ");
    if (at == std::string::npos || !Has(message, " error")) return 0;
    const char* digits = message.c_str() + at + 5;
    char* end = nullptr;
    const long status = std::strtol(digits, &end, 10);
    if (end != digits + 3 || status < 400 || status > 599) return 0;
    return int(status);
}

}  // namespace

std::optional<std::string> ReasonFromLog(const std::string& message, const std::string& address) {
    if (Has(message, "cannot resolve ")) return HostNotFound();
    if (Has(message, " 404 Not Found")) return NotFound();
    if (const int status = HttpStatusIn(message); status != 0)
        return status == 404 ? NotFound() : HttpError(status);
    if (Has(message, "connection failed: ") || Has(message, "cannot connect to ") ||
        Has(message, "Connection refused") || Has(message, "Connection timed out"))
        return CannotConnect(HostOf(address));
    return std::nullopt;
}

std::string OverlayText(const StreamStatus& status) {
    switch (status.State) {
        case StreamState::Stopped:
        case StreamState::Playing: return "";
        case StreamState::Opening: return "Opening\u2026";
        case StreamState::Buffering: return "Buffering " + std::to_string(status.Buffered) + " %";
        case StreamState::Stalled: return status.Reason.empty() ? "Stalled" : status.Reason;
        case StreamState::Reconnecting: {
            std::string text = "Reconnecting (" + std::to_string(status.Try) + ")\u2026";
            return status.Reason.empty() ? text : text + " " + status.Reason;
        }
        case StreamState::Failed:
            return status.Reason.empty() ? "Station not available"
                                         : "Station not available: " + status.Reason;
    }
    return "";
}

}  // namespace app::StreamTexts
