#pragma once

#include "platform/Calendar.h"

namespace zeltest {

// A fixed calendar installed for the object's life (month from 1 to 12); the system's comes
// back afterwards.
class ScopedCalendar : public platform::FixedCalendar {
public:
    ScopedCalendar(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
        : FixedCalendar(year, month, day, hour, minute, second) {
        platform::setCalendar(this);
    }
    ~ScopedCalendar() override { platform::setCalendar(nullptr); }
    ScopedCalendar(const ScopedCalendar&) = delete;
    ScopedCalendar& operator=(const ScopedCalendar&) = delete;
};

} // namespace zeltest
