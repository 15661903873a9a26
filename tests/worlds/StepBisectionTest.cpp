// The frame step cut back to the instant a condition becomes true: where the search leaves the
// craft, what it costs, and what its probes leave behind.

#include "worlds/stepBisection.h"

#include "physics/CraftFixture.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/RecordingBoundarySounds.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zeltest::CraftWorld;
namespace terrain = physics::terrain;

constexpr double kDt = 0.015;
constexpr double kTime = 7.25; // the frame's time, handed to every step

// A mass falling from rest at height y0 under gravity -4 is at y0 - 2 t^2; the line y = L it
// crosses at t* is chosen as a share of the frame step.
TEST(StepBisection, FindsAFallingMassCrossingWithinOne512thOfTheStep) {
    const double y0 = 20.0;
    for (const double share : {0.0007, 0.1, 0.3, 0.5003, 0.77, 0.9991}) {
        SCOPED_TRACE("t* = " + std::to_string(share) + " dt");
        CraftWorld w;
        auto craft = w.craft({{0.0, y0}});
        craft->setGravity(-4.0);
        const double crossing = share * kDt;
        const double line = y0 - 2.0 * crossing * crossing;
        const StepBisection r =
            stepWithBisection(*craft, kDt, kTime, [&] { return craft->masses[0].y < line; });
        EXPECT_TRUE(r.intact);
        EXPECT_TRUE(r.searched);
        EXPECT_TRUE(r.found);
        EXPECT_LE(crossing, r.step);
        EXPECT_LT(r.step, crossing + kDt / 512.0);
        const double units = r.step / (kDt / 512.0);
        EXPECT_NEAR(units, std::round(units), 1e-9);
        EXPECT_GE(std::round(units), 1.0);
        EXPECT_LE(r.steps, 11);
        EXPECT_LE(r.tests, 11);
        // The craft stays where the last step left it; the time it was given is the frame's.
        EXPECT_NEAR(craft->masses[0].y, y0 - 2.0 * r.step * r.step, 1e-12);
        EXPECT_NEAR(craft->masses[0].vy, -4.0 * r.step, 1e-12);
        EXPECT_EQ(craft->time, kTime);
    }
}

// Without the condition after the full step nothing is searched; a crash in the full step
// stops before any test. Either way the frame keeps its whole step.
TEST(StepBisection, KeepsTheWholeStepWithoutACrossingOrAfterACrash) {
    CraftWorld w;
    auto craft = w.craft({{0.0, 20.0}});
    craft->setGravity(-4.0);
    StepBisection r = stepWithBisection(*craft, kDt, kTime, [] { return false; });
    EXPECT_TRUE(r.intact);
    EXPECT_FALSE(r.searched);
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.step, kDt);
    EXPECT_EQ(r.steps, 1);
    EXPECT_EQ(r.tests, 1);
    EXPECT_NEAR(craft->masses[0].y, 20.0 - 2.0 * kDt * kDt, 1e-12);

    // The vital mass rests on the ground: the full step destroys the craft.
    w.setChains({CraftWorld::ground(0)});
    auto grounded = w.craft({{0.0, 0.5}});
    int tests = 0;
    zeltest::StdoutCapture out;
    r = stepWithBisection(*grounded, kDt, kTime, [&] {
        ++tests;
        return true;
    });
    EXPECT_EQ(zeltest::countOf(out.text(), "craft destroyed"), 1);
    EXPECT_FALSE(r.intact);
    EXPECT_FALSE(r.searched);
    EXPECT_EQ(r.step, kDt);
    EXPECT_EQ(r.steps, 1);
    EXPECT_EQ(r.tests, 0);
    EXPECT_EQ(tests, 0);
}

// A condition that holds after the full step and the first probe only is not monotone: the
// search ends without finding it, keeps its last t and prints nothing itself (a world that
// wants a message prints it).
TEST(StepBisection, ReportsAConditionItCannotPlace) {
    CraftWorld w;
    auto craft = w.craft({{0.0, 20.0}});
    craft->setGravity(-4.0);
    int calls = 0;
    zeltest::StdoutCapture out;
    const StepBisection r = stepWithBisection(*craft, kDt, kTime, [&] { return ++calls <= 2; });
    EXPECT_EQ(out.text(), "");
    EXPECT_TRUE(r.intact);
    EXPECT_TRUE(r.searched);
    EXPECT_FALSE(r.found);
    // After the first probe every probe says no: t climbs back toward dt/2 and the last one
    // adds the final h.
    EXPECT_NEAR(r.step, 0.5 * kDt, 1e-15);
    EXPECT_EQ(r.steps, 11);
    EXPECT_EQ(r.tests, 11);
    EXPECT_EQ(calls, 11);
    EXPECT_NEAR(craft->masses[0].y, 20.0 - 2.0 * r.step * r.step, 1e-12);
}

// Two masses without gravity sweep right at 400 m/s: mass 0 (the vital one) from (0, 10) moving
// down at 100 m/s, mass 1 from (0, 0) level. The condition "mass 0 below L" turns true at
// t* = 0.3 dt, so the probes are the full step (1.0 dt), the first probe (0.5 dt) and eight more
// at or below 0.375 dt. At 0.5 dt the masses stand at x = 3, mass 0 at y = 9.25 and mass 1 at
// y = 0: whatever is put there is met by the first probe alone.
struct Sweep {
    static constexpr double vx = 400.0;
    static constexpr double vy0 = -100.0;
    static constexpr double y0 = 10.0;
    static constexpr double crossing = 0.3 * kDt;

