#pragma once

#include <chrono>
#include <ctime>
#include <string>

#include "os/Locale.h"

namespace app {

// The texts of the clock on the control panel. The weekday names and the time separator come
// from the user's locale, read once on first use (the first tick, a second after start).

// "hh:mm:ss" of the local time at `now`, 24-hour clock, the locale's separator for each ":".
std::string TimeText(std::chrono::system_clock::time_point now);
// The locale's full weekday name, a blank, then "dd.mm.yyyy" (literal full stops) of `now`.
std::string DateText(std::chrono::system_clock::time_point now);

// The same for a given local time and locale.
std::string TimeText(const std::tm& local, const os::TimeLocale& locale);
std::string DateText(const std::tm& local, const os::TimeLocale& locale);

// The locale the clock uses; reads the user's locale on first use.
const os::TimeLocale& ClockLocale();
// Reads the user's locale again (for a test that changes the environment).
void ReloadClockLocale();

}  // namespace app
