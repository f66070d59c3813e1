/*
 * Formats the clock's texts. The time_point overloads convert to local time with localtime_r and
 * use a locale that is read on first need and kept in a function-local static. The tm overloads
 * format whatever they are given. ReloadClockLocale overwrites the stored locale, so later calls
 * use the new one.
 */
#include "app/form/DateTimeUnit.h"

#include <cstdio>
#include <optional>

namespace app {

namespace {

// Being a function-local static, the locale stays unread until ClockLocale or ReloadClockLocale
// first runs.
std::optional<os::TimeLocale>& StoredLocale() {
    static std::optional<os::TimeLocale> locale;
    return locale;
}

std::tm LocalTime(std::chrono::system_clock::time_point now) {
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

// Pads to at least two digits: 7 gives "07"; a value of 100 or more keeps all its digits.
std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

}  // namespace

const os::TimeLocale& ClockLocale() {
    auto& locale = StoredLocale();
    if (!locale) locale = os::ReadUserTimeLocale();
    return *locale;
}

void ReloadClockLocale() { StoredLocale() = os::ReadUserTimeLocale(); }

std::string TimeText(const std::tm& local, const os::TimeLocale& locale) {
    const std::string& sep = locale.TimeSeparator;
    return TwoDigits(local.tm_hour) + sep + TwoDigits(local.tm_min) + sep + TwoDigits(local.tm_sec);
}

std::string DateText(const std::tm& local, const os::TimeLocale& locale) {
    // A tm from localtime always has a weekday in 0..6; a hand-made one may not.
    int day = local.tm_wday >= 0 && local.tm_wday < 7 ? local.tm_wday : 0;
    char date[64];
    // tm_mon counts months from 0 and tm_year counts years from 1900, hence the +1 and +1900.
    std::snprintf(date, sizeof date, "%02d.%02d.%04d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900);
    return locale.LongDayNames[std::size_t(day)] + " " + date;
}

std::string TimeText(std::chrono::system_clock::time_point now) {
    return TimeText(LocalTime(now), ClockLocale());
}
std::string DateText(std::chrono::system_clock::time_point now) {
    return DateText(LocalTime(now), ClockLocale());
}

}  // namespace app
