#pragma once

#include "platform/KeepAwake.h"

namespace zeltest {

// Counts the display keep-awake requests while it lives, in place of the X11 call.
class CountKeepAwake {
public:
    CountKeepAwake() : previous_(platform::setKeepAwakeHook(&CountKeepAwake::count)) { calls_ = 0; }
    ~CountKeepAwake() { platform::setKeepAwakeHook(previous_); }
    CountKeepAwake(const CountKeepAwake&) = delete;
    CountKeepAwake& operator=(const CountKeepAwake&) = delete;

    int calls() const { return calls_; }

private:
    static void count() { ++calls_; }

    static inline int calls_ = 0;
    platform::KeepAwakeHook previous_;
};

} // namespace zeltest
