#pragma once

#include <array>
#include <string>
#include <string_view>

namespace os {

// The user's conventions for showing the time of day, as the clock needs them.
struct TimeLocale {
    // Full weekday names, Sunday first (the order of struct tm's tm_wday), in UTF-8.
    std::array<std::string, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    // What stands between hours, minutes and seconds.
    std::string TimeSeparator = ":";
};

// Reads the user's time locale the way the C library resolves it from the environment
// (LC_ALL, then LC_TIME, then LANG). A locale that is not installed gives the C locale's
// English names and ":".
TimeLocale ReadUserTimeLocale();

// The separator a time format puts after the hours: "%H:%M:%S" gives ":", "%H.%M.%S" gives
// ".", "%I:%M:%S %p" gives ":". A format without hours followed by literal text gives ":".
std::string TimeSeparatorOf(std::string_view timeFormat);

}  // namespace os
