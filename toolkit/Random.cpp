/*
 * Every draw comes from uniform(), which steps two multiplicative generators, lets the previous
 * output pick a slot in a shuffle table and subtracts the second generator's value from that
 * slot's. The other draws scale or reject those values. Seeding only stores a number; when it is 0
 * or below, the next uniform() runs restart() first.
 */
#include "toolkit/Random.h"

#include "platform/Calendar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr std::int64_t kM1 = 2147483563;
constexpr std::int64_t kA1 = 40014;
constexpr std::int64_t kQ1 = 53668; // kM1 / kA1
constexpr std::int64_t kR1 = 12211; // kM1 % kA1
constexpr std::int64_t kM2 = 2147483399;
constexpr std::int64_t kA2 = 40692;
constexpr std::int64_t kQ2 = 52774; // kM2 / kA2
constexpr std::int64_t kR2 = 3791;  // kM2 % kA2
constexpr int kTableSize = 32;
// Rounded up so that the largest output, 2147483562, divided by 67108862 gives 31, the last slot.
constexpr std::int64_t kDivisor = 1 + (kM1 - 1) / kTableSize;
constexpr int kWarmUp = 8;
constexpr double kScale = 1.0 / static_cast<double>(kM1);
constexpr double kLargest = 1.0 - 1.2e-7;

const char* const kWords[Random::kWordCount] = {"Yea!", "Yippee!", "Yahoo!", "Wowee!",
                                                "Wow!", "Bingo!",  "Bravo!", "Wahoo!"};

// The part of the generator that every Random shares.
struct Shared {
    std::int64_t second = 123456789;
    std::int64_t table[kTableSize] = {};
    std::int64_t last = 0;
    float spare = 0.0f;
    bool spareHeld = false;
};

Shared& shared() {
    static Shared state;
    return state;
}

// state = a state mod m by Schrage's method, which keeps every product inside 32 bits.
std::int64_t step(std::int64_t state, std::int64_t a, std::int64_t m, std::int64_t q,
                  std::int64_t r) {
    // Splitting state by q avoids the full product. With the first generator's constants, 53669
    // gives k = 1 and 40014 * 1 - 12211 = 27803; 53668 gives -12211, which adding m turns into
    // 2147471352.
    const std::int64_t k = state / q;
    state = a * (state - k * q) - k * r;
    return state < 0 ? state + m : state;
}

} // namespace

void Random::reseed(std::int32_t value) {
    state = value;
    seed = value;
}

void Random::seedFromClock() {
    // The low 31 bits keep the value a restart (0 or below) also past 2038.
    const auto seconds = static_cast<std::uint64_t>(platform::calendar().now().seconds);
    reseed(-static_cast<std::int32_t>(seconds & 0x7FFFFFFFu));
}

void Random::restart() {
    Shared& s = shared();
    // Widened before negating, since the lowest 32-bit value has no positive 32-bit counterpart.
    // The clamp then turns 0 into 1, because a multiplicative generator started at 0 stays there.
    std::int64_t first = -static_cast<std::int64_t>(state);
    first = std::clamp<std::int64_t>(first, 1, INT32_MAX);
    s.second = first;
    // The first eight steps, j from 39 to 32, are discarded; the rest fill the slots from 31 down
    // to 0.
    for (int j = kTableSize + kWarmUp - 1; j >= 0; --j) {
        first = step(first, kA1, kM1, kQ1, kR1);
        if (j < kTableSize) {
            s.table[j] = first;
        }
    }
    s.last = s.table[0];
    state = static_cast<std::int32_t>(first);
}

float Random::uniform() {
    if (state <= 0) {
        restart();
    }
    Shared& s = shared();
    const std::int64_t first = step(state, kA1, kM1, kQ1, kR1);
    state = static_cast<std::int32_t>(first);
    s.second = step(s.second, kA2, kM2, kQ2, kR2);
    const auto j = static_cast<std::size_t>(s.last / kDivisor);
    // The slot must be read before it is refilled. A difference below 1 wraps: 100 - 300 = -200
    // becomes 2147483362.
    s.last = s.table[j] - s.second;
    s.table[j] = first;
    if (s.last < 1) {
        s.last += kM1 - 1;
    }
    const auto result = static_cast<float>(kScale * static_cast<double>(s.last));
    return result > kLargest ? static_cast<float>(kLargest) : result;
}

float Random::floatRange(float a, float b) {
    const float span = b - a;
    const float offset = uniform() * span;
    return a + offset;
}

int Random::intRange(int a, int b) {
    const float u = uniform();
    // Widened so that b + 1 cannot overflow. For -2 to 1 the span is 4, and u = 0.1 gives -1.6,
    // floored to -2.
    const auto end = static_cast<float>(static_cast<std::int64_t>(b) + 1);
    const float span = end - static_cast<float>(a);
    const float x = static_cast<float>(a) + u * span;
    // floor, not truncation, so a negative lower bound is as likely as any other value;
    // rounding of a very wide range cannot leave [a, b].
    const double lowest = std::min(a, b);
    const double highest = std::max(a, b);
    return static_cast<int>(std::clamp(std::floor(static_cast<double>(x)), lowest, highest));
}

const char* Random::exclamation() {
    const int index = static_cast<int>(uniform() * static_cast<float>(kWordCount));
    return kWords[std::clamp(index, 0, kWordCount - 1)];
}

float Random::gaussian(float mean, float sd) {
    return mean + sd * gaussDev();
}

float Random::gaussDev() {
    Shared& s = shared();
    // A negative state means a restart is pending, so a spare from the old sequence is passed over
    // and later overwritten.
    if (state >= 0 && s.spareHeld) {
        s.spareHeld = false;
        return s.spare;
    }
    float v1 = 0.0f;
    float v2 = 0.0f;
    float rsq = 0.0f;
    // Points in a square are redrawn until one falls inside the unit circle; an rsq of 0 would
    // break the logarithm and the division.
    do {
        v1 = static_cast<float>(2.0 * static_cast<double>(uniform()) - 1.0);
        v2 = static_cast<float>(2.0 * static_cast<double>(uniform()) - 1.0);
        rsq = v1 * v1 + v2 * v2;
    } while (rsq >= 1.0f || rsq == 0.0f);
    const double r = static_cast<double>(rsq);
    const auto factor = static_cast<float>(std::sqrt(-2.0 * std::log(r) / r));
    s.spare = v1 * factor;
    s.spareHeld = true;
    return v2 * factor;
}
