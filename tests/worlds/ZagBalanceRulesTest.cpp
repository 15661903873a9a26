// The cart-balance world's rules without the game object (the target's and the flowers'
// schedules, the pole's tilt and tilt rate, the blade at the tip and the score's band) and the
// cart with its pole built in code, standing on its pivot and falling over when left alone.
#include "physics/BoundaryDef.h"
#include "physics/PilotItfBlock.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "toolkit/Random.h"
#include "toolkit/SoundPlayer.h"
#include "worlds/wZagBalance.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using namespace balance;

TEST(ZagBalanceRules, TargetFollowsItsScheduleAndStopsAfterTheLastPoint) {
    struct Case {
        double lapTime;
        double target;
    };
    const Case cases[] = {{0.0, 0.0},    {2.0, 4.0},  {4.0, 8.0},  {5.5, 8.0}, {10.5, -1.0},
                          {18.5, -15.5}, {67.0, 0.0}, {68.5, 0.0}, {71.9, 0.0}};
    int index = 1;
    for (const Case& c : cases) { // in time order, as the world asks
        EXPECT_NEAR(advanceTarget(index, c.lapTime), c.target, 1e-12) << c.lapTime;
    }
    EXPECT_EQ(index, kLastTargetPoint);
    EXPECT_NEAR(advanceTarget(index, 500.0), 0.0, 1e-12);
    EXPECT_EQ(index, kLastTargetPoint); // nothing past the schedule
    // A fresh lap starts over from point 1.
    index = 1;
    EXPECT_NEAR(advanceTarget(index, 2.0), 4.0, 1e-12);
}

TEST(ZagBalanceRules, TenFlowersDropOnTheirScheduleAtTheTargetsComingPlaces) {
    const double times[] = {0, 8.5, 19.5, 24, 30, 37, 42, 51, 54, 63};
    const double xs[] = {8, -10, -21, -12, 2, -8, 10, 5, 20, 0};
    const double speeds[] = {5.1, 4.08, 10.2, 7.65, 6.8, 8.743, 5.1, 15.3, 5.1, 6.12};
    Random random;
    random.reseed(3);
    for (int i = 0; i < kFlowersPerLap; ++i) {
        const ScheduledFlower& s = flowerSchedule()[static_cast<std::size_t>(i)];
        EXPECT_EQ(s.time, times[i]) << i;
        EXPECT_EQ(s.x, xs[i]) << i;
        EXPECT_EQ(s.fallSpeed, speeds[i]) << i;
        const carts::Flower f = dropFlower(random, i);
        EXPECT_EQ(f.x, xs[i] + kTrackX) << i;
        EXPECT_EQ(f.y, kFlowerStartY) << i;
        EXPECT_EQ(f.fallSpeed, speeds[i]) << i;
        EXPECT_GE(std::fabs(f.spin), carts::kMinFlowerSpin) << i;
        EXPECT_LE(std::fabs(f.spin), carts::kMaxFlowerSpin) << i;
        EXPECT_GE(f.slot, carts::kFirstFlowerSlot) << i;
        EXPECT_LE(f.slot, carts::kLastFlowerSlot) << i;
        // Every flower lands where the target will stand at some moment of the lap.
        bool onSchedule = false;
        for (const TargetPoint& p : targetSchedule()) {
            onSchedule = onSchedule || p.x == xs[i];
        }
        EXPECT_TRUE(onSchedule) << i;
    }
}

MassMotion at(double x, double y, double vx = 0.0, double vy = 0.0) {
    MassMotion m;
    m.x = x;
    m.y = y;
    m.vx = vx;
    m.vy = vy;
    return m;
}

TEST(ZagBalanceRules, TiltIsPositiveLeaningLeftAndItsRateMatchesAFiniteDifference) {
    const MassMotion pivot = at(30.0, -2.0);
    EXPECT_NEAR(tilt(pivot, at(30.0, 2.0)), 0.0, 1e-12);
    EXPECT_NEAR(tilt(pivot, at(29.0, 2.0)), std::atan(0.25), 1e-12); // left: positive
    EXPECT_NEAR(tilt(pivot, at(31.0, 2.0)), -std::atan(0.25), 1e-12);
    EXPECT_NEAR(poleLength(pivot, at(33.0, 2.0)), 5.0, 1e-12);

    // Both ends moving: the rate against the tilt a small time later.
    const MassMotion p = at(30.0, -2.0, 1.5, 0.0);
    const MassMotion d = at(31.2, 1.8, -0.7, 0.4);
    constexpr double h = 1e-6;
    const double later =
        tilt(at(p.x + p.vx * h, p.y + p.vy * h), at(d.x + d.vx * h, d.y + d.vy * h));
    EXPECT_NEAR(tiltRate(p, d), (later - tilt(p, d)) / h, 1e-5);
    // A pole of no length has no rate.
    EXPECT_EQ(tiltRate(at(30.0, 0.0, 1.0, 0.0), at(30.0, 0.0)), 0.0);
}

