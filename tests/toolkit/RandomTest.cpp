#include "toolkit/Random.h"

#include "support/Approx.h"

#include <climits>
#include <cmath>
#include <ctime>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

// The expected values below were computed with a separate short Python script written from the
// published description of the algorithm (L'Ecuyer's combined generator with a 32-entry
// Bays-Durham shuffle, moduli 2147483563 and 2147483399, 8 warm-up steps, second state set to
// the seed at a restart; the polar Gaussian method keeping the first of each pair for the next
// call), with exact integer arithmetic and single-precision rounding of each result. They are
// not output of this code.
TEST(Random, FirstDrawsMatchThePublishedGenerator) {
    const std::vector<float> expected = {0.424357414f,   0.46288833f,  0.809427857f, 0.504532576f,
                                         0.134510562f,   0.922048867f, 0.909966826f, 0.186177313f,
                                         0.00395629974f, 0.804484904f};
    Random random;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FLOAT_EQ(random.uniform(), expected[i]) << "draw " << i;
    }
}

TEST(Random, GaussianDrawsMatchThePublishedMethod) {
    const std::vector<float> expected = {-1.17554915f, -2.39605427f,  0.0202902909f,
                                         1.38516855f,  -0.372730911f, 0.102943905f};
    Random random;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(random.gaussDev(), expected[i], 1e-5) << "draw " << i;
    }
}

TEST(Random, SeedsOfZeroAndBelowRestart) {
    // Seed -1 (and 0, which counts as 1) starts with 0.2853809, the same reference script.
    for (const std::int32_t seed : {-1, 0}) {
        Random random;
        random.reseed(seed);
        EXPECT_FLOAT_EQ(random.uniform(), 0.2853809f) << "seed " << seed;
        EXPECT_FLOAT_EQ(random.uniform(), 0.253358185f) << "seed " << seed;
        EXPECT_GT(random.state, 0);
    }
    Random random;
    random.reseed(-1);
    random.uniform();
    random.reseed(-1);
    EXPECT_FLOAT_EQ(random.uniform(), 0.2853809f);
}

TEST(Random, ObjectsShareTheTableAndTheGaussianSpare) {
    Random first;
    Random second;
    EXPECT_FLOAT_EQ(first.uniform(), 0.424357414f);
    // A restart of one object refills the shared table for all.
    EXPECT_FLOAT_EQ(second.uniform(), 0.424357414f);

    Random a;
    EXPECT_NEAR(a.gaussDev(), -1.17554915f, 1e-5);
    Random notStarted; // a negative state ignores the spare
    Random started;
    started.reseed(5);
    EXPECT_NEAR(started.gaussDev(), -2.39605427f, 1e-5);
    EXPECT_NEAR(notStarted.gaussDev(), -1.17554915f, 1e-5);
}

TEST(Random, ClockSeedRestarts) {
    Random random;
    const auto before = static_cast<std::int64_t>(std::time(nullptr) & 0x7FFFFFFF);
    random.seedFromClock();
    EXPECT_EQ(random.state, random.seed);
    EXPECT_LE(-static_cast<std::int64_t>(random.state) - before, 1);
    EXPECT_LE(random.state, 0);
}

TEST(Random, UniformMeanAndVarianceStayInsideTheOpenInterval) {
    Random random;
    constexpr int n = 200000;
    double sum = 0.0;
    double squares = 0.0;
    for (int i = 0; i < n; ++i) {
        const float u = random.uniform();
        ASSERT_GT(u, 0.0f);
        ASSERT_LE(u, 0.99999988f);
        sum += u;
        squares += static_cast<double>(u) * u;
    }
    const double mean = sum / n;
    EXPECT_NEAR(mean, 0.5, 0.003);
    EXPECT_NEAR(squares / n - mean * mean, 1.0 / 12.0, 0.002);
}

TEST(Random, GaussianMeanAndDeviation) {
    Random random;
    random.reseed(-1234);
    constexpr int n = 200000;
    double sum = 0.0;
    double squares = 0.0;
    for (int i = 0; i < n; ++i) {
        const double g = random.gaussian(2.0f, 0.5f);
        sum += g;
        squares += g * g;
    }
    const double mean = sum / n;
    EXPECT_NEAR(mean, 2.0, 0.005);
    EXPECT_NEAR(std::sqrt(squares / n - mean * mean), 0.5, 0.005);
}

TEST(Random, FloatRange) {
    Random random;
    EXPECT_NEAR(random.floatRange(-1.0f, 3.0f), -1.0 + 4.0 * 0.424357414, 1e-6);
    for (int i = 0; i < 1000; ++i) {
        const float x = random.floatRange(2.0f, 2.5f);
        ASSERT_GE(x, 2.0f);
        ASSERT_LT(x, 2.5f);
    }
}

TEST(Random, IntegerRangesAreUniformAndInclusive) {
    struct Case {
        int a;
        int b;
    };
    Random random;
    random.reseed(-99);
    constexpr int n = 70000;
    for (const Case c : {Case{0, 3}, Case{-3, 3}, Case{5, 5}, Case{-10, -7}}) {
        SCOPED_TRACE(std::to_string(c.a) + ".." + std::to_string(c.b));
        std::map<int, int> counts;
        for (int i = 0; i < n; ++i) {
            const int x = random.intRange(c.a, c.b);
            ASSERT_GE(x, c.a);
            ASSERT_LE(x, c.b);
            ++counts[x];
        }
        const int values = c.b - c.a + 1;
        EXPECT_EQ(static_cast<int>(counts.size()), values);
        for (const auto& [value, count] : counts) {
            EXPECT_NEAR(static_cast<double>(count) / n, 1.0 / values, 0.01) << "value " << value;
        }
    }
    // Ranges at the ends of the integers neither overflow nor leave the range.
    for (int i = 0; i < 1000; ++i) {
        ASSERT_GE(random.intRange(INT_MAX - 1, INT_MAX), INT_MAX - 1);
        ASSERT_LE(random.intRange(INT_MIN, INT_MIN + 1), INT_MIN + 1);
    }
}

TEST(Random, ExclamationsInOrderAndEquallyLikely) {
    Random random;
    // The words that the first nine reference draws pick (index = draw x 8).
    const std::vector<std::string> first = {"Wowee!", "Wowee!", "Bravo!",  "Wow!", "Yippee!",
                                            "Wahoo!", "Wahoo!", "Yippee!", "Yea!"};
    for (const std::string& word : first) {
        EXPECT_EQ(random.exclamation(), word);
    }
    std::map<std::string, int> counts;
    constexpr int n = 40000;
    for (int i = 0; i < n; ++i) {
        ++counts[random.exclamation()];
    }
    EXPECT_EQ(counts.size(), 8u);
    for (const char* word :
         {"Yea!", "Yippee!", "Yahoo!", "Wowee!", "Wow!", "Bingo!", "Bravo!", "Wahoo!"}) {
        EXPECT_NEAR(static_cast<double>(counts[word]) / n, 0.125, 0.01) << word;
    }
}

} // namespace
