#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/stations/StationList.h"

namespace app {

// What a playlist said of a station beyond its address, name and logo: the station list keeps
// three lines a station for the server and older copies of the program, so these live in a
// file of their own beside it.
struct StationDetails {
    std::string Group;        // group-title, or the #EXTGRP before the entry
    std::string GuideId;      // tvg-id: the station's channel in the programme guide
    std::string GuideName;    // tvg-name
    std::string GuideShift;   // tvg-shift: hours the guide's times are off, as written
    std::string Number;       // tvg-chno
    std::string LogoAddress;  // tvg-logo, the whole address
    // HTTP headers the stream's server wants (#EXTVLCOPT:http-user-agent / http-referrer, or
    // the address's "|User-Agent=...&Referer=..."): each one a valid header value or empty.
    std::string UserAgent;
    std::string Referrer;
    bool HasAttributes() const {
        return !Group.empty() || !GuideId.empty() || !GuideName.empty() || !GuideShift.empty() ||
               !Number.empty() || !LogoAddress.empty();
    }
    bool HasHeaders() const { return !UserAgent.empty() || !Referrer.empty(); }
    bool Empty() const { return !HasAttributes() && !HasHeaders(); }
};

// The longest header value a station may ask for; a longer one is dropped.
inline constexpr std::size_t MaxHeaderValueBytes = 512;

// Whether `value` may go out as an HTTP header's value: not empty, at most MaxHeaderValueBytes,
// UTF-8, and free of control characters (a line break would start a header of its own).
bool IsValidHeaderValue(std::string_view value);

// The details of one imported playlist, found by a station's address and name together: a list
// the server replaced or the user edited by hand keeps the details of the stations still in it,
// and a station that is no longer there never lends its details to another.
struct PlaylistDetails {
    // The header's x-tvg-url (or url-tvg): where the playlist's programme guide lives.
    std::string GuideAddress;
    std::unordered_map<std::string, StationDetails> Stations;

    const StationDetails* Find(const TPrg& station) const;
};

// The side file's name in the data folder, beside tvstations.txt.
inline constexpr const char* StationDetailsName = "tvstations-details.txt";

// Limits on the side file, which is read as outside input: anyone may have written it.
inline constexpr std::size_t MaxDetailsBytes = std::size_t(32) * 1024 * 1024;
inline constexpr std::size_t MaxDetailsLineBytes = std::size_t(64) * 1024;
inline constexpr std::size_t MaxDetailsStations = 200000;

// The key a station's details are kept under.
std::string StationDetailsKey(std::string_view address, std::string_view name);

// The side file's text for stations and their details (the same count, in list order); stations
// without any detail are left out.
std::string StationDetailsText(const std::vector<TPrg>& stations,
                               const std::vector<StationDetails>& details,
                               const std::string& guideAddress);

// Reads the side file's text. Lines that are not well-formed, too long or past the station
// limit are skipped, and so is a header value IsValidHeaderValue refuses; the rest is kept. A
// file written before the headers were kept reads as before.
PlaylistDetails ReadStationDetails(std::string_view text);

// Reads the side file at `path`: a missing, unreadable, irregular or oversized file gives no
// details. Never throws: the details only add to the station list, they never stop it loading.
PlaylistDetails LoadStationDetails(const std::string& path);

}  // namespace app