    explicit Sweep(CraftWorld& w) : craft(w.craft({{0.0, y0}, {0.0, 0.0}})) {
        for (int i = 0; i < 2; ++i) {
            craft->masses[static_cast<std::size_t>(i)].radius = 0.1;
            craft->masses[static_cast<std::size_t>(i)].vx = vx;
        }
        craft->masses[0].vy = vy0;
    }
    StepBisection run() {
        const double line = y0 + vy0 * crossing;
        return stepWithBisection(*craft, kDt, kTime,
                                 [this, line] { return craft->masses[0].y < line; });
    }
    // A thin box of the given terrain around x = 3 between the two heights.
    static CraftWorld::ChainSpec strip(int flags, double bottom, double top) {
        return {{2.8, 3.2, 3.2, 2.8},
                {bottom, bottom, top, top},
                {flags, flags, flags, flags},
                {flags, flags, flags, flags}};
    }
    std::unique_ptr<TinkerToy> craft;
};

// The restore brings back positions and velocities only: a mass lost in a probe stays lost.
TEST(StepBisectionProbes, AMassLostInAProbeStaysLost) {
    CraftWorld w;
    w.setChains({Sweep::strip(terrain::kill, -1.0, 1.0)});
    Sweep s(w);
    const StepBisection r = s.run();
    EXPECT_TRUE(r.intact);
    EXPECT_TRUE(r.found);
    EXPECT_FALSE(s.craft->masses[1].active);
    EXPECT_TRUE(s.craft->masses[0].active);
    EXPECT_EQ(s.craft->nMassesLost, 1);
    EXPECT_EQ(w.sounds.count("death"), 1);
    EXPECT_NEAR(s.craft->masses[0].x, Sweep::vx * r.step, 1e-9);
    EXPECT_NEAR(s.craft->masses[0].y, Sweep::y0 + Sweep::vy0 * r.step, 1e-9);
    EXPECT_LE(Sweep::crossing, r.step);
    EXPECT_LT(r.step, Sweep::crossing + kDt / 512.0);
}

// The vital mass meeting the strip in a probe destroys the whole craft there; the frame still
// reads the full step's answer, and the next step reports the loss.
TEST(StepBisectionProbes, ACraftDestroyedInAProbeReportsAtTheNextStep) {
    CraftWorld w;
    w.setChains({Sweep::strip(terrain::kill, 8.0, 11.0)});
    Sweep s(w);
    const StepBisection r = s.run();
    EXPECT_TRUE(r.intact);
    EXPECT_FALSE(s.craft->masses[0].active);
    EXPECT_FALSE(s.craft->masses[1].active);
    EXPECT_EQ(s.craft->nMassesLost, 2);
    EXPECT_EQ(w.sounds.count("death"), 2);
    zeltest::StdoutCapture out;
    EXPECT_FALSE(s.craft->step(kDt, kTime + kDt));
    EXPECT_EQ(zeltest::countOf(out.text(), "craft destroyed"), 1);
}

// A patch around both masses at 0.5 dt is entered by the first probe and left by the next, each
// with its sound, stamped with the frame's time.
TEST(StepBisectionProbes, APatchTakesTheProbesTransitionsAtTheFramesTime) {
    CraftWorld w;
    zeltest::RecordingBoundarySounds patchSounds;
    std::vector<BdyPatch> patches(1);
    BdyPatch& p = patches[0];
    p.active = true;
    p.shapeType = BdyPatch::rectangle;
    p.centerX = 3.0;
    p.centerY = 4.6;
    p.rectWidth = 0.4;
    p.rectHeight = 11.0;
    p.enterTime = -1.0;
    p.soundPlayer = &patchSounds;
    w.boundary.patches.swap(patches);
    Sweep s(w);
    const StepBisection r = s.run();
    EXPECT_TRUE(r.found);
    const BdyPatch& after = w.boundary.patches[0];
    EXPECT_FALSE(after.occupied);
    EXPECT_EQ(after.enterTime, kTime);
    EXPECT_EQ(after.progress, 0.0);
    EXPECT_EQ(patchSounds.played, (std::vector<std::string>{"rollover", "mumble"}));
}

// A rod set up afresh before the frame gives its impulse in the full step only: the probes
// start from the copied velocities, which still fly apart, and make no sound.
TEST(StepBisectionProbes, AReassignedRodActsWithItsImpulseInTheFullStepOnly) {
    CraftWorld w;
    auto craft = w.craft({{0.0, 10.0}, {1.0, 10.0}});
    craft->masses[0].vx = -50.0;
    craft->masses[1].vx = 50.0;
    craft->masses[0].vy = craft->masses[1].vy = -100.0;
    craft->nBodies = 1;
    craft->bodyLast[0] = 1;
    craft->makeConstraints(1, 0);
    craft->constraints[0].setTypeConstLength(&craft->masses[0], &craft->masses[1]);
    craft->reassignConstraint(0, 0, 1);
    const double line = 10.0 - 100.0 * 0.3 * kDt;
    zeltest::StdoutCapture out;
    const StepBisection r =
        stepWithBisection(*craft, kDt, kTime, [&] { return craft->masses[0].y < line; });
    EXPECT_EQ(zeltest::countOf(out.text(), "Entering TinkerToy::momentumMap"), 1);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(w.sounds.count("rollover"), 1);
    // Without the impulse the masses still separate at 100 m/s when the last probe starts; the
    // rod only pulls them back over the probe, so they end farther apart than its length.
    EXPECT_GT(craft->masses[1].x - craft->masses[0].x, 1.0);
}

} // namespace
