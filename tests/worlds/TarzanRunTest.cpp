// Espoo's frame rules on plain values: the catches, the release conditions and their controls,
// the aim and net crossings, the energy tick and the equation values.

#include "equations/SimpleItf.h"
#include "physics/CraftFixture.h"
#include "physics/TinkerToy.h"
#include "worlds/wTarzan.h"
#include "worlds/wTarzanRun.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace tarzan;

// A hand moving through a ring of catch radius 5 (box 5, so the test runs within 5.5 of it),
// one offset per frame, and the frames at which the ring is caught.
TEST(TarzanCatch, RingCatchKinds) {
    struct Case {
        const char* name;
        int kind;
        unsigned char insideAtStart;
        std::vector<std::array<double, 2>> path;
        std::vector<bool> caught;
        unsigned char insideAtEnd;
    };
    const std::vector<Case> cases{
        {"kind -1: caught on entering, once while inside, again after leaving",
         -1,
         0,
         {{6.0, 0.0}, {5.2, 0.0}, {4.0, 0.0}, {1.0, 1.0}, {-4.9, 0.0}, {5.2, 0.0}, {3.0, 3.0}},
         {false, false, true, false, false, false, true},
         1},
        {"kind -1: a hand that starts inside waits until it has left",
         -1,
         1,
         {{1.0, 0.0}, {4.0, 2.0}, {5.3, 0.0}, {4.0, 0.0}},
         {false, false, false, true},
         1},
        {"kind -1: leaving past the box keeps the flag",
         -1,
         1,
         {{9.0, 0.0}, {4.0, 0.0}},
         {false, false},
         1},
        {"kind +1: caught as it leaves after being inside",
         1,
         0,
         {{5.4, 0.0}, {4.9, 0.0}, {0.0, 0.0}, {-3.0, -3.0}, {-4.0, -3.5}, {-5.4, 0.0}},
         {false, false, false, false, true, false},
         0},
        {"kind +1: passing the box without entering the circle",
         1,
         0,
         {{5.4, 5.4}, {-5.4, 5.4}},
         {false, false},
         0},
        {"kind 0: never",
         0,
         0,
         {{6.0, 0.0}, {4.0, 0.0}, {0.0, 0.0}, {-6.0, 0.0}},
         {false, false, false, false},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned char inside = c.insideAtStart;
        for (std::size_t i = 0; i < c.path.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            EXPECT_EQ(ringCatch(c.path[i][0], c.path[i][1], 5.0, 25.0, c.kind, inside),
                      c.caught[i]);
        }
        EXPECT_EQ(inside, c.insideAtEnd);
    }
}

// The slide bar of level 10, from (66, 12) to (120, 12): a crossing counts only between two
// checks within the open span.
TEST(TarzanCatch, BarCrossingWithinItsSpanOnly) {
    const double dirX = 54.0 / (54.0 * 54.0);
    struct Step {
        double x, y;
        bool crossed;
        double prevSide; // after the check
    };
    const std::vector<Step> path{
        {60.0, 13.0, false, kNoSide},    // before the span
        {65.0, 11.0, false, kNoSide},    // crossed the line, still before the span
        {68.0, 13.0, false, dirX},       // first check within the span
        {70.0, 12.5, false, 0.5 * dirX}, // same side
        {72.0, 11.0, true, -dirX},       // crossed
        {74.0, 12.0, true, 0.0},         // on the line counts as a crossing
        {120.0, 13.0, false, kNoSide},   // the end is outside the open span
        {119.0, 11.0, false, -dirX},     // back in, below: a new first check
    };
    double prevSide = kNoSide;
    for (std::size_t i = 0; i < path.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_EQ(barCrossing(path[i].x, path[i].y, 66.0, 12.0, dirX, 0.0, prevSide),
                  path[i].crossed);
        EXPECT_NEAR(prevSide, path[i].prevSide, 1e-12);
    }
}

TEST(TarzanRelease, DirectionConditions) {
    struct Case {
        Direction d;
        double vx, vy, prevVx, prevVy;
        bool holds;
    };
    const std::vector<Case> cases{
        {Up, -0.1, 2.0, 0.2, 2.0, true},    // vx turns while rising
        {Up, -0.1, -2.0, 0.2, -2.0, false}, // ... but falling
        {Up, 0.3, 2.0, 0.2, 2.0, false},    // vx keeps its sign
        {Up, 0.0, 2.0, 0.2, 2.0, false},    // reaching 0 is not a change of sign
        {Down, 0.1, -2.0, -0.2, -2.0, true},
        {Down, 0.1, 2.0, -0.2, 2.0, false},
        {Left, -3.0, 0.1, -3.0, -0.1, true}, // vy turns at the bottom, moving left
        {Left, 3.0, 0.1, 3.0, -0.1, false},
        {Left, -3.0, 0.2, -3.0, 0.1, false},
        {Right, 3.0, 0.1, 3.0, -0.1, true},
        {Right, 3.0, -0.1, 3.0, 0.1, true}, // either way round
        {Right, -3.0, 0.1, -3.0, -0.1, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        EXPECT_EQ(directionCondition(c.d, c.vx, c.vy, c.prevVx, c.prevVy), c.holds);
    }
}

// Holding the right arrow on a swing: the first step arms it, a later step in which the
// condition holds releases and consumes the key; the arm drops once the key is no longer held.
TEST(TarzanRelease, ArrowKeysArmOnTheFirstHeldStepAndAreConsumed) {
    DirectionControls c;
    const std::size_t right = Right;
    c.keyHeld[right] = c.arrowDown[right] = true;
    // The condition already holds in the first held step: it only arms.
    EXPECT_EQ(directionReleases(c, true, 3.0, 0.1, 3.0, -0.1), -1);
    EXPECT_TRUE(c.armed[right]);
    EXPECT_EQ(directionReleases(c, true, 3.0, -0.2, 3.0, -0.1), -1);
    EXPECT_EQ(directionReleases(c, true, 3.0, 0.1, 3.0, -0.2), Right);
    EXPECT_FALSE(c.keyHeld[right]);
    EXPECT_FALSE(c.arrowDown[right]);
    EXPECT_TRUE(c.armed[right]);
    EXPECT_EQ(directionReleases(c, true, 3.0, 0.1, 3.0, -0.2), -1);
    EXPECT_FALSE(c.armed[right]);
    // Nothing runs while the hand holds nothing: the arm stays as it is.
    c.keyHeld[right] = true;
    EXPECT_EQ(directionReleases(c, false, 3.0, 0.1, 3.0, -0.2), -1);
    EXPECT_FALSE(c.armed[right]);
    // Directions are taken up, down, left, right; the first release ends the step.
    DirectionControls both;
    both.keyHeld = {true, false, true, false};
    both.armed = {true, false, true, false};
    EXPECT_EQ(directionReleases(both, true, -0.1, 2.0, 0.2, -2.0), Up);
    EXPECT_FALSE(both.keyHeld[Up]);
    EXPECT_TRUE(both.keyHeld[Left]);
}

// A pad direction releases on its press and must be let go: its latch holds it off until its
// bit goes off, whatever the arm.
TEST(TarzanRelease, PadDirectionsLatchUntilLetGo) {
    DirectionControls c;
    const std::size_t up = Up;
    c.padBit[up] = true;
    EXPECT_EQ(directionReleases(c, true, -0.1, 2.0, 0.2, 2.0), -1); // arms
    EXPECT_EQ(directionReleases(c, true, -0.1, 2.0, 0.2, 2.0), Up);
    EXPECT_TRUE(c.padLatch[up]);
    // Still pressed: not asked for, so it disarms, and the latch stays.
    EXPECT_EQ(directionReleases(c, true, -0.1, 2.0, 0.2, 2.0), -1);
    EXPECT_FALSE(c.armed[up]);
    EXPECT_TRUE(c.padLatch[up]);
    // The release test reads the raw bit, latch or not, but needs the arm.
    EXPECT_FALSE(directionWouldRelease(c, -0.1, 2.0, 0.2, 2.0));
    c.armed[up] = true;
    EXPECT_TRUE(directionWouldRelease(c, -0.1, 2.0, 0.2, 2.0));
    c.armed[up] = false;
    // Let go: the latch clears (also while the hand flies), and a new press arms again.
    c.padBit[up] = false;
    EXPECT_EQ(directionReleases(c, false, -0.1, 2.0, 0.2, 2.0), -1);
    EXPECT_FALSE(c.padLatch[up]);
    c.padBit[up] = true;
    EXPECT_EQ(directionReleases(c, true, -0.1, 2.0, 0.2, 2.0), -1);
    EXPECT_TRUE(c.armed[up]);
}

TEST(TarzanRelease, AimCrossing) {
    struct Case {
        double diff, prev;
        bool valid;
        bool crossed;
    };
    const std::vector<Case> cases{
        {-0.5, 0.7, true, true},  {0.5, -0.7, true, true}, {-0.5, 0.7, false, false},
        {0.5, 0.7, true, false},  {0.0, 0.7, true, false}, {-2.1, 1.95, true, false},
        {-1.9, 2.05, true, true}, // a jump of 3.95 m still counts
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        EXPECT_EQ(aimCrossed(cases[i].diff, cases[i].prev, cases[i].valid), cases[i].crossed);
    }
}

TEST(TarzanNet, CrossingWithinTheSpan) {
    struct Step {
        bool ready;
        double along, side;
        bool crossed;
        unsigned char inSpan;
    };
    const std::vector<Step> path{
        {true, -0.2, 0.3, false, 0}, // outside the span
        {true, 0.1, 0.3, false, 1},  // first check within it
        {true, 0.2, 0.1, false, 1},
        {true, 0.3, -0.1, true, 1},  // crossed
        {true, 1.2, 0.2, false, 0},  // out again
        {true, 0.9, -0.2, false, 1}, // back in on the other side: no crossing
        {false, 0.5, 0.2, false, 0}, // a net that is not ready never counts
        {true, 0.5, -0.2, false, 1},
        {true, 0.5, 0.0, false, 1}, // reaching the line is not yet a crossing
    };
    double prevSide = 0.0;
    unsigned char inSpan = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_EQ(netCrossing(path[i].ready, path[i].along, path[i].side, prevSide, inSpan),
                  path[i].crossed);
        EXPECT_EQ(inSpan, path[i].inSpan);
    }
}

// The energy per unit mass, and its tick only against a reference that was taken and is not 0.
TEST(TarzanEnergy, TickNeedsAReference) {
    EXPECT_DOUBLE_EQ(energyPerMass(10.0, 3.0, -4.0, -7.7, 4.0), 12.5 + 17.7 * 4.0);
    double tick = -1.0;
    EXPECT_FALSE(energyTick(false, 20.0, 10.0, tick));
    EXPECT_FALSE(energyTick(true, 0.0, 10.0, tick));
    EXPECT_EQ(tick, -1.0);
    EXPECT_TRUE(energyTick(true, 20.0, 15.0, tick));
    EXPECT_DOUBLE_EQ(tick, 0.75);
}

// The pendulum values about a ring: the hand 3 m right of and 4 m below the ring, moving so that
// it turns anticlockwise at 0.4 rad/s (velocity at right angles to the arm, 5 m x 0.4 rad/s).
TEST(TarzanEquations, ContextValues) {
    const double dx = 3.0, dy = -4.0, omega = 0.4;
    const double vx = -omega * dy, vy = omega * dx;
    const auto p = pendulumValues(10.0 + dx, 20.0 + dy, vx, vy, 10.0, 20.0);
    const std::array<double, kPendulumValues> expected{
        10.0, 20.0, 5.0, std::atan2(dy, dx), omega, 10.0, 10.0,
        20.0, 20.0, 5.0, std::atan2(dy, dx), omega, omega};
    for (int i = 0; i < kPendulumValues; ++i) {
        EXPECT_NEAR(p[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)], 1e-12)
            << i;
    }
    const auto q = projectileValues(1.0, 2.0, 3.0, 4.0);
    EXPECT_EQ(
        q, (std::array<double, kProjectileValues>{1, 2, 3, 4, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}));
    // "B" and "b" of the pilot functions, parabola and displays read two values, both the copy.
    SimpleVarVals values;
    double b[2] = {};
    double context[kProjectileValues] = {};
    pointItfValues(values, context, b, 0.35);
    EXPECT_EQ(values.ctxVals, context);
    for (const double* list : {values.funcVals, values.pblaVals, values.dispVals}) {
        ASSERT_EQ(list, b);
        EXPECT_EQ(list[0], 0.35);
        EXPECT_EQ(list[1], 0.35);
    }
    EXPECT_EQ(values.inpVals, nullptr);
    EXPECT_EQ(values.trigVals, nullptr);
}

