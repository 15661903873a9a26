#include "platform/Calendar.h"

#include "support/ScopedCalendar.h"
#include "toolkit/Random.h"

#include <ctime>
#include <gtest/gtest.h>

namespace {

// The fields of a moment agree with the C library's reading of the same seconds in UTC, over
// two centuries stepped by an odd number of seconds so every hour, weekday and leap day shows.
TEST(Calendar, FieldsAgreeWithTheCLibraryInUtc) {
    for (std::int64_t s = -2208988800; s < 4102444800; s += 7777777) {
        const std::time_t seconds = static_cast<std::time_t>(s);
        std::tm utc{};
        ASSERT_NE(gmtime_r(&seconds, &utc), nullptr);
        const platform::CalendarTime t = platform::calendarFields(s);
        SCOPED_TRACE(s);
        EXPECT_EQ(t.year, utc.tm_year + 1900);
        EXPECT_EQ(t.month, utc.tm_mon);
        EXPECT_EQ(t.dayOfMonth, utc.tm_mday);
        EXPECT_EQ(t.dayOfYear, utc.tm_yday);
        EXPECT_EQ(t.weekday, utc.tm_wday);
        EXPECT_EQ(t.hour, utc.tm_hour);
        EXPECT_EQ(t.minute, utc.tm_min);
        EXPECT_EQ(t.second, utc.tm_sec);
        EXPECT_EQ(t.seconds, s);
        EXPECT_EQ(platform::calendarSeconds(t.year, t.month + 1, t.dayOfMonth, t.hour, t.minute,
                                            t.second),
                  s);
    }
}

TEST(Calendar, FixedCalendarShowsItsDateAndMovesWhenTold) {
    zeltest::ScopedCalendar calendar(2012, 12, 31, 23, 59, 58);
    platform::CalendarTime t = platform::calendar().now();
    EXPECT_EQ(t.dayOfYear, 365); // a leap year
    EXPECT_EQ(t.weekday, 1);     // a Monday
    calendar.advance(2);
    t = platform::calendar().now();
    EXPECT_EQ(t.year, 2013);
    EXPECT_EQ(t.month, 0);
    EXPECT_EQ(t.dayOfMonth, 1);
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.second, 0);
    calendar.set(2017, 1, 1, 9, 5, 7);
    EXPECT_EQ(platform::calendar().now().weekday, 0); // a Sunday
}

TEST(Calendar, GeneratorSeedsFromTheCalendar) {
    zeltest::ScopedCalendar calendar(2017, 3, 4, 5, 6, 7);
    Random random;
    random.seedFromClock();
    EXPECT_EQ(random.seed, -static_cast<std::int32_t>(calendar.now().seconds));
    EXPECT_EQ(random.state, random.seed);
}

TEST(Calendar, SystemCalendarIsBackAfterTheTest) {
    const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
    const std::int64_t now = platform::calendar().now().seconds;
    EXPECT_GE(now, before);
    EXPECT_LE(now - before, 2);
}

} // namespace
