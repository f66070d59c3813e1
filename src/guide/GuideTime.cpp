/*
 * Turns XMLTV timestamps into Unix seconds: fixed-width digit fields are read, checked against
 * calendar ranges, turned into a day count by DaysFromCivil and moved by the optional zone offset.
 */
#include "guide/GuideTime.h"

namespace guide {

namespace {

// Reads exactly `count` decimal digits at `pos`; false if the text is too short or any byte is not
// a digit, so signs and blanks are refused.
bool ReadDigits(std::string_view text, std::size_t pos, std::size_t count, int& value) {
    if (pos + count > text.size()) return false;
    value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// 2000 and 2024 are leap years, 1900 is not.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

}  // namespace

std::int64_t DaysFromCivil(int year, unsigned month, unsigned day) {
    // Howard Hinnant's days_from_civil: eras of 400 years, March as the first month.
    year -= month <= 2;
    // Negative years round down, where plain division would round toward zero.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = unsigned(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + std::int64_t(dayOfEra) - 719468;
}

std::optional<UnixTime> ParseGuideTime(std::string_view text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ReadDigits(text, 0, 4, year) || !ReadDigits(text, 4, 2, month) ||
        !ReadDigits(text, 6, 2, day))
        return std::nullopt;
    std::size_t pos = 8;
    // Hours, minutes and seconds come in that order, each optional after the one before.
    for (int* part : {&hour, &minute, &second}) {
        // A field is read only when its first digit is there; "2026010112" stops after the hour,
        // while a trailing lone digit or "1x" fails.
        if (pos + 2 <= text.size() && text[pos] >= '0' && text[pos] <= '9') {
            if (!ReadDigits(text, pos, 2, *part)) return std::nullopt;
            pos += 2;
        } else {
            break;
        }
    }
    // A second of 60 admits a leap second.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 60)
        return std::nullopt;
    UnixTime time = DaysFromCivil(year, unsigned(month), unsigned(day)) * 86400 +
                    UnixTime{hour} * 3600 + UnixTime{minute} * 60 + second;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    // Blanks before the zone are optional, and nothing after the time means UTC.
    if (pos == text.size()) return time;
    const char sign = text[pos];
    int zoneHours = 0, zoneMinutes = 0;
    // The zone must be a sign and exactly four digits ending the text; "Z" or "+01" fail.
    if ((sign != '+' && sign != '-') || !ReadDigits(text, pos + 1, 2, zoneHours) ||
        !ReadDigits(text, pos + 3, 2, zoneMinutes) || pos + 5 != text.size() || zoneHours > 14 ||
        zoneMinutes > 59)
        return std::nullopt;
    const int offset = zoneHours * 3600 + zoneMinutes * 60;
    // A time at +0100 is an hour ahead of UTC: UTC is the time minus the offset.
    return sign == '+' ? time - offset : time + offset;
}

}  // namespace guide