// The release routine: from a ring the grip rod stops acting; from the slide bar the bar's switch
// byte is cleared and the grip rod is left alone. Either way the hand flies with its release x
// and vx, and the frame knows a release happened.
TEST(TarzanRelease, ReleaseRoutineOnARingAndOnTheBar) {
    for (const bool onBar : {false, true}) {
        SCOPED_TRACE(onBar ? "bar" : "ring");
        zeltest::CraftWorld world;
        auto craft = world.craft({{3.0, 5.0}, {7.0, 10.0}});
        craft->makeConstraints(1, 0);
        craft->constraints[0].setTypeConstLength(&craft->masses[0], &craft->masses[1]);
        WorldValues w;
        w.handActive.assign(1, 1);
        w.handFlying.assign(1, 0);
        w.handHold.assign(1, onBar ? -1 : 1); // bar 0, or ring 1
        w.releaseX.assign(1, 0.0);
        w.releaseVx.assign(1, 0.0);
        w.barChannel.assign(1, kBarByte);
        world.pilot.commandFlags[kBarByte] = onBar ? 1 : 0;
        world.pilot.commandFlags[kRingByte] = 1;
        releaseHand(w, *craft, world.pilot, 0, 3.5, -2.25);
        EXPECT_EQ(craft->checkConstraint(0), onBar);
        EXPECT_EQ(world.pilot.commandFlags[kBarByte], 0);
        EXPECT_EQ(world.pilot.commandFlags[kRingByte], 1);
        EXPECT_EQ(w.handFlying[0], 1);
        EXPECT_EQ(w.releaseX[0], 3.5);
        EXPECT_EQ(w.releaseVx[0], -2.25);
        EXPECT_TRUE(w.catchOrRelease);
    }
}

