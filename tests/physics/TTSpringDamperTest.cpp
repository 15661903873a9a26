/*
 * Checks springs, and the tracked positions they can hang from, through a small craft built by
 * CraftWorld. Attaching a spring fixes its rest length from where its ends are at that moment, so
 * the tests attach first, then move a mass or tracker, and then call evalForce. That call adds the
 * stretch, damping and bumper forces on the masses, and for slot 0 also records the values that
 * getSpringEnergy returns. A tracker takes its target from the pilot block and moves toward it
 * along a line.
 */
#include "physics/TTSpringDamper.h"

#include "CraftFixture.h"
#include "physics/TrackedPosition.h"
#include "support/Approx.h"
#include "support/Capture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zeltest::CraftWorld;

// Two masses attached 2 m apart, then placed at the given distance along x with the given
// velocity of mass 1 (mass 0 at rest); the force on mass 1 along +x is f.
struct SpringCase {
    const char* name;
    double distance;
    double velocity;
    double damping;
    bool bumper; // at 0.5 m with 1000 N/m
    double force;
};

// The stretch force is 10 times the change from the rest length of 2, and damping opposes the rate
// of change. At 0.4 m the spring gives 10 * 1.6 = 16, and the bumper adds 1000 * (0.5 - 0.4) =
// 100, but only while the ends are closing. At 0.6 m the bumper is not reached, which leaves 14.
TEST(TTSpringDamper, ForceFromStretchRateAndBumper) {
    const std::vector<SpringCase> cases = {
        {"stretched 1 m", 3.0, 0.0, 0.0, false, -10.0},
        {"compressed 0.5 m", 1.5, 0.0, 0.0, false, 5.0},
        {"closing at 1 m/s", 2.0, -1.0, 2.0, false, 2.0},
        {"opening at 1 m/s", 2.0, 1.0, 2.0, false, -2.0},
        {"on the bumper, closing", 0.4, -1.0, 0.0, true, 16.0 + 100.0},
        {"on the bumper, opening", 0.4, 1.0, 0.0, true, 16.0},
        {"short of the bumper", 0.6, -1.0, 0.0, true, 14.0},
    };
    for (const SpringCase& c : cases) {
        SCOPED_TRACE(c.name);
        CraftWorld w;
        auto craft = w.craft({{0, 0}, {2, 0}});
        craft->setNumberOfSprings(1);
        // Both masses must still be at their starting places here, because their distance of 2
        // becomes the rest length.
        craft->attachSpring(0, 0, 1, -10.0, c.damping);
        if (c.bumper) {
            craft->setSpringCompressionBumper(0, 0.5, 1000.0);
        }
        TTSpringDamper& spring = craft->springs[0];
        EXPECT_EQ(spring.stiffness, 10.0) << "stored as its absolute value";
        EXPECT_EQ(spring.restLength, 2.0);
        craft->masses[1].x = c.distance;
        craft->masses[1].vx = c.velocity;
        spring.evalForce(0);
        EXPECT_TRUE(zeltest::near(craft->masses[1].fSpring.x, c.force, 1e-12));
        // The two ends get equal and opposite forces, so a spring between masses adds no net force
        // to the craft.
        EXPECT_TRUE(zeltest::near(craft->masses[0].fSpring.x, -c.force, 1e-12));
        EXPECT_EQ(spring.length, c.distance);
    }
}

