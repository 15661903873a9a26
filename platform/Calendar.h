#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

// A moment of the calendar as the game reads it: the local date and time, with the fields the
// research log, the pass codes and the milestone files are made of.
struct CalendarTime {
    int year = 1970;          // full year
    int month = 0;            // 0 (January) to 11
    int dayOfMonth = 1;       // 1 to 31
    int dayOfYear = 0;        // 0 (1 January) to 365
    int weekday = 4;          // 0 (Sunday) to 6
    int hour = 0;             // 0 to 23
    int minute = 0;           // 0 to 59
    int second = 0;           // 0 to 60 (a leap second)
    std::int64_t seconds = 0; // calendar seconds since 00:00:00 UTC, 1 January 1970
};

// Every calendar reading of the game goes through calendar(), beside the tick count of
// clock(), so tests can install a calendar that shows the date they choose.
class Calendar {
public:
    virtual ~Calendar() = default;
    virtual CalendarTime now() = 0;
};

// The calendar in use: the system's local time unless a test installed another.
Calendar& calendar();
// Installs a calendar (not owned); nullptr brings the system's back.
void setCalendar(Calendar* calendar);

// The calendar fields of a moment, reading its calendar seconds as the local time of a zone
// without offset or summer time.
CalendarTime calendarFields(std::int64_t seconds);
// The calendar seconds of a date and time read the same way; month from 1 to 12.
std::int64_t calendarSeconds(int year, int month, int day, int hour, int minute, int second);

// A calendar that shows a fixed moment until told otherwise. Safe to read from several threads.
class FixedCalendar : public Calendar {
public:
    // Month from 1 to 12, as a date is written.
    FixedCalendar(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    CalendarTime now() override;
    void set(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    void advance(std::int64_t seconds);

private:
    std::atomic<std::int64_t> seconds_;
};

} // namespace platform
