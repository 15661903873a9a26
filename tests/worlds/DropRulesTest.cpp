// The drop mission's rules without the game object: the hook point, the sections, the belts'
// geometry and their match window, Dandy's lag, the balance, the crash table, the piers, the
// Prodigy percentage, the whirl's volume and the equation values.
#include "support/TempDir.h"
#include "toolkit/DataPlot.h"
#include "toolkit/RecordFiles.h"
#include "worlds/wDrop.h"
#include "worlds/wFFallS11.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <string>

namespace {

TEST(DropRules, HookPointBelowTheSides) {
    // Level: sides at (2, 3) and (-2, 3): half a metre under their midpoint.
    const drop::Point level = drop::hookPoint(2.0, 3.0, -2.0, 3.0);
    EXPECT_NEAR(level.x, 0.0, 1e-12);
    EXPECT_NEAR(level.y, 2.5, 1e-12);
    // Turned by 0.3 rad about the midpoint: the hook turns with it.
    const double a = 0.3;
    const drop::Point turned = drop::hookPoint(2.0 * std::cos(a), 2.0 * std::sin(a),
                                               -2.0 * std::cos(a), -2.0 * std::sin(a));
    EXPECT_NEAR(turned.x, 0.5 * std::sin(a), 1e-12);
    EXPECT_NEAR(turned.y, -0.5 * std::cos(a), 1e-12);
}

TEST(DropRules, SectionsByBodyHeight) {
    const std::pair<double, int> cases[] = {
        {400.0, 1}, {212.01, 1}, {212.0, 2},   {149.01, 2}, {149.0, 3},   {93.0, 4},   {26.01, 4},
        {26.0, 5},  {-181.0, 6}, {-180.99, 5}, {-229.0, 7}, {-228.99, 6}, {-300.0, 7},
    };
    for (const auto& [y, section] : cases) {
        EXPECT_EQ(drop::sectionOf(y), section) << y;
    }
}

TEST(DropRules, BeltPosesOnTheRunAndAroundTheLowerWheel) {
    // On the straight run the match height falls with the distance carried.
    const drop::BeltPose run = drop::beltPose(0, 10.0);
    EXPECT_NEAR(run.G, 184.96 - 10.0, 1e-12);
    EXPECT_EQ(run.nubX, 5.0);
    EXPECT_EQ(run.returnX, -9.7);
    EXPECT_NEAR(run.nubAngle, -std::numbers::pi / 2.0, 1e-12);
    EXPECT_EQ(drop::beltPose(1, 10.0).nubX, -4.44);
    EXPECT_NEAR(drop::beltPose(1, 10.0).nubAngle, std::numbers::pi / 2.0, 1e-12);
    // Around the lower wheel at phi = 0, pi/2 and pi: belt 1 turns about x = -13.21, belt 2
    // about 13.68 the mirrored way.
    struct Case {
        int belt;
        double phi;
        double nubX, nubY, returnX, G;
    };
    const double Z1 = 184.96 - 59.96;
    const double Z2 = 50.92 - 60.0;
    const double half = std::numbers::pi / 2.0;
    const Case cases[] = {
        {0, 0.0, -13.21 + 18.21, Z1, -13.21 + 3.51, Z1},
        {0, half, -13.21, Z1 - 18.21, -13.21, Z1 - 3.51},
        {0, std::numbers::pi, -13.21 - 18.21, Z1, -13.21 - 3.51, Z1},
        {1, 0.0, 13.68 - 18.12, Z2, 13.68 - 3.38, Z2},
        {1, half, 13.68, Z2 - 18.12, 13.68, Z2 - 3.38},
        {1, std::numbers::pi, 13.68 + 18.12, Z2, 13.68 + 3.38, Z2},
    };
    for (const Case& c : cases) {
        const double length = c.belt == 0 ? 59.96 : 60.0;
        const drop::BeltPose pose =
            drop::beltPose(c.belt, length + c.phi / std::numbers::pi * drop::kWheelTurn);
        EXPECT_NEAR(pose.nubX, c.nubX, 1e-9) << c.belt << " " << c.phi;
        EXPECT_NEAR(pose.nubY, c.nubY, 1e-9) << c.belt << " " << c.phi;
        EXPECT_NEAR(pose.returnX, c.returnX, 1e-9) << c.belt << " " << c.phi;
        EXPECT_NEAR(pose.G, c.G, 1e-9) << c.belt << " " << c.phi;
    }
    EXPECT_FALSE(drop::beltPose(0, 59.96 + 10.0).done);
    EXPECT_TRUE(drop::beltPose(0, 59.96 + 10.02).done);
}

// A fresh entry's belts at the level, on the first belt.
std::unique_ptr<DropMission> beltsAt(int level, int index = 0) {
    auto w = std::make_unique<DropMission>();
    w->level = level;
    w->tolerance = drop::beltTolerance(level);
    w->beltSpeed = {-8.0f, -13.0f, -4.0f};
    w->beltIndex = index;
    return w;
}

TEST(DropRules, BeltMatchesAfterTheHoldTimeOrIsLost) {
    constexpr double dt = 0.005;
    // The hook below belt 1's top: engaged, inside the window at once, the halo asked for.
    auto w = beltsAt(drop::Newbie);
    double h = 180.0;
    drop::BeltStep step = drop::stepBelt(*w, h, 1.0, dt, false);
    EXPECT_EQ(w->beltState[0], drop::Engaged);
    EXPECT_TRUE(w->beltEngaged[0]);
    EXPECT_NEAR(w->pose.G, h, 1e-12);
    EXPECT_TRUE(step.deployHalo);
    // Riding the belt at its speed for 0.5 s and a frame: matched, with a glee; then leaving
    // the window keeps the match.
    double t = 1.0;
    bool matched = false;
    while (t < 1.51) {
        t += dt;
        h += dt * -8.0;
        step = drop::stepBelt(*w, h, t, dt, true);
        matched = matched || step.matched;
        EXPECT_FALSE(step.retractHalo);
    }
    EXPECT_TRUE(matched);
    EXPECT_EQ(w->beltState[0], drop::Matched);
    step = drop::stepBelt(*w, h - 1.0, t + dt, dt, true);
    EXPECT_TRUE(step.retractHalo);
    EXPECT_EQ(w->beltState[0], drop::Matched);

    // Leaving the window before the hold time: lost.
    auto early = beltsAt(drop::Newbie);
    drop::stepBelt(*early, 180.0, 1.0, dt, false);
    drop::stepBelt(*early, 180.0 - 0.3, 1.2, dt, true);
    EXPECT_EQ(early->beltState[0], drop::Lost);
}

TEST(DropRules, DandysThirdBeltWindowIsWider) {
    // 0.2 m off the belt's height: outside 0.1, inside 0.25.
    for (int level : {drop::Trainee, drop::Dandy}) {
        auto w = beltsAt(level, 2);
        drop::stepBelt(*w, -120.0, 1.0, 0.0, false);
        const drop::BeltStep step = drop::stepBelt(*w, -120.2, 1.1, 0.0, true);
        EXPECT_EQ(w->beltState[2], level == drop::Dandy ? drop::Engaged : drop::Lost) << level;
        EXPECT_EQ(step.retractHalo, level != drop::Dandy) << level;
    }
    // The first belt is not wider on Dandy.
    auto first = beltsAt(drop::Dandy);
    drop::stepBelt(*first, 180.0, 1.0, 0.0, false);
    drop::stepBelt(*first, 179.8, 1.1, 0.0, true);
    EXPECT_EQ(first->beltState[0], drop::Lost);
}

TEST(DropRules, BeltDonePastTheWheelAndTheHaloRemadeForTheThird) {
    auto w = beltsAt(drop::Practice, 1);
    drop::stepBelt(*w, 50.0, 0.0, 0.0, false);
    // 60 m of run and 10.02 m around the wheel at 13 m/s.
    drop::BeltStep step;
    double t = 0.0;
    while (!step.done && t < 10.0) {
        t += 0.01;
        step = drop::stepBelt(*w, 40.0, t, 0.01, false);
    }
    EXPECT_TRUE(step.done);
    EXPECT_TRUE(step.remakeHalo);
    EXPECT_EQ(w->beltIndex, 2);
    EXPECT_NEAR(t, (70.02 - 0.92) / 13.0, 0.011);
}

TEST(DropRules, DandyLagReachesTheCommandFromBelowAndAbove) {
    // c = 76.8 N/s and frames of 5 ms: 0.384 N a frame.
    const double c = 76.8, dt = 0.005;
    for (double target : {38.4, 0.0}) {
        double T = target == 0.0 ? 38.4 : 0.0;
        int frames = 0;
        while (T != target && frames < 1000) {
            T = drop::lagThrust(T, target, dt, c);
            ++frames;
        }
        EXPECT_EQ(frames, 100) << target;
    }
}

TEST(DropRules, BalanceAsTheLandingMixer) {
    struct Case {
        double N, Q;
        double right, left;
    };
    const Case cases[] = {
        {0.9, 0.2, 1.0, 0.6}, {0.9, -0.2, 0.6, 1.0}, // N + |Q| > 1
        {0.1, 0.2, 0.4, 0.0}, {0.1, -0.2, 0.0, 0.4}, // N - |Q| < 0
        {0.5, 0.1, 0.6, 0.4}, {0.5, -0.1, 0.4, 0.6}, // inside
    };
    for (const Case& c : cases) {
        const landing::Mix mix = landing::mixThrust(c.N, c.Q, false);
        EXPECT_NEAR(mix.right, c.right, 1e-12) << c.N << " " << c.Q;
        EXPECT_NEAR(mix.left, c.left, 1e-12) << c.N << " " << c.Q;
        const landing::Mix both = landing::mixThrust(c.N, c.Q, true);
        EXPECT_EQ(both.right, c.N);
        EXPECT_EQ(both.left, c.N);
    }
}

TEST(DropRules, TriggerCrossesABeltSpeed) {
    EXPECT_TRUE(drop::crossed(-8.0, -7.9, -8.1));
    EXPECT_TRUE(drop::crossed(-8.0, -8.1, -7.9));
    EXPECT_FALSE(drop::crossed(-8.0, -8.0, -8.1)); // strictly between
    EXPECT_FALSE(drop::crossed(-8.0, -6.0, -7.0));
}

TEST(DropRules, CrashTable) {
    struct Case {
        drop::StartPoint start;
        int stage, belt;
        double x0, y0;
        int event, code;
        bool minder;
    };
    const Case cases[] = {
        {drop::Top, 3, 0, 0.0, 300.0, drop::BreakLegsCrashLater, 1, false},
        {drop::Top, 4, 0, 0.0, 250.0, drop::CrashOnBridgeNoSpark, 2, false},
        {drop::Top, 7, 0, 0.0, 250.0, drop::CrashOnBridgeWithSpark, 2, false},
        {drop::Top, 12, 0, 0.0, 150.0, drop::FlorDeathBelt1, 3, true},
        {drop::Bridge, 12, 1, 0.0, 20.0, drop::FlorDeathBelt2, 4, true},
        {drop::Top, 12, 2, 2.5, -120.0, drop::CrashLowerHalf, 5, true},
        {drop::Top, 12, 2, -1.5, -120.0, drop::FlorDeathBelt3, 6, true},
        {drop::Top, 12, 3, 0.0, -150.0, -1, 0, false},
        {drop::Top, 99, 2, 0.0, -150.0, -1, 0, false},
    };
    for (const Case& c : cases) {
        const drop::CrashCount crash = drop::crashCount(c.start, c.stage, c.belt, c.x0, c.y0);
        EXPECT_EQ(crash.event, c.event) << c.stage << " " << c.belt << " " << c.y0;
        EXPECT_EQ(crash.code, c.code) << c.stage << " " << c.belt;
        EXPECT_EQ(crash.minder, c.minder) << c.stage << " " << c.belt;
    }
}

TEST(DropRules, PiersByLevel) {
    const auto upper = drop::pierSprings(drop::Newbie);
    EXPECT_EQ(upper[0].mass, 2);
    EXPECT_EQ(upper[0].x, 12.756);
    EXPECT_EQ(upper[1].mass, 3);
    EXPECT_EQ(upper[1].x, -6.903);
    EXPECT_EQ(upper[0].stiffness, 70.0);
    EXPECT_EQ(upper[0].damping, 6.0);
    // The right pier needs the craft whole, the left does not.
    EXPECT_TRUE(upper[0].needsWhole);
    EXPECT_FALSE(upper[1].needsWhole);
    const auto lower = drop::pierSprings(drop::Dandy);
    EXPECT_EQ(lower[0].y, -185.62);
    EXPECT_EQ(lower[0].x, 9.53);
    EXPECT_EQ(lower[1].x, -8.02);
    EXPECT_EQ(lower[1].stiffness, 30.0);
    EXPECT_EQ(lower[1].damping, 2.0);
}

TEST(DropRules, PercentLeftAndWhirl) {
    EXPECT_NEAR(drop::percentLeft(50.0, 10.0), 80.0, 1e-12);
    EXPECT_NEAR(drop::percentLeft(50.0, 55.0), -10.0, 1e-12);
    const std::pair<double, double> whirl[] = {
        {92.53, 1.0},         {92.53 + 19.9, 1.0}, {92.53 + 30.0, 0.5}, {-16.06 - 25.0, 0.75},
        {-153.3 + 10.0, 1.0}, {200.0, 0.0},        {-80.0, 0.0},
    };
    for (const auto& [y, volume] : whirl) {
        EXPECT_NEAR(drop::whirlVolume(y), volume, 1e-9) << y;
    }
}

TEST(DropRules, TheTwentyTwoValues) {
    double v[22];
    drop::equationValues(-6.0, 200.0, {-8.0f, -13.0f, -4.0f}, v);
    const double d1 = 200.0 - 184.96 - 0.7, d2 = 200.0 - 50.92 - 0.7, d3 = 200.0 + 114.73 - 0.7;
    const double expected[22] = {-6, -8, -13, -4,  d1,  d2, d3, -6, -6, -6, -8,
                                 -8, -8, -13, -13, -13, -4, -4, -4, d1, d2, d3};
    for (int i = 0; i < 22; ++i) {
        EXPECT_NEAR(v[i], expected[i], 1e-12) << i;
    }
}

TEST(DropRules, DumpLetterSkipsEveryFileAlreadyThere) {
    zeltest::TempDir dir;
    const std::string base = dir.file("dropDat");
    RecordFiles records;
    EXPECT_EQ(DataPlot::firstFreeLetter(base, 'A', records), 'A');
    dir.write("dropDatA.txt", "x");
    dir.write("dropDatB.txt", "x");
    EXPECT_EQ(DataPlot::firstFreeLetter(base, 'A', records), 'C');
    for (char c = 'C'; c <= 'Z'; ++c) {
        dir.write(std::string("dropDat") + c + ".txt", "x");
    }
    EXPECT_EQ(DataPlot::firstFreeLetter(base, 'A', records), 0);
}

} // namespace