TEST(TTSpringDamper, EnergyAtSlotZeroOnly) {
    CraftWorld w;
    auto craft = w.craft({{0, 0}, {2, 0}});
    craft->setNumberOfSprings(1);
    craft->attachSpring(0, 0, 1, 10.0, 0.0);
    craft->masses[1].x = 3.0;
    // The stage puts mass 1 at distance 1, as much too short as 3 is too long. Both states have
    // the energy 10 * 1 / 2 = 5, so it is the stretched flag that shows which state was recorded.
    craft->masses[1].stage = {1.0, 0.0, 0.0, 0.0};
    TTSpringDamper& spring = craft->springs[0];
    spring.evalForce(0);
    bool stretched = false;
    double energy = 0.0;
    craft->getSpringEnergy(0, stretched, energy);
    EXPECT_TRUE(stretched);
    EXPECT_DOUBLE_EQ(energy, 5.0);

    // The stage state pushes mass 1 back the other way, but leaves the records of slot 0.
    craft->masses[1].fSpring = {};
    spring.evalForce(1);
    EXPECT_DOUBLE_EQ(craft->masses[1].fSpring.x, 10.0);
    craft->getSpringEnergy(0, stretched, energy);
    EXPECT_TRUE(stretched);
    EXPECT_DOUBLE_EQ(energy, 5.0);
}

TEST(TTSpringDamper, EndsOnTopOfEachOtherPushNowhere) {
    CraftWorld w;
    auto craft = w.craft({{0, 0}, {1, 0}});
    craft->setNumberOfSprings(1);
    craft->attachSpring(0, 0, 1, 10.0, 3.0);
    // At distance zero the spring has no direction to push along, so neither the stretch nor the
    // damping gives a force, even with mass 1 moving at 2. The length and the energy, 10 * 1 / 2 =
    // 5, are still recorded.
    craft->masses[1].x = 0.0;
    craft->masses[1].vx = 2.0;
    craft->springs[0].evalForce(0);
    EXPECT_EQ(craft->masses[1].fSpring.x, 0.0);
    EXPECT_EQ(craft->masses[1].fSpring.y, 0.0);
    EXPECT_EQ(craft->springs[0].length, 0.0);
    EXPECT_DOUBLE_EQ(craft->springs[0].energy, 5.0);
}

TEST(TTSpringDamper, ALostEndDetachesTheSpring) {
    CraftWorld w;
    auto craft = w.craft({{0, 0}, {2, 0}});
    craft->setNumberOfSprings(2);
    craft->attachSpring(0, 0, 1, 10.0, 0.0);
    // This form takes a point instead of a second mass: spring 1 ties mass 0 to (5, 0), which
    // gives it the rest length 5.
    craft->attachSpring(1, 0, 5.0, 0.0, 10.0, 0.0);
    craft->masses[1].x = 3.0;
    craft->springs[0].evalForce(0);
    craft->masses[1].active = false;
    // The spring is not told when a mass is lost; it finds out at its next evaluation and detaches
    // itself. The energy recorded by the call before, 5, must then no longer be reported.
    craft->springs[0].evalForce(0);
    EXPECT_FALSE(craft->springs[0].attached);
    bool stretched = true;
    double energy = 1.0;
    craft->getSpringEnergy(0, stretched, energy);
    EXPECT_FALSE(stretched);
    EXPECT_EQ(energy, 0.0);

    // A spring to a point is not held by the other mass; attaching to a lost mass does nothing.
    EXPECT_TRUE(craft->springs[1].attached);
    EXPECT_EQ(craft->springs[1].restLength, 5.0);
    // Attaching to a lost mass is not an index error, so both forms are refused without a message.
    zeltest::StdoutCapture out;
    craft->attachSpring(0, 0, 1, 1.0, 1.0);
    craft->attachSpring(0, 1, 0.0, 0.0, 1.0, 1.0);
    EXPECT_EQ(out.text(), "");
    EXPECT_FALSE(craft->springs[0].attached);
}

TEST(TTSpringDamper, AFixedPointTakesNoReaction) {
    CraftWorld w;
    auto craft = w.craft({{0, 0}});
    craft->setNumberOfSprings(1);
    // The rest length is 4, from the mass at the origin to the point (0, 4).
    craft->attachSpring(0, 0, 0.0, 4.0, 5.0, 1.0);
    craft->masses[0].y = -1.0;
    craft->masses[0].vy = -2.0;
    craft->springs[0].evalForce(0);
    // Stretched 1 m and opening at 2 m/s: pulled up by 5 + 2.
    EXPECT_DOUBLE_EQ(craft->masses[0].fSpring.y, 7.0);
}

