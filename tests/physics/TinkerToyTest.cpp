/*
 * Checks TinkerToy on small hand-placed crafts: how it makes its parts, sums mass, energy and
 * speed per body, turns a body, saves and restores motion, and releases its parts and the thrust
 * loop. Each test builds its own CraftWorld first and the craft after it, because the craft keeps
 * pointers into that world and must be destroyed before it. The body tests share TwoBodies, whose
 * round numbers let the expected sums be worked out by hand. Printed messages are captured and
 * compared as text, and sound requests are read back from the world's list of calls.
 */
#include "physics/TinkerToy.h"

#include "CraftFixture.h"
#include "support/Approx.h"
#include "support/Capture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace {

using zeltest::CraftWorld;

TEST(TinkerToy, StartsEmptyAndIntact) {
    CraftWorld w;
    TinkerToy craft(&w.view, &w.pilot, &w.boundary, &w.sounds, &w.random);
    EXPECT_TRUE(craft.intact);
    EXPECT_EQ(craft.nMasses, 0);
    EXPECT_EQ(craft.nBodies, 0);
    EXPECT_EQ(craft.nConstraints, 0);
    EXPECT_EQ(craft.errorGain, 5.0);
    EXPECT_EQ(craft.rateGain, 4.0);
    EXPECT_EQ(craft.debugLevel, -1);
    // The solver has size 3 before there are any constraints; makeConstraints sets it to the
    // constraint count.
    EXPECT_EQ(craft.solver.size(), 3);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(craft.auxTimes[i], -1.0);
        EXPECT_EQ(craft.auxValues[i], 0.0);
    }
    EXPECT_EQ(craft.thrustArrowFlag, &w.thrustArrows);
    EXPECT_EQ(craft.vectorFlag, &w.vectors);
    EXPECT_EQ(craft.findImage("IMAGE_ANY"), nullptr);
}

TEST(TinkerToy, MakesItsPartsWithTheCraftsServices) {
    CraftWorld w;
    TinkerToy craft(&w.view, &w.pilot, &w.boundary, &w.sounds, &w.random);
    // Set before the masses are made, since each mass is expected to carry the craft's gravity
    // from the start.
    craft.gravity = -4.0;
    ASSERT_TRUE(craft.makeMasses(3));
    for (int i = 0; i < 3; ++i) {
        const TTMass& m = craft.masses[i];
        EXPECT_TRUE(m.active && m.inCG);
        EXPECT_EQ(m.id, i);
        EXPECT_EQ(m.view, &w.view);
        EXPECT_EQ(m.boundary, &w.boundary);
        EXPECT_EQ(m.random, &w.random);
        EXPECT_EQ(m.gravity, -4.0);
        EXPECT_EQ(m.mass, 1.0);
        EXPECT_EQ(m.radius, 1.0);
        EXPECT_EQ(m.type, physics::massType::plain);
    }
    // The first number is the count of constraints, which also sizes the solver, and the second is
    // the count of gyros. Index 4 below is therefore the last constraint.
    ASSERT_TRUE(craft.makeConstraints(5, 2));
    EXPECT_EQ(craft.solver.size(), 5);
    EXPECT_EQ(craft.nGyros, 2);
    EXPECT_EQ(craft.constraints[4].view, &w.view);
    EXPECT_EQ(craft.constraints[4].type, TTConstraint::unset);
    ASSERT_TRUE(craft.makePortaPads(2));
    EXPECT_EQ(craft.portaPads[1].view, &w.view);
    // A refused count must leave the three masses made earlier in place.
    EXPECT_FALSE(craft.makeMasses(-1));
    EXPECT_EQ(craft.nMasses, 3);
}

