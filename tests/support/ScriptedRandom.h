#pragma once

#include "toolkit/Random.h"

#include <cstdint>
#include <functional>
#include <stdexcept>

namespace zeltest {

// A generator scripted to draw what a test needs: the first seed (-1, -2, ...) whose next draws
// satisfy `fits`, which draws on a trial generator exactly as the code under test will draw.
// The generator answered starts over from that seed, so it draws the same values again.
//
//   Random random = zeltest::scriptedRandom([](Random& r) { return r.intRange(0, 1) == 1; });
inline Random scriptedRandom(const std::function<bool(Random&)>& fits, int tries = 1000000) {
    for (std::int32_t seed = -1; seed >= -tries; --seed) {
        Random trial;
        trial.reseed(seed);
        if (fits(trial)) {
            Random scripted;
            scripted.reseed(seed);
            return scripted;
        }
    }
    throw std::runtime_error("scriptedRandom: no seed draws what the test asks");
}

} // namespace zeltest