TEST(ZagBalanceRules, BladeOutOnlyWhileThePoleStandsNearlyUpright) {
    struct Case {
        bool usable;
        double tilt;
        bool out;
    };
    const Case cases[] = {{true, 0.0, true},   {true, 0.34, true},   {true, -0.34, true},
                          {true, 0.35, false}, {true, -0.36, false}, {false, 0.0, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(bladeOut(c.usable, c.tilt), c.out) << c.usable << " " << c.tilt;
    }
    // Out and spun up, it goes in at once when the pole leans too far.
    SoundPlayer sounds;
    zeltest::StdoutCapture quiet;
    carts::Blade blade;
    for (int i = 0; i < 100; ++i) {
        carts::spinBlade(blade, bladeOut(true, 0.34), 0.005, sounds);
    }
    EXPECT_TRUE(blade.out);
    EXPECT_NEAR(blade.spin, 1.0, 1e-9);
    carts::spinBlade(blade, bladeOut(true, 0.35), 0.005, sounds);
    EXPECT_FALSE(blade.out);
    EXPECT_EQ(blade.spin, 0.0);

    // 1.4 m beyond the driver along the pole.
    double x = 0.0;
    double y = 0.0;
    bladePlace(at(30.0, -2.0), at(33.0, 2.0), x, y);
    EXPECT_NEAR(x, 33.0 + 1.4 * 0.6, 1e-12);
    EXPECT_NEAR(y, 2.0 + 1.4 * 0.8, 1e-12);
}

TEST(ZagBalanceRules, ScoreRunsOnlyWithinAMetreOfTheTarget) {
    EXPECT_TRUE(onTarget(8.0, 8.0));
    EXPECT_TRUE(onTarget(8.0, 7.01));
    EXPECT_TRUE(onTarget(-10.0, -10.99));
    EXPECT_FALSE(onTarget(8.0, 7.0));
    EXPECT_FALSE(onTarget(8.0, 9.5));
}

// The cart built on a bare craft over the shipped room: no view, no images, no sounds.
struct BuiltPole {
    BuiltPole() {
        pilot.thrustArrowsFlag = &arrows;
        pilot.vectorsFlag = &vectors;
        boundary.imageLookup = [](const std::string&) { return nullptr; };
        zeltest::StdoutCapture quiet;
        roomLoaded = boundary.init(std::string(ZEL_PROGRAM_DIR) + "/" + carts::kBoundaryPath);
        craft = std::make_unique<TinkerToy>(nullptr, &pilot, &boundary, nullptr, &random);
        craft->imageLookup = [](const std::string&) { return nullptr; };
        buildCraft(*craft);
    }
    MassMotion motion(int i) const { return craft->getMassMotion(0, i); }

    unsigned char arrows = 0;
    unsigned char vectors = 0;
    PilotItfBlock pilot{};
    BoundaryDef boundary;
    bool roomLoaded = false;
    Random random;
    std::unique_ptr<TinkerToy> craft;
};

TEST(ZagBalanceCraft, PoleStandsOnItsPivotLeaningRight) {
    BuiltPole pole;
    ASSERT_TRUE(pole.roomLoaded);
    ASSERT_EQ(pole.craft->nMasses, 6);
    EXPECT_EQ(pole.craft->nConstraints, 10);
    EXPECT_NEAR(pole.craft->bodyMassInitial[0], kTotalMass, 1e-9);
    const MassMotion pivot = pole.motion(kPivot);
    const MassMotion driver = pole.motion(kDriver);
    EXPECT_NEAR(driver.x, 30.0, 1e-9);
    EXPECT_NEAR(driver.y, 2.0, 1e-9);
    EXPECT_NEAR(pivot.x, 29.99, 1e-9);
    EXPECT_NEAR(pivot.y, -2.0, 1e-9);
    EXPECT_NEAR(tilt(pivot, driver), -0.0025, 1e-6);
    EXPECT_NEAR(poleLength(pivot, driver), 4.0, 1e-4);
}

TEST(ZagBalanceCraft, LeftAloneThePoleFallsToTheRightWithinAFewSeconds) {
    // Upright, the pole's small tilt grows as exp(t / tau); with the driver's weight on a 4 m
    // pole over a cart held by springs, tau is a few tenths of a second, so from 0.0025 rad it
    // passes the blade's 0.35 rad within about three seconds.
    BuiltPole pole;
    constexpr double dt = 0.005;
    double fellAt = -1.0;
    for (int i = 0; i < 1000 && fellAt < 0.0; ++i) {
        ASSERT_TRUE(pole.craft->step(dt, i * dt));
        if (tilt(pole.motion(kPivot), pole.motion(kDriver)) < -kBladeTilt) {
            fellAt = i * dt;
        }
    }
    ASSERT_GT(fellAt, 0.0) << "still up after 5 s";
    EXPECT_LT(fellAt, 4.0);
    EXPECT_GT(pole.motion(kDriver).x, pole.motion(kPivot).x);
}

} // namespace
