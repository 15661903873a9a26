#pragma once

#include <cstdint>

// The game's pseudo-random generator: L'Ecuyer's combined multiplicative congruential
// generator (multipliers 40014 and 40692, moduli 2147483563 and 2147483399) with a 32-entry
// Bays-Durham shuffle, and Gaussian values by the polar method. Results are single precision.
//
// Only the first generator's state belongs to an object; the second generator, the shuffle
// table, the last shuffled output and the Gaussian spare are shared by every Random in the
// process. Draws on one object therefore move the sequence of every other, and restarting one
// object refills the shared table. Main thread only.
class Random {
public:
    static constexpr int kWordCount = 8;

    Random() = default;

    // Sets state and seed; a value of 0 or below restarts the generator at the next draw.
    void reseed(std::int32_t value);
    // Reseeds with the negated calendar time in seconds (platform::calendar()), so every run
    // differs.
    void seedFromClock();

    // A uniform value in (0, 1); never above 0.99999988.
    float uniform();
    // a + u (b - a), in [a, b).
    float floatRange(float a, float b);
    // An integer from a to b, both included, each equally likely.
    int intRange(int a, int b);
    // One of eight words of cheer, each equally likely.
    const char* exclamation();
    // mean + sd g, g a standard normal deviate.
    float gaussian(float mean, float sd);
    // A standard normal deviate. Each polar draw gives two: the second is kept and returned by
    // the next call on any object whose state is not negative.
    float gaussDev();

    // The first generator's state; 0 or below restarts the generator from its magnitude.
    std::int32_t state = -56253215;
    // The value the owner seeded with, kept for reference.
    std::int32_t seed = -56253215;

private:
    void restart();
};
