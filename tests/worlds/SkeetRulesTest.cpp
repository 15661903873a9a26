// The Skeet range's rules as free functions: the launch table over a seeded generator, the
// standing targets, the mode clamp, the target and pellet paths, the hit, leave and loss tests
// and the capture noise.
#include "toolkit/Random.h"
#include "worlds/wSkeet.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace skeet;

constexpr std::int32_t kSeed = -2017;

std::vector<float> firstDraws(int n) {
    Random random;
    random.reseed(kSeed);
    std::vector<float> u;
    for (int i = 0; i < n; ++i) {
        u.push_back(random.uniform());
    }
    return u;
}

TEST(SkeetRules, LaunchTableDrawsInColumnOrderWithFloatRandomParts) {
    // The generator's first outputs from seed -2017 are 0.123201057, 0.700001359, 0.554631472,
    // 0.772114873 (target 1), then 0.599739611, 0.317224234, 0.0677726492, 0.133781657
    // (target 2). Worked by hand:
    //   target 1: a = 0.5 x 0.123201 - 0.25 - 4 = -4.188399; v = 4 x 0.700001 - 3 + 25 = 24.800005;
    //             theta = 0.14 x 0.554631 - 0.07 + 0.5236 = 0.531248; y0 = 6 x 0.772115 - 2 + 10
    //             = 12.632689; pellets at 30 m/s.
    //   target 2: a = -0.15 + 0.3 x 0.599740 - 3 = -2.970078; v = -3 + 6 x 0.317224 + 25
    //   = 23.903345;
    //             theta = -0.03 + 0.06 x 0.067773 + 2.67036 = 2.644426; y0 = -3 + 6 x 0.133782 + 25
    //             = 22.802690; pellets at 37 m/s.
    // (The generators share their shuffle table, so the reference draws are taken first.)
    const std::vector<float> u = firstDraws(14);
    Random random;
    random.reseed(kSeed);
    const Launch one = launchValues(1, kAiming, random);
    const Launch two = launchValues(2, kAiming, random);
    EXPECT_NEAR(one.a, -4.188399, 1e-5);
    EXPECT_NEAR(one.v, 24.800005, 1e-5);
    EXPECT_NEAR(std::atan2(one.sinTheta, one.cosTheta), 0.531248, 1e-5);
    EXPECT_EQ(one.x0, -75.0);
    EXPECT_NEAR(one.y0, 12.632689, 1e-5);
    EXPECT_EQ(one.pelletSpeed, 30.0);
    EXPECT_NEAR(two.a, -2.970078, 1e-5);
    EXPECT_NEAR(two.v, 23.903345, 1e-5);
    EXPECT_NEAR(std::atan2(two.sinTheta, two.cosTheta), 2.644426, 1e-5);
    EXPECT_EQ(two.x0, 75.0);
    EXPECT_NEAR(two.y0, 22.802690, 1e-5);
    EXPECT_EQ(two.pelletSpeed, 37.0);

    // The random part is rounded to a float before its constant is added, exactly.
    EXPECT_EQ(one.y0, static_cast<double>(6.0f * u[3] - 2.0f) + 10.0);
    EXPECT_EQ(two.v, static_cast<double>(-3.0f + u[5] * 6.0f) + 25.0);

    // Targets 3 and 4 draw three values each (a fixed direction), in the same order.
    const Launch three = launchValues(3, kAiming, random);
    const Launch four = launchValues(4, kAiming, random);
    EXPECT_EQ(three.a, static_cast<double>(-0.2f + u[8] * 0.4f) - 5.0);
    EXPECT_EQ(three.v, static_cast<double>(-1.0f + u[9] * 1.0f) + 32.0);
    EXPECT_EQ(three.y0, static_cast<double>(0.0f + u[10] * 1.0f) + 5.0);
    EXPECT_DOUBLE_EQ(three.cosTheta, std::cos(0.3927));
    EXPECT_EQ(three.pelletSpeed, 31.0);
    EXPECT_EQ(four.a, static_cast<double>(-0.1f + u[11] * 0.2f) + 3.0);
    EXPECT_EQ(four.v, static_cast<double>(-2.0f + u[12] * 4.0f) + 25.0);
    EXPECT_EQ(four.y0, static_cast<double>(-3.0f + u[13] * 5.0f) + 35.0);
    EXPECT_DOUBLE_EQ(four.sinTheta, std::sin(3.45576));
    EXPECT_EQ(four.x0, 75.0);
    EXPECT_EQ(four.pelletSpeed, 34.0);
}

TEST(SkeetRules, StandingTargetsAreCappedAt53AndKeepThePelletSpeed) {
    // Target 1 from the first two draws: r = 30 + 30 u, e = 20 + 69 u degrees (pi as 3.1415).
    const std::vector<float> u = firstDraws(2);
    Random random;
    random.reseed(kSeed);
    const Launch one = launchValues(1, kStanding, random, 35.0);
    const double r = static_cast<double>(30.0f * u[0]) + 30.0;
    const double e = (static_cast<double>(69.0f * u[1]) + 20.0) * 3.1415 / 180.0;
    EXPECT_DOUBLE_EQ(one.x0, r * std::cos(e));
    EXPECT_DOUBLE_EQ(one.y0, std::min(r * std::sin(e), 53.0));
    EXPECT_EQ(one.pelletSpeed, 35.0);
    EXPECT_EQ(one.v, 0.0);

    // Over many seeds, target 3 (r up to 60 m, e up to 90 degrees) reaches above 53 m: there
    // y0 is 53 while x0 stays r cos e; below it y0 is r sin e.
    int capped = 0;
    int free = 0;
    for (std::int32_t seed = -1; seed > -400; --seed) {
        Random draws;
        draws.reseed(seed);
        const double rr = draws.floatRange(30.0f, 60.0f);
        const double ee = draws.floatRange(20.0f, 90.0f) * 3.1415 / 180.0;
        Random same;
        same.reseed(seed);
        const Launch three = launchValues(3, kStanding, same);
        EXPECT_DOUBLE_EQ(three.x0, rr * std::cos(ee));
        if (rr * std::sin(ee) > 53.0) {
            EXPECT_EQ(three.y0, 53.0);
            ++capped;
        } else {
            EXPECT_DOUBLE_EQ(three.y0, rr * std::sin(ee));
            ++free;
        }
    }
    EXPECT_GT(capped, 0);
    EXPECT_GT(free, 0);
}

