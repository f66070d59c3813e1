#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/stations/StationDetails.h"
#include "app/stations/StationList.h"

namespace app {

// The stations an M3U or M3U8 playlist names, ready for the station list.
struct M3uPlaylist {
    std::vector<TPrg> Stations;
    // What the playlist said of each station beyond its three lines, in the same order.
    std::vector<StationDetails> Details;
    // The header's x-tvg-url (or url-tvg).
    std::string GuideAddress;
    // #EXTINF entries that no address line followed; they are left out.
    int EntriesWithoutAddress = 0;
    // Relative entries left out because the playlist's folder name holds a line break: the
    // station list keeps an address on one line.
    int EntriesWithLineBreak = 0;
    // Lines that were not UTF-8 and were read as Windows-1250.
    int LinesConverted = 0;
    // The text has no line but blank ones.
    bool Blank = true;
};

// A file that is no list of stations: binary data, or the HLS playlist of a single stream.
class EPlaylistError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads playlist text: an optional #EXTM3U header, "#EXTINF:<duration> key="value" ...,Name"
// lines each followed by its address line, other "#" lines skipped, bare address lines taken
// as stations too. CR LF, LF and CR end lines; a UTF-8 byte-order mark is dropped; a line that
// is not UTF-8 is read as Windows-1250, the others stay as they are. A station's logo is the
// file name of its tvg-logo without the extension; one without a name is named after its
// address; control characters in names and logos become blanks. Each station's group-title (or
// the #EXTGRP before its address), tvg-id, tvg-name, tvg-shift, tvg-chno and tvg-logo are kept
// in Details, the header's x-tvg-url (or url-tvg) in GuideAddress. So are the HTTP headers its
// stream wants: the user agent and referrer of "#EXTVLCOPT:http-user-agent=..." and
// "#EXTVLCOPT:http-referrer=..." lines before its address, or of a URL's percent-encoded
// "|User-Agent=...&Referer=..." suffix (which wins, and is no part of the address); a value
// IsValidHeaderValue refuses is dropped, and every other #EXTVLCOPT option is ignored: a playlist
// never hands libvlc options of its own. Addresses that are neither URLs nor absolute paths are
// taken from `listDirectory` (an absolute path); one that would then hold a line break is left
// out. Throws EPlaylistError for bytes that are no text, for a stream's own HLS playlist, and
// when every entry was left out for a line break.
M3uPlaylist ReadM3uPlaylist(std::string_view bytes, const std::string& listDirectory);

// The name a station without one gets from its address: the last part of its path without the
// extension, else the host of a URL, else the address itself.
std::string NameFromAddress(const std::string& address);

// The logo name from a tvg-logo address: its file name without the extension.
std::string LogoFromPicture(const std::string& picture);

}  // namespace app