TEST(TTSpringDamper, DrawnOnlySpringExertsNothing) {
    CraftWorld w;
    auto craft = w.craft({{0, 0}});
    craft->setNumberOfSprings(3);
    // The length comes from the two points given, here the 3-4-5 triangle, and no mass is
    // involved.
    craft->attachSpringFaux(2, 0.0, 0.0, 3.0, 4.0);
    const TTSpringDamper& faux = craft->springs[2];
    EXPECT_EQ(faux.type, TTSpringDamper::drawnOnly);
    EXPECT_FALSE(faux.attached);
    EXPECT_EQ(faux.restLength, 5.0);
    EXPECT_EQ(faux.length, 5.0);
}

TEST(TTSpringDamper, PicturesNeedThreePositiveSizes) {
    CraftWorld w;
    auto craft = w.craft({{0, 0}, {2, 0}});
    craft->setNumberOfSprings(2);
    // The address is a marker that is stored and compared, never read through.
    auto* picture = reinterpret_cast<Tarn::Image*>(0x40);
    craft->setSpringImg(0, picture, 64, 16, false, 0.5);
    const TTSpringDamper& spring = craft->springs[0];
    EXPECT_TRUE(spring.hasImage);
    EXPECT_FALSE(spring.inFront);
    EXPECT_EQ(spring.view, &w.view);
    EXPECT_EQ(spring.widthScale, w.view.getNomObjScale(0.5, 16));
    // A width of 0 pixels could not be turned into a scale, so the spring stays without a picture.
    // It gets one below, by resource id.
    craft->setSpringImg(1, picture, 64, 0, false, 0.5);
    EXPECT_FALSE(craft->springs[1].hasImage);

    // By resource id, through the craft's image lookup.
    craft->imageLookup = [picture](const std::string& id) {
        return id == "IMAGE_SPRING" ? picture : nullptr;
    };
    craft->setSpringImg(1, std::string("IMAGE_SPRING"), 64, 16, true, 0.5);
    EXPECT_EQ(craft->springs[1].image, picture);
}