TEST(SkeetRules, ModeAndAimAreClamped) {
    const struct {
        int read;
        int mode;
    } modes[] = {{-2, 0}, {-1, -1}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {-2147483647, 0}};
    for (const auto& row : modes) {
        EXPECT_EQ(clampMode(row.read), row.mode) << row.read;
    }
    EXPECT_EQ(clampAim(0.0), 0.1745);
    EXPECT_EQ(clampAim(3.2), 2.9671);
    EXPECT_EQ(clampAim(1.0), 1.0);
}

TEST(SkeetRules, TargetAndPelletFollowTheirClosedFormPaths) {
    Launch launch;
    launch.v = 25.0;
    launch.cosTheta = std::cos(0.5236);
    launch.sinTheta = std::sin(0.5236);
    launch.a = -4.0;
    launch.x0 = -75.0;
    launch.y0 = 10.0;
    // At 0.5 s: x = 25 cos(30 deg) 0.5 - 75 = -64.1747; y = 25 sin(30 deg) 0.5 - 2 x 0.25 + 10
    // = 15.75.
    const Point target = targetAt(launch, kAiming, 0.5);
    EXPECT_NEAR(target.x, -64.17468, 1e-4);
    EXPECT_NEAR(target.y, 15.75, 1e-4);
    const Point standing = targetAt(launch, kStanding, 0.5);
    EXPECT_EQ(standing.x, -75.0);
    EXPECT_EQ(standing.y, 10.0);

    // A pellet at 45 degrees and 30 m/s: at 0.5 s it is at (10.6066, 10.6066 - 1.22625); it
    // lands (y back to 0) after 2 v sin / g, at x = v^2 sin(90 deg) / g.
    Pellet pellet;
    pellet.cosAim = std::cos(M_PI / 4.0);
    pellet.sinAim = std::sin(M_PI / 4.0);
    const Point p = pelletAt(pellet, 30.0, -9.81, 0.5);
    EXPECT_NEAR(p.x, 10.606602, 1e-6);
    EXPECT_NEAR(p.y, 10.606602 - 1.22625, 1e-6);
    const double flight = 2.0 * 30.0 * pellet.sinAim / 9.81;
    const Point landed = pelletAt(pellet, 30.0, -9.81, flight);
    EXPECT_NEAR(landed.x, 900.0 / 9.81, 1e-9);
    EXPECT_NEAR(landed.y, 0.0, 1e-9);
}

TEST(SkeetRules, HitsLeavesAndLosses) {
    const Point target{0.0, 20.0};
    EXPECT_TRUE(hits({0.69, 20.0}, target));
    EXPECT_FALSE(hits({0.7, 20.0}, target));
    EXPECT_TRUE(hits({0.0, 20.69}, target));
    EXPECT_FALSE(hits({0.5, 20.5}, target)); // 0.707 m on the diagonal

    const struct {
        Point at;
        bool leaves;
    } pellets[] = {{{80.0, 5.0}, false},
                   {{80.01, 5.0}, true},
                   {{-80.01, 5.0}, true},
                   {{0.0, 0.0}, false},
                   {{3.0, -0.01}, true}};
    for (const auto& row : pellets) {
        EXPECT_EQ(pelletLeaves(row.at), row.leaves) << row.at.x << "," << row.at.y;
    }

    std::array<Pellet, kPelletEntries> table{};
    const struct {
        Point at;
        int mode;
        int count;
        bool secondFlying;
        bool hit;
        bool lost;
    } losses[] = {
        {{75.0, 1.0}, kAiming, 0, false, false, false},
        {{75.01, 1.0}, kAiming, 0, false, false, true},
        {{-75.01, 1.0}, kClean, 0, false, false, true},
        {{0.0, -0.01}, kAiming, 0, false, false, true},
        // A standing target: lost once the second pellet has left flight without a hit.
        {{20.0, 30.0}, kStanding, 1, false, false, false},
        {{20.0, 30.0}, kStanding, 2, true, false, false},
        {{20.0, 30.0}, kStanding, 2, false, false, true},
        {{20.0, 30.0}, kStanding, 2, false, true, false},
        // A flying target keeps flying with both pellets gone.
        {{20.0, 30.0}, kAiming, 2, false, false, false},
    };
    for (const auto& row : losses) {
        table[1].inFlight = row.secondFlying;
        EXPECT_EQ(targetLost(row.at, row.mode, table, row.count, row.hit), row.lost)
            << row.at.x << "," << row.at.y << " mode " << row.mode << " count " << row.count;
    }
}

TEST(SkeetRules, CaptureNoiseIsFivePercentOfAGaussianLessFiveCentimetres) {
    Random twin;
    twin.reseed(-99);
    const float g1 = twin.gaussDev();
    const float g2 = twin.gaussDev();
    Random random;
    random.reseed(-99);
    EXPECT_EQ(withNoise(12.5f, random), 12.5f + (0.05f * g1 - 0.05f));
    EXPECT_EQ(withNoise(-3.0f, random), -3.0f + (0.05f * g2 - 0.05f));
}

} // namespace
