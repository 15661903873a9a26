#pragma once

#include <cmath>
#include <gtest/gtest.h>

namespace zeltest {

// Relative-or-absolute closeness for floats: |a - b| <= tolerance * max(1, |a|, |b|).
inline testing::AssertionResult near(double actual, double expected, double tolerance) {
    const double scale = std::fmax(1.0, std::fmax(std::fabs(actual), std::fabs(expected)));
    if (std::fabs(actual - expected) <= tolerance * scale) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << actual << " is not within " << tolerance << " of " << expected;
}

} // namespace zeltest
