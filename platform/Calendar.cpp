/*
 * Supplies the date and time, either from the system's local time or from a calendar installed in
 * its place. Readers fetch the calendar in use through one shared atomic pointer, then ask it for
 * the current moment. A fixed calendar stores only a count of seconds and derives the fields at
 * each reading, through day-number arithmetic that also holds before 1970.
 */
#include "platform/Calendar.h"

#include <ctime>

namespace platform {

namespace {

// The local time of the system, as the C library keeps it (its zone and summer time).
class SystemCalendar : public Calendar {
public:
    CalendarTime now() override {
        const std::time_t seconds = std::time(nullptr);
        std::tm local{};
        // A time the C library cannot break down still gives valid fields, but without zone or
        // summer time.
        if (::localtime_r(&seconds, &local) == nullptr) {
            return calendarFields(static_cast<std::int64_t>(seconds));
        }
        CalendarTime t;
        t.year = local.tm_year + 1900;
        t.month = local.tm_mon;
        t.dayOfMonth = local.tm_mday;
        t.dayOfYear = local.tm_yday;
        t.weekday = local.tm_wday;
        t.hour = local.tm_hour;
        t.minute = local.tm_min;
        t.second = local.tm_sec;
        t.seconds = static_cast<std::int64_t>(seconds);
        return t;
    }
};

// Null stands for the system's calendar. The pointer owns nothing, so an installed calendar must
// outlive its use.
std::atomic<Calendar*> installed{nullptr};

constexpr std::int64_t kDay = 86400;

// Days since 1 January 1970 of a date of the proleptic Gregorian calendar (month 1 to 12), and
// back; the eras of 400 years repeat exactly, so each date is counted within its era.
std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
    // Years are counted from March, which puts the leap day last: January and February belong to
    // the year before.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    // With March as month 0, (153 * m + 2) / 5 gives the days before month m: 31 for April, 61 for
    // May.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void civilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing by 365. The last term keeps an era's final day,
    // 146096, in year 399 instead of 400.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// Rounds down where C++ rounds towards zero: second -1 falls on day -1, at 23:59:59.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

Calendar& calendar() {
    Calendar* c = installed.load();
    if (c != nullptr) {
        return *c;
    }
    static SystemCalendar system;
    return system;
}

void setCalendar(Calendar* c) {
    installed.store(c);
}

CalendarTime calendarFields(std::int64_t seconds) {
    const std::int64_t days = floorDiv(seconds, kDay);
    const std::int64_t inDay = seconds - days * kDay;
    std::int64_t year = 0;
    int month = 1;
    int day = 1;
    civilFromDays(days, year, month, day);
    CalendarTime t;
    t.year = static_cast<int>(year);
    t.month = month - 1;
    t.dayOfMonth = day;
    t.dayOfYear = static_cast<int>(days - daysFromCivil(year, 1, 1));
    // 1 January 1970 was a Thursday.
    const std::int64_t weekday = (days + 4) % 7;
    // The remainder is negative before 1970: day -5 gives -1, which becomes 6, a Saturday.
    t.weekday = static_cast<int>(weekday < 0 ? weekday + 7 : weekday);
    t.hour = static_cast<int>(inDay / 3600);
    t.minute = static_cast<int>(inDay / 60 % 60);
    t.second = static_cast<int>(inDay % 60);
    t.seconds = seconds;
    return t;
}

// Nothing is range-checked; an hour of 24 simply carries into the next day.
std::int64_t calendarSeconds(int year, int month, int day, int hour, int minute, int second) {
    return daysFromCivil(year, month, day) * kDay + hour * 3600 + minute * 60 + second;
}

FixedCalendar::FixedCalendar(int year, int month, int day, int hour, int minute, int second)
    : seconds_(calendarSeconds(year, month, day, hour, minute, second)) {}

CalendarTime FixedCalendar::now() {
    return calendarFields(seconds_.load());
}

void FixedCalendar::set(int year, int month, int day, int hour, int minute, int second) {
    seconds_.store(calendarSeconds(year, month, day, hour, minute, second));
}

void FixedCalendar::advance(std::int64_t seconds) {
    seconds_ += seconds;
}

} // namespace platform
