#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace guide {

// Seconds since 1970-01-01 00:00 UTC.
using UnixTime = std::int64_t;

// A guide's time, "YYYYMMDDhhmmss ±hhmm": the zone is optional (none: UTC), and so are the
// seconds, the minutes and the hours ("YYYYMMDD" is midnight). Null for anything else,
// including a date that does not exist (20260230) or a zone beyond ±14 hours.
std::optional<UnixTime> ParseGuideTime(std::string_view text);

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(int year, unsigned month, unsigned day);

}  // namespace guide