// Two bodies: masses 0..1 and 2..3.
struct TwoBodies {
    // Body 0 has its centre at x = (2 * 0 + 1 * 2) / 3 = 2/3 and y = 3. Body 1 has its centre at x
    // = 10 and y = (1 * 0 + 3 * 4) / 4 = 3.
    explicit TwoBodies(CraftWorld& w) : craft(w.craft({{0, 3}, {2, 3}, {10, 0}, {10, 4}})) {
        craft->gravity = -9.81;
        craft->masses[0].mass = 2.0;
        craft->masses[1].mass = 1.0;
        craft->masses[2].mass = 1.0;
        craft->masses[3].mass = 3.0;
        craft->nBodies = 2;
        // First and last are both inclusive mass indices, so body 1 covers masses 2 and 3.
        craft->bodyFirst = {0, 2};
        craft->bodyLast = {1, 3};
    }
    std::unique_ptr<TinkerToy> craft;
};

// computeBodyMasses ignores the active flag: the lost mass 1 still counts, giving 2 + 1 = 3 kg and
// a centre at 2/3. Skipping it would give 2 kg and a centre at 0.
TEST(TinkerToy, BodySumsCountEveryMass) {
    CraftWorld w;
    TwoBodies b(w);
    b.craft->masses[1].active = false;
    zeltest::StdoutCapture out;
    b.craft->computeBodyMasses();
    // Each line after the count gives the body, its first mass and its last mass.
    EXPECT_EQ(out.text(), "nBodies  2\n++++++ 0  0  1\n++++++ 1  2  3\n");
    EXPECT_DOUBLE_EQ(b.craft->bodyMass[0], 3.0);
    EXPECT_DOUBLE_EQ(b.craft->bodyCGx[0], 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(b.craft->bodyCGy[0], 3.0);
    EXPECT_DOUBLE_EQ(b.craft->bodyMass[1], 4.0);
    EXPECT_DOUBLE_EQ(b.craft->bodyCGx[1], 10.0);
    EXPECT_DOUBLE_EQ(b.craft->bodyCGy[1], 3.0);
}

TEST(TinkerToy, BodyEnergyOfItsActiveMasses) {
    CraftWorld w;
    TwoBodies b(w);
    TinkerToy& craft = *b.craft;
    // 2 kg at rest at height 3: no kinetic energy, 58.86 J of potential energy. Mass 1 is lost
    // and does not count.
    craft.masses[1].active = false;
    // If the lost mass were counted, this speed would add 0.5 * 1 * 100^2 = 5000 J.
    craft.masses[1].vx = 100.0;
    // Neither result can be negative here, so an output left unwritten shows up.
    double kinetic = -1.0;
    double potential = -1.0;
    craft.getBodyEnergy(0, kinetic, potential);
    EXPECT_EQ(kinetic, 0.0);
    EXPECT_DOUBLE_EQ(potential, 58.86);

    // 1 kg at (3, 4) m/s and 3 kg at 2 m/s, measured from a height of 1.
    craft.masses[2].vx = 3.0;
    craft.masses[2].vy = 4.0;
    craft.masses[3].vy = -2.0;
    // Heights now count from 1, so mass 2 at height 0 contributes negative potential energy: 9.81
    // * (-1 + 9) = 78.48 J.
    craft.energyRefHeight = 1.0;
    craft.getBodyEnergy(1, kinetic, potential);
    EXPECT_DOUBLE_EQ(kinetic, 0.5 * 25.0 + 0.5 * 3.0 * 4.0);
    EXPECT_DOUBLE_EQ(potential, 9.81 * (1.0 * -1.0 + 3.0 * 3.0));
}

TEST(TinkerToy, BodyQueriesTreatAMissingBodyAsNone) {
    CraftWorld w;
    TwoBodies b(w);
    TinkerToy& craft = *b.craft;
    // One index below the range, the first one past the two bodies, and one far past them. The
    // queries differ in their answer: getBodyEnergy leaves its outputs alone, while getCGDat
    // zeroes them and prints a message.
    for (const int body : {-1, 2, 16}) {
        SCOPED_TRACE(body);
        double kinetic = 7.0;
        double potential = 8.0;
        craft.getBodyEnergy(body, kinetic, potential);
        EXPECT_EQ(kinetic, 7.0);
        EXPECT_EQ(potential, 8.0);
        EXPECT_EQ(craft.getBodyMaxSpeed(body), 0.0);

        // Starting from 1 proves that getCGDat writes the zeros itself.
        double x = 1, y = 1, vx = 1, vy = 1, ax = 1, ay = 1;
        zeltest::StdoutCapture out;
        craft.getCGDat(body, x, y, vx, vy, ax, ay);
        EXPECT_EQ(out.text(), "TinkerToy::getCGDat: Unable to calculate CG, no mass\n");
        EXPECT_TRUE(x == 0 && y == 0 && vx == 0 && vy == 0 && ax == 0 && ay == 0);

        // These have no result to return, so one coordinate from each body is checked for having
        // stayed put.
        craft.computeBodyCG(body);
        craft.rotateBody(body, 1.0);
        EXPECT_EQ(craft.masses[0].x, 0.0);
        EXPECT_EQ(craft.masses[3].y, 4.0);
    }

    // A fresh craft has no bodies at all.
    TinkerToy empty(&w.view, &w.pilot, &w.boundary, &w.sounds, &w.random);
    double kinetic = 7.0;
    double potential = 8.0;
    empty.getBodyEnergy(0, kinetic, potential);
    EXPECT_EQ(kinetic, 7.0);
    zeltest::StdoutCapture out;
    empty.computeBodyMasses();
    EXPECT_EQ(out.text(), "nBodies  0\n");
}

TEST(TinkerToy, CentreOfMassOfTheCountedMasses) {
    CraftWorld w;
    TwoBodies b(w);
    TinkerToy& craft = *b.craft;
    // Weighted by mass, the centre moves at vx = 1 * 4 / 4 = 1 and vy = 3 * 2 / 4 = 1.5. Its
    // acceleration comes from k[0]: 1 * -8 / 4 = -2.
    craft.masses[2].vx = 4.0;
    craft.masses[2].k[0].ay = -8.0;
    craft.masses[3].vy = 2.0;
    double x = 0, y = 0, vx = 0, vy = 0, ax = 0, ay = 0;
    craft.getCGDat(1, x, y, vx, vy, ax, ay);
    EXPECT_DOUBLE_EQ(x, 10.0);
    EXPECT_DOUBLE_EQ(y, 3.0);
    EXPECT_DOUBLE_EQ(vx, 1.0);
    EXPECT_DOUBLE_EQ(vy, 1.5);
    EXPECT_DOUBLE_EQ(ay, -2.0);
    EXPECT_DOUBLE_EQ(craft.getBodyMaxSpeed(1), 4.0);

    // Leaving mass 3 out of the sums moves the centre onto mass 2.
    craft.masses[3].inCG = false;
    craft.getCGDat(1, x, y, vx, vy, ax, ay);
    EXPECT_DOUBLE_EQ(y, 0.0);
    // getCGDat also refreshes the stored body mass, which now holds mass 2 alone.
    EXPECT_DOUBLE_EQ(craft.bodyMass[1], 1.0);
    craft.masses[2].active = false;
    // The top speed goes by the active flag and not by inCG: mass 3 is out of the sums, yet its 2
    // m/s is the answer once mass 2 is lost.
    EXPECT_DOUBLE_EQ(craft.getBodyMaxSpeed(1), 2.0);
}

TEST(TinkerToy, RotatesABodyAboutItsCentreOfMass) {
    CraftWorld w;
    TwoBodies b(w);
    TinkerToy& craft = *b.craft;
    craft.masses[2].vx = 1.0;
    // Positive angles turn anticlockwise. The cosine of this angle is not exactly zero in double,
    // hence the tolerance in the checks.
    craft.rotateBody(1, std::numbers::pi / 2);
    // The centre is (10, 3): (10, 0) turns to (13, 3) and (10, 4) to (9, 3).
    EXPECT_TRUE(zeltest::near(craft.masses[2].x, 13.0, 1e-12));
    EXPECT_TRUE(zeltest::near(craft.masses[2].y, 3.0, 1e-12));
    EXPECT_TRUE(zeltest::near(craft.masses[3].x, 9.0, 1e-12));
    EXPECT_TRUE(zeltest::near(craft.masses[3].y, 3.0, 1e-12));
    EXPECT_EQ(craft.masses[2].vx, 1.0) << "velocities are not turned";
    EXPECT_EQ(craft.masses[0].x, 0.0);
}

TEST(TinkerToy, SavedStateComesBackAsOftenAsAsked) {
    CraftWorld w;
    auto craft = w.craft({{1, 2}, {3, 4}});
    {
        zeltest::StdoutCapture out;
        // Without a copy each mass prints its own message, so two masses give two lines.
        craft->restoreStateFromCopy();
        EXPECT_EQ(out.text(),
                  "TTMass:restoreStateFromCopy: Need to make copy before it is restored.\n"
                  "TTMass:restoreStateFromCopy: Need to make copy before it is restored.\n");
    }
    craft->masses[1].vy = -1.0;
    craft->makeStateCopy();
    // The second round shows that restoring does not use up the copy.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 2; ++i) {
            TTMass& m = craft->masses[i];
            m.x += 5.0;
            m.vy = 7.0;
            m.k[0].ax = 3.0;
        }
        craft->restoreStateFromCopy();
        EXPECT_EQ(craft->masses[0].x, 1.0);
        EXPECT_EQ(craft->masses[0].vy, 0.0);
        EXPECT_EQ(craft->masses[1].x, 3.0);
        EXPECT_EQ(craft->masses[1].vy, -1.0);
        EXPECT_EQ(craft->masses[1].k[0].ax, 3.0) << "only position and velocity are saved";
    }
}

