#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

// The millisecond tick count and the sleep the frame loop paces itself with. Everything that
// reads time or sleeps goes through clock(), so tests can install a clock they drive.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint32_t ticks() = 0;
    virtual void sleep(std::uint32_t milliseconds) = 0;
    // Sleeps up to the time asked for, ending early once done is set. By default one sleep of
    // the whole time, so a clock a test drives moves as with sleep; the system clock looks at
    // done every millisecond.
    virtual void sleepUnless(std::uint32_t milliseconds, const std::atomic<bool>& done) {
        (void)done;
        sleep(milliseconds);
    }
};

// The clock in use: the system clock unless a test installed another.
Clock& clock();
// Installs a clock (not owned); nullptr brings the system clock back.
void setClock(Clock* clock);

// A clock that moves only when told: sleep advances it by the time asked for, and advance
// moves it by hand. Safe to read from several threads.
class ManualClock : public Clock {
public:
    explicit ManualClock(std::uint32_t start = 1000) : now_(start) {}
    std::uint32_t ticks() override;
    void sleep(std::uint32_t milliseconds) override;
    void advance(std::uint32_t milliseconds);

private:
    std::atomic<std::uint32_t> now_;
};

} // namespace platform