TEST(TinkerToy, SpringOperationsCheckTheirIndices) {
    CraftWorld w;
    auto craft = w.craft({{0, 0}});
    zeltest::StdoutCapture out;
    // The count may run from 1 to 4096; the refused values on either side leave it at 0.
    craft->setNumberOfSprings(0);
    craft->setNumberOfSprings(4097);
    EXPECT_EQ(craft->nSprings, 0);
    craft->setNumberOfSprings(4096);
    EXPECT_EQ(craft->nSprings, 4096);
    // With 4096 springs, one mass and one tracker, the calls below use 4096 or -1 as a bad spring
    // index and 1 as a bad mass or tracker index. Each has just one bad index, so the order of the
    // expected lines follows the order of the calls.
    craft->setNumberOfPositionTrackers(1);
    craft->attachSpring(4096, 0, 0, 1.0, 1.0);
    craft->attachSpring(0, 0, 1, 1.0, 1.0);
    craft->attachSpring(-1, 0, 1.0, 1.0, 1.0, 1.0);
    craft->attachSpring(0, 1, 1.0, 1.0, 1.0, 1.0);
    craft->attachSpringToPositionTracker(4096, 0, 0, 1.0, 1.0);
    craft->attachSpringToPositionTracker(0, 1, 0, 1.0, 1.0);
    craft->attachSpringToPositionTracker(0, 0, 1, 1.0, 1.0);
    craft->attachSpringFaux(-1, 0, 0, 1, 1);
    craft->detachSpring(4096);
    craft->setSpringCompressionBumper(4096, 1.0, 1.0);
    // The index is valid here, so the craft passes the call on and the refusal comes from the
    // spring itself, in two lines.
    craft->setSpringCompressionBumper(0, -1.0, 1.0);
    craft->setSpringImg(4096, nullptr, 1, 1, true, 1.0);
    craft->setSpringImg(4096, std::string("IMAGE_SPRING"), 1, 1, true, 1.0);
    bool stretched = true;
    double energy = 3.0;
    // Unlike its neighbours, this call refuses a bad index without a message, so it has no line in
    // the expected text. The values set beforehand show that the outputs are left alone.
    craft->getSpringEnergy(4096, stretched, energy);
    craft->initPositionTracker(1, 1.0, 1.0);
    craft->setPositionTrackerLinearTrajectory(-1, 0, 1, 0, 1);
    double x = 9.0;
    double y = 9.0;
    craft->getPositionTracked(1, x, y);
    EXPECT_EQ(out.text(), "TinkerToy::setNumberOfSprings: out of range\n"
                          "TinkerToy::setNumberOfSprings: out of range\n"
                          "TinkerToy::attachSpring: spring index out of range.\n"
                          "TinkerToy::attachSpring: mass index out of range.\n"
                          "TinkerToy::attachSpring: spring index out of range.\n"
                          "TinkerToy::attachSpring: mass index out of range.\n"
                          "TinkerToy::attachSpringToPositionTracker: spring index out of range.\n"
                          "TinkerToy::attachSpringToPositionTracker: mass index out of range.\n"
                          "TinkerToy::attachSpringToPositionTracker: tracker index out of range.\n"
                          "TinkerToy::attachSpringFaux: spring index out of range.\n"
                          "TinkerToy::detachSpring: spring index out of range.\n"
                          "TinkerToy::setSpringCompressionBumper: spring index out of range.\n"
                          "TTSpringDamper::setCompressionBumper: params out of range.\n"
                          "Ignoring.\n"
                          "TinkerToy::setSpringImg: spring index out of range.\n"
                          "TinkerToy::setSpringImg: spring index out of range.\n"
                          "TinkerToy::initPositionTracker: index out of range.\n"
                          "TinkerToy::setPositionTrackerLinearTrajectory: index out of range.\n"
                          "TinkerToy::getPositionTracked: index out of range.\n");
    EXPECT_TRUE(stretched);
    EXPECT_EQ(energy, 3.0);
    EXPECT_EQ(x, 9.0);
    EXPECT_FALSE(craft->springs[0].bumper);
}

// Integrates a tracker on its own with the classical fourth-order Runge-Kutta method, as the
// craft's step does.
void runTracker(TrackedPosition& t, const PilotItfBlock& pilot, double dt, int steps) {
    t.takeCommand(pilot);
    for (int n = 0; n < steps; ++n) {
        t.calcDerivatives(0, 0);
        t.sStage = t.s + dt / 2 * t.k[0].sDot;
        t.sDotStage = t.sDot + dt / 2 * t.k[0].sDDot;
        t.calcDerivatives(1, 1);
        t.sStage = t.s + dt / 2 * t.k[1].sDot;
        t.sDotStage = t.sDot + dt / 2 * t.k[1].sDDot;
        t.calcDerivatives(1, 2);
        t.sStage = t.s + dt * t.k[2].sDot;
        t.sDotStage = t.sDot + dt * t.k[2].sDDot;
        t.calcDerivatives(1, 3);
        t.s += dt / 6 * (t.k[0].sDot + 2 * t.k[1].sDot + 2 * t.k[2].sDot + t.k[3].sDot);
        t.sDot += dt / 6 * (t.k[0].sDDot + 2 * t.k[1].sDDot + 2 * t.k[2].sDDot + t.k[3].sDDot);
    }
}

