// The clock of the control panel: its texts for a given time and locale, the locale as the
// program reads it, and the labels the timer fills.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <ctime>
#include <string>

#include "app/form/DateTimeUnit.h"
#include "os/Locale.h"
#include "skinctl/TsLabel.h"
#include "support/FormTVFixture.h"

namespace {

// A local time, as the user's clock shows it.
std::tm Local(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    std::mktime(&t);  // fills in the weekday
    return t;
}

std::chrono::system_clock::time_point At(int year, int month, int day, int hour, int minute,
                                         int second) {
    std::tm t = Local(year, month, day, hour, minute, second);
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

// Sets the environment's locale for the test and puts back what was there.
class ScopedLcAll {
public:
    explicit ScopedLcAll(const char* value) {
        if (const char* old = std::getenv("LC_ALL")) old_ = old, hadOld_ = true;
        ::setenv("LC_ALL", value, 1);
    }
    ~ScopedLcAll() {
        if (hadOld_)
            ::setenv("LC_ALL", old_.c_str(), 1);
        else
            ::unsetenv("LC_ALL");
        app::ReloadClockLocale();
    }

private:
    std::string old_;
    bool hadOld_ = false;
};

TEST(ClockTextTest, TimeAndDateForAFixedMomentAndLocale) {
    os::TimeLocale english;
    os::TimeLocale dotted;
    dotted.TimeSeparator = ".";
    dotted.LongDayNames[2] = "úterý";
    struct Case {
        std::tm When;
        const os::TimeLocale& Locale;
        std::string Time, Date;
    } cases[] = {
        {Local(2026, 12, 8, 9, 5, 3), english, "09:05:03", "Tuesday 08.12.2026"},
        {Local(2026, 12, 8, 21, 45, 59), dotted, "21.45.59", "úterý 08.12.2026"},
        {Local(2027, 1, 3, 0, 0, 0), english, "00:00:00", "Sunday 03.01.2027"},
        {Local(2026, 12, 12, 23, 59, 59), english, "23:59:59", "Saturday 12.12.2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Date);
        EXPECT_EQ(app::TimeText(c.When, c.Locale), c.Time);
        EXPECT_EQ(app::DateText(c.When, c.Locale), c.Date);
    }
}

TEST(ClockTextTest, TheSeparatorIsWhatFollowsTheHoursInTheLocalesTimeFormat) {
    struct Case {
        const char* Format;
        const char* Separator;
    } cases[] = {
        {"%H:%M:%S", ":"},  {"%H.%M.%S", "."}, {"%I:%M:%S %p", ":"},
        {"%k h %M", " h "}, {"%T", ":"},       {"%%H-%H-%M", "-"},
        {"", ":"},          {"%H", ":"},
    };
    for (const Case& c : cases) EXPECT_EQ(os::TimeSeparatorOf(c.Format), c.Separator) << c.Format;
}

TEST(ClockTextTest, TheLocaleIsReadFromTheEnvironment) {
    const std::array<std::string, 7> english{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                             "Thursday", "Friday", "Saturday"};
    // C.UTF-8 is read as UTF-8 text; "C" goes through the codeset conversion; a locale that is
    // not installed falls back to the C names.
    for (const char* name : {"C.UTF-8", "C", "xx_NOWHERE.UTF-8"}) {
        SCOPED_TRACE(name);
        ScopedLcAll scoped(name);
        app::ReloadClockLocale();
        EXPECT_EQ(app::ClockLocale().LongDayNames, english);
        EXPECT_EQ(app::ClockLocale().TimeSeparator, ":");
    }
}

class ClockTest : public apptest::FormTVFixture {
protected:
    std::chrono::system_clock::time_point now;

    void SetUp() override {
        FormTVFixture::SetUp();
        services.Now = [this] { return now; };
    }
};

// The window never shows the layout texts "date" and "time": the clock is set before the
// first paint, and each tick then follows the time.
TEST_F(ClockTest, TheLabelsShowTheClockFromTheFirstPaintThenEveryTick) {
    ScopedLcAll scoped("C.UTF-8");
    app::ReloadClockLocale();
    now = At(2026, 12, 8, 9, 5, 3);
    StartProgram();
    EXPECT_EQ(form->lblDATE->Caption(), "Tuesday 08.12.2026");
    EXPECT_EQ(form->lblTIME->Caption(), "09:05:03");
    now = At(2026, 12, 8, 9, 5, 4);
    Advance(990);
    EXPECT_EQ(form->lblTIME->Caption(), "09:05:03");
    Advance(10);
    EXPECT_EQ(form->lblTIME->Caption(), "09:05:04");
}

TEST_F(ClockTest, DateAndWeekdayChangeOnTheFirstTickAfterMidnight) {
    ScopedLcAll scoped("C.UTF-8");
    app::ReloadClockLocale();
    now = At(2026, 12, 7, 23, 59, 59);
    StartProgram();
    Advance(1000);
    EXPECT_EQ(form->lblDATE->Caption(), "Monday 07.12.2026");
    EXPECT_EQ(form->lblTIME->Caption(), "23:59:59");
    now = At(2026, 12, 8, 0, 0, 0);
    Advance(1000);
    EXPECT_EQ(form->lblDATE->Caption(), "Tuesday 08.12.2026");
    EXPECT_EQ(form->lblTIME->Caption(), "00:00:00");
}

}  // namespace
