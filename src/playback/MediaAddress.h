#pragma once

// How a station's address becomes a libvlc media: which call makes it (a path or a location)
// and which options go with it. Shared by the panel's own player and the players it keeps
// warm, so that a station opens the same way in either.

#include <string>
#include <vector>

namespace playback {

// Headers a stream's HTTP requests carry in place of libvlc's own; an empty one is not sent.
struct HttpHeaders {
    std::string UserAgent;
    std::string Referrer;

    bool operator==(const HttpHeaders&) const = default;
};

// An existing file (not a directory) opens by its path, anything else as a location.
bool IsExistingFile(const std::string& address);

// The text handed to libvlc_media_new_location. A stream address ("scheme://...") goes as it
// is. A local name (a directory, a file that is not there) becomes a file address: libvlc 3
// reads a bare name as an address with no access scheme, offers it to every access module
// (one of them starts listening on the network for it) and crashes when that input is
// stopped, while a "file://" address simply fails, or lists the directory, and ends.
std::string LocationOf(const std::string& address);

// The media options that set a stream's HTTP headers. A value holding a control character is
// not sent (it would break the request's head apart).
std::vector<std::string> HeaderOptions(const HttpHeaders& headers);

}  // namespace playback