// With stiffness 4 and damping 4 the tracker is critically damped: from rest at s = 0 toward
// u, s(t) = u (1 - (1 + 2t) e^(-2t)).
TEST(TrackedPosition, FollowsItsChannelAlongItsTrajectory) {
    struct Case {
        const char* name;
        double command;
        bool oneSided;
        double u;
    };
    const std::vector<Case> cases = {
        {"forward", 1.0, false, 1.0},        {"backward", -1.0, false, -1.0},
        {"beyond full", 3.0, false, 1.0},    {"one-sided, backward", -1.0, true, 0.0},
        {"one-sided, half", 0.5, true, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CraftWorld w;
        auto craft = w.craft({{0, 0}});
        craft->setNumberOfPositionTrackers(1);
        // The -4.0 counts as 4, which the formula above relies on. No channel is given; the test
        // expects 4 for this tracker.
        craft->initPositionTracker(0, -4.0, 4.0);
        craft->setPositionTrackerLinearTrajectory(0, 10.0, 35.0, -2.0, -2.0);
        TrackedPosition& t = craft->trackers[0];
        EXPECT_EQ(t.channel, 4);
        // The flag must be set before runTracker, which reads the command at its start.
        t.oneSided = c.oneSided;
        w.pilot.commands[4] = c.command;
        runTracker(t, w.pilot, 0.01, 100);
        const double expected = c.u * (1.0 - 3.0 * std::exp(-2.0));
        EXPECT_TRUE(zeltest::near(t.s, expected, 1e-8));
        runTracker(t, w.pilot, 0.01, 2000);
        double x = 0.0;
        double y = 0.0;
        craft->getPositionTracked(0, x, y);
        // The line runs from x = 10 at s = 0 to x = 35 at s = 1, and continues beyond its start
        // for negative s: u = -1 ends at -15.
        EXPECT_TRUE(zeltest::near(x, 10.0 + 25.0 * c.u, 1e-6));
        EXPECT_EQ(y, -2.0);
    }
}

TEST(TrackedPosition, ATrackerNeverSetUpReadsNoCommand) {
    PilotItfBlock pilot{};
    // Channel 4 is the one a set-up tracker reads in the test above, so a full command there would
    // show if this one read it too.
    pilot.commands[4] = 1.0;
    TrackedPosition t;
    t.takeCommand(pilot);
    EXPECT_EQ(t.u, 0.0);
    double x = 5.0;
    double y = 5.0;
    t.getPosition(x, y);
    EXPECT_EQ(x, 0.0) << "without a trajectory it sits on the diagonal at s = 0";
    t.s = 2.0;
    t.getPosition(x, y);
    EXPECT_EQ(x, 2.0);
    EXPECT_EQ(y, 2.0);
}

TEST(TTSpringDamper, PulledByATrackedPosition) {
    CraftWorld w;
    auto craft = w.craft({{0, 0}});
    craft->setNumberOfSprings(1);
    craft->setNumberOfPositionTrackers(1);
    craft->initPositionTracker(0, 1.0, 1.0);
    craft->setPositionTrackerLinearTrajectory(0, 2.0, 6.0, 0.0, 0.0);
    // The tracker is at s = 0, the point (2, 0), so the rest length is 2. It has to have its
    // trajectory before the spring is attached.
    craft->attachSpringToPositionTracker(0, 0, 0, 3.0, 1.0);
    TTSpringDamper& spring = craft->springs[0];
    EXPECT_EQ(spring.restLength, 2.0);

    // The tracker moves on to s = 0.5, the point (4, 0), at 4 m/s: the spring is 2 m too long
    // and opens at 4 m/s, pulling the mass toward it with 3 * 2 + 1 * 4.
    TrackedPosition& t = craft->trackers[0];
    t.s = 0.5;
    t.sDot = 1.0;
    // The tracker's stage values are not set, yet the slot-1 call must give the full 10, so the
    // spring takes the tracker's state from s and sDot here.
    spring.evalForce(1);
    EXPECT_DOUBLE_EQ(craft->masses[0].fSpring.x, 10.0);

    // A tracker that is no longer dynamic counts as a lost end, and the next evaluation detaches
    // the spring.
    t.dynamic = false;
    spring.evalForce(0);
    EXPECT_FALSE(spring.attached);
}

} // namespace