TEST(TarzanWords, SongsCriesCheersAndTokens) {
    const std::vector<std::string> songs{"",       "PixieA", "PixieB", "PixieA", "PixieC", "PixieD",
                                         "PixieC", "PixieD", "PixieB", "PixieA", "PixieB"};
    for (int level = 0; level <= 10; ++level) {
        EXPECT_EQ(levelSong(level), songs[static_cast<std::size_t>(level)]) << level;
    }
    const std::vector<std::pair<double, std::string>> cries{{0.0, "Ouch!"},   {0.2499, "Ouch!"},
                                                            {0.25, "Ooof!"},  {0.5, "Yeow!"},
                                                            {0.75, "Yikes!"}, {0.9999, "Yikes!"}};
    for (const auto& [r, cry] : cries) {
        EXPECT_EQ(crashCry(r), cry) << r;
    }
    const std::vector<std::pair<double, std::string>> cheers{
        {0.0, "Hooray!"},  {0.1999, "Hooray!"}, {0.2, "Bravo!"},    {0.4, "Wahoo!"},
        {0.6, "Whoopee!"}, {0.8, "Yippee!"},    {0.9999, "Yippee!"}};
    for (const auto& [u, cheer] : cheers) {
        EXPECT_EQ(cheerWord(u), cheer) << u;
    }
    EXPECT_EQ(tokensInMask(0), 0);
    EXPECT_EQ(tokensInMask((1 << 0) | (1 << 5)), 2);
    EXPECT_EQ(tokensInMask(0x1FF), 8); // bits beyond token 7 are no token
}

} // namespace
