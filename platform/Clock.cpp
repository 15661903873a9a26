#include "platform/Clock.h"

#include <SDL.h>

namespace platform {

namespace {

// SDL 1.2's tick count; SDL_Init starts it, so the clock makes sure SDL is initialised.
class SdlClock : public Clock {
public:
    SdlClock() {
        if (SDL_WasInit(0) == 0) {
            SDL_Init(SDL_INIT_NOPARACHUTE);
        }
    }
    std::uint32_t ticks() override { return SDL_GetTicks(); }
    void sleep(std::uint32_t milliseconds) override { SDL_Delay(milliseconds); }
    void sleepUnless(std::uint32_t milliseconds, const std::atomic<bool>& done) override {
        const std::uint32_t start = SDL_GetTicks();
        while (!done && SDL_GetTicks() - start < milliseconds) {
            SDL_Delay(1);
        }
    }
};

std::atomic<Clock*> installed{nullptr};

} // namespace

Clock& clock() {
    Clock* c = installed.load();
    if (c != nullptr) {
        return *c;
    }
    // Never destroyed: objects that outlive the function's statics at process exit (the global
    // environment, whose release still times its resource work) keep a working clock.
    static SdlClock& system = *new SdlClock;
    return system;
}

void setClock(Clock* c) {
    installed.store(c);
}

std::uint32_t ManualClock::ticks() {
    return now_;
}

void ManualClock::sleep(std::uint32_t milliseconds) {
    advance(milliseconds);
}

void ManualClock::advance(std::uint32_t milliseconds) {
    now_ += milliseconds;
}

} // namespace platform
