#pragma once

// Every text the player shows about its stream, in one place: the reasons in the user's words,
// what libvlc's log says they come from, and the message over the video.

#include <optional>
#include <string>

#include "app/stations/StreamState.h"

namespace app::StreamTexts {

std::string CannotConnect(const std::string& host);
std::string NotFound();
std::string HttpError(int status);
std::string HostNotFound();
std::string NoDataFor(int seconds);
std::string PictureFroze();
std::string StreamEnded();

// The host (with its port, if the address has one) an address names; the address itself when
// it has none (a file, a name without a scheme).
std::string HostOf(const std::string& address);

// The reason a libvlc log message of an opening stream gives, if it gives one. `address` is the
// station's, whose host the connection texts name.
std::optional<std::string> ReasonFromLog(const std::string& message, const std::string& address);

// What the message over the video says in a state; empty: no message (the picture shows).
std::string OverlayText(const StreamStatus& status);

}  // namespace app::StreamTexts
