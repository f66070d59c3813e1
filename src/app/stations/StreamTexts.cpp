/*
 * Turns stream events into the texts the player shows the user. The fixed reasons are translated.
 * ReasonFromLog matches known libvlc log phrases and maps them to those reasons, using HostOf to
 * name the server in connection failures. OverlayText then builds the overlay message for each
 * StreamStatus, adding the try count, the buffer percentage or the reason.
 */
#include "app/stations/StreamTexts.h"

#include <cstdlib>

#include "os/Translation.h"

namespace app::StreamTexts {

// The texts are written in English and shown in the language in use (po/cs.po).

std::string CannotConnect(const std::string& host) {
    return os::Fill(os::Tr("Cannot connect to %1"), {host});
}
std::string NotFound() { return os::Tr("The server says the stream does not exist (404)"); }
std::string HttpError(int status) {
    return os::Fill(os::Tr("The server refused the stream (%1)"), {std::to_string(status)});
}
std::string HostNotFound() { return os::Tr("Host not found"); }
std::string NoDataFor(int seconds) {
    return os::Fill(os::Tr("No data for %1 s"), {std::to_string(seconds)});
}
std::string PictureFroze() { return os::Tr("The picture froze"); }
std::string StreamEnded() { return os::Tr("The stream ended"); }

std::string HostOf(const std::string& address) {
    const std::size_t scheme = address.find("://");
    if (scheme == std::string::npos) return address;
    std::size_t start = scheme + 3;
    const std::size_t end = address.find_first_of("/?#", start);
    // With no terminator, end is npos and substr takes the rest of the address.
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
    // The digits begin right after "HTTP ", which is 5 characters.
    const char* digits = message.c_str() + at + 5;
    char* end = nullptr;
    const long status = std::strtol(digits, &end, 10);
    // Exactly three digits in 400..599 count; "HTTP 503 error" parses to 503, while "HTTP 5030" or
    // "HTTP 200 error" give 0.
    if (end != digits + 3 || status < 400 || status > 599) return 0;
    return int(status);
}

}  // namespace

std::optional<std::string> ReasonFromLog(const std::string& message, const std::string& address) {
    // Checked in this order: name resolution, then the literal 404 line, then any error status,
    // then connection failures.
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
        case StreamState::Opening: return os::Tr("Opening\xE2\x80\xA6");
        case StreamState::Buffering:
            return os::Fill(os::Tr("Buffering %1 %%"), {std::to_string(status.Buffered)});
        case StreamState::Stalled: return status.Reason.empty() ? os::Tr("Stalled") : status.Reason;
        case StreamState::Reconnecting: {
            const std::string tries = std::to_string(status.Try);
            return status.Reason.empty()
                       ? os::Fill(os::Tr("Reconnecting (%1)\xE2\x80\xA6"), {tries})
                       : os::Fill(os::Tr("Reconnecting (%1)\xE2\x80\xA6 %2"),
                                  {tries, status.Reason});
        }
        case StreamState::Failed:
            return status.Reason.empty()
                       ? os::Tr("Station not available")
                       : os::Fill(os::Tr("Station not available: %1"), {status.Reason});
    }
    // Reached only when State holds a value outside the enumerators.
    return "";
}

}  // namespace app::StreamTexts