TEST(TinkerToy, ClearReleasesAReadCraftAndStopsTheThrustLoop) {
    CraftWorld w;
    auto craft = w.craft({{0, 0}, {1, 0}});
    craft->makeConstraints(1, 1);
    craft->setNumberOfSprings(2);
    craft->setNumberOfPositionTrackers(1);
    craft->makePortaPads(1);
    craft->thrustSound = true;
    craft->thrustSoundOn = true;
    w.sounds.loopPlaying = true;

    // A craft built in code keeps its parts until it is deleted.
    craft->clear();
    EXPECT_EQ(craft->nMasses, 2);
    EXPECT_EQ(w.sounds.calls, std::vector<std::string>{"thrust stop"});
    EXPECT_FALSE(craft->thrustSoundOn);

    craft->modelRead = true;
    craft->clear();
    // Clearing an already released craft must be harmless and must not ask for another stop.
    craft->clear();
    EXPECT_EQ(craft->nMasses, 0);
    EXPECT_EQ(craft->nConstraints, 0);
    EXPECT_EQ(craft->nSprings, 0);
    EXPECT_EQ(craft->nTrackers, 0);
    EXPECT_EQ(craft->nPortaPads, 0);
    EXPECT_EQ(craft->nGyros, 0);
    EXPECT_EQ(craft->masses, nullptr);
    EXPECT_TRUE(craft->modelRead);
    EXPECT_EQ(w.sounds.calls.size(), 1u) << "the loop was stopped already";

    // Deleting a craft stops a playing loop too; with the category off nothing is asked.
    w.sounds.loopPlaying = true;
    {
        auto other = w.craft({{0, 0}});
        // The closing brace deletes the craft. thrustSoundOn was not set on it, so the stop does
        // not depend on that flag.
        other->thrustSound = true;
    }
    EXPECT_EQ(w.sounds.calls.back(), "thrust stop");
    w.sounds.loopPlaying = true;
    w.sounds.thrustOn = false;
    {
        auto other = w.craft({{0, 0}});
        other->thrustSound = true;
    }
    // The two calls are the first clear and the first deleted craft; the one deleted with the
    // category off adds none.
    EXPECT_EQ(w.sounds.calls.size(), 2u);
}

TEST(TinkerToy, WithoutSoundsOrPilotBlockItStillWorks) {
    CraftWorld w;
    TinkerToy craft(&w.view, nullptr, nullptr, nullptr, nullptr);
    craft.makeMasses(1);
    craft.thrustSound = true;
    craft.clear();
    EXPECT_EQ(craft.thrustArrowFlag, nullptr);
    // The mass can still be read after clear because modelRead was not set.
    EXPECT_EQ(craft.masses[0].boundary, nullptr);
}

} // namespace
