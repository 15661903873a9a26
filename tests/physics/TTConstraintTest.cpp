/*
 * Checks the row terms a constraint produces (c, cDot, jac and quadTerm) against values worked out
 * by hand for rods, servos, muscles and slots. A test places masses, allots constraints with
 * makeConstraints(), gives one its kind through a setType call, and then evaluates it.
 * evalConstraint(0) works from the masses' own position and velocity, evalConstraint(1) from their
 * stage values. Further tests cover refused set-ups with their exact messages, the gyro on a rod,
 * switching a slot onto a grip, and reassigning or deactivating constraints through the craft.
 */
#include "physics/TTConstraint.h"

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

TEST(TTConstraint, RodRowTerms) {
    CraftWorld w;
    // The masses are 3 and 4 apart along the axes, so the length is exactly 5 and the checks below
    // can compare without a tolerance.
    auto craft = w.craft({{0, 0}, {3, 4}});
    craft->makeConstraints(1, 0);
    TTConstraint& rod = craft->constraints[0];
    {
        zeltest::StdoutCapture out;
        rod.setTypeConstLength(&craft->masses[0], &craft->masses[1]);
        EXPECT_EQ(out.text(), "###########   0  0  3  4\n");
    }
    EXPECT_EQ(rod.type, TTConstraint::rod);
    EXPECT_TRUE(rod.active);
    EXPECT_EQ(rod.length, 5.0);
    EXPECT_DOUBLE_EQ(rod.imageWidth, 0.67);
    rod.evalConstraint(0);
    // With C = |d|^2 - L^2 and d = (3, 4) from mass 0 to mass 1, the gradient is 2d = (6, 8) for
    // mass 1 and the opposite for mass 0.
    EXPECT_EQ(rod.jac[0].x, -6.0);
    EXPECT_EQ(rod.jac[0].y, -8.0);
    EXPECT_EQ(rod.jac[1].x, 6.0);
    EXPECT_EQ(rod.jac[1].y, 8.0);
    EXPECT_EQ(rod.c, 0.0);
    EXPECT_EQ(rod.cDot, 0.0);
    EXPECT_EQ(rod.getIdMass(0), 0);
    EXPECT_EQ(rod.getIdMass(1), 1);
}

// Masses in uniform motion, p(t) = p0 + v t: the rod's C(t) = |d0 + dv t|^2 - L^2 is a
// parabola, so C' = 2 (d0 + dv t) . dv and C'' = 2 |dv|^2 at every t. The row terms at the
// stage slot must give these at the stage state.
TEST(TTConstraint, RodRowTermsFollowUniformMotion) {
    CraftWorld w;
    auto craft = w.craft({{0, 0}, {3, 4}});
    craft->makeConstraints(1, 0);
    TTConstraint& rod = craft->constraints[0];
    rod.setTypeConstLength(&craft->masses[0], &craft->masses[1]);
    const double t = 0.7;
    const Vec2 va{1.0, -2.0};
    const Vec2 vb{-0.5, 3.0};
    // A stage holds x, y, vx, vy in that order. Here dv = (-1.5, 5) and d = (1.95, 7.5), which
    // gives c = 60.0525 - 25 = 35.0525, cDot = 69.15 and quadTerm = 54.5.
    craft->masses[0].stage = {va.x * t, va.y * t, va.x, va.y};
    craft->masses[1].stage = {3 + vb.x * t, 4 + vb.y * t, vb.x, vb.y};
    // The masses' own positions are still (0, 0) and (3, 4), so reading them instead of the stage
    // would give c = 0.
    rod.evalConstraint(1);
    const Vec2 dv = vb - va;
    const Vec2 d = Vec2{3, 4} + t * dv;
    EXPECT_TRUE(zeltest::near(rod.c, normSq(d) - 25.0, 1e-12));
    EXPECT_TRUE(zeltest::near(rod.cDot, 2 * dot(d, dv), 1e-12));
    EXPECT_TRUE(zeltest::near(rod.quadTerm, 2 * normSq(dv), 1e-12));
    EXPECT_TRUE(zeltest::near(rod.jac[1].x, 2 * d.x, 1e-12));
}

TEST(TTConstraint, RodSetUpRefusals) {
    struct Case {
        const char* name;
        bool activeB;
        int idB;
        bool typed;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"inactive mass", false, 1, false,
         "TTConstraint::setTypeConstLength: both masses must be active\n"},
        {"mass without an id", true, -1, false,
         "TTConstraint::setTypeConstLength: both masses must have established IDs\n"},
        {"type already set", true, 1, true,
         "TTConstraint::setTypeConstLength: Type has already been set... cannot change it\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CraftWorld w;
        auto craft = w.craft({{0, 0}, {1, 0}});
        craft->makeConstraints(1, 0);
        // Each case breaks one condition and leaves the others valid, so the message shows which
        // check refused. An id of 1 is the one mass 1 has anyway.
        craft->masses[1].active = c.activeB;
        craft->masses[1].id = c.idB;
        TTConstraint& rod = craft->constraints[0];
        if (c.typed) {
            rod.type = TTConstraint::servo;
        }
        zeltest::StdoutCapture out;
        rod.setTypeConstLength(&craft->masses[0], &craft->masses[1]);
        EXPECT_EQ(out.text(), c.message);
        EXPECT_FALSE(rod.active);
        // A null massA shows that the refusal came before the masses were stored.
        EXPECT_EQ(rod.massA, nullptr);
    }
}

TEST(TTConstraint, ServoAndMuscleStartValues) {
    CraftWorld w;
    auto craft = w.craft({{0, 0}, {2, 0}, {0, 1.5}});
    craft->makeConstraints(3, 0);
    TTConstraint& servo = craft->constraints[0];
    TTConstraint& muscle = craft->constraints[1];
    TTConstraint& shortServo = craft->constraints[2];
    // After the channel come the minimum length, maximum length, stiffness and damping. The range
    // 1 to 3 has its middle at 2 and half range 1, so masses 2 m apart start at q = (2 - 2) / 1 =
    // 0.
    servo.setTypeVarLength(&craft->masses[0], &craft->masses[1], 5, 1.0, 3.0, 4.0, 4.0);
    muscle.setTypeMuscleLength(&craft->masses[0], &craft->masses[1], 6, 1.0, 3.0, 4.0, 4.0);
    shortServo.setTypeVarLength(&craft->masses[0], &craft->masses[2], 7, 1.0, 3.0, 4.0, 4.0);

    EXPECT_EQ(servo.type, TTConstraint::servo);
    EXPECT_TRUE(servo.active && servo.dynamic && servo.commanded);
    EXPECT_EQ(servo.channel, 5);
    EXPECT_EQ(servo.halfRange, 1.0);
    EXPECT_EQ(servo.q, 0.0);
    EXPECT_EQ(shortServo.q, -0.5) << "1.5 m is a quarter of the way from 1 to 3";
    EXPECT_EQ(shortServo.qStage, -0.5);

    // The muscle keeps the servo's q of 0 but measures from lMax over the whole range: its
    // target is 3 m, so it first pushes the masses apart.
    EXPECT_EQ(muscle.type, TTConstraint::muscle);
    // The muscle's length is lMax - halfRange * q, so halfRange is the whole span: q = 0 gives 3 m
    // and q = 1 gives 3 - 2 = 1 m.
    EXPECT_EQ(muscle.halfRange, 2.0);
    EXPECT_EQ(muscle.q, 0.0);
    double l = 0, lDot = 0, lDDot = 0;
    muscle.targetLength(0, l, lDot, lDDot);
    EXPECT_EQ(l, 3.0);
    muscle.evalConstraint(0);
    EXPECT_EQ(muscle.c, 4.0 - 9.0);

    // At rest on its command the actuator coordinate has no acceleration: a servo at q = u, a
    // muscle at q = |u|, which pulls its masses to lMin at full command of either sign.
    servo.q = 1.0;
    servo.u = 1.0;
    // The second argument picks the entry of k that receives the rates: 0 here, 1 for the muscle
    // below.
    servo.calcActuatorRates(0, 0);
    EXPECT_EQ(servo.k[0].qDDot, 0.0);
    servo.targetLength(0, l, lDot, lDDot);
    EXPECT_EQ(l, 3.0);
    for (const double u : {-0.5, 0.5}) {
        muscle.q = 0.2;
        muscle.qDot = 0.1;
        muscle.u = u;
        muscle.calcActuatorRates(0, 1);
        // Both signs of u must give -0.4 + 1.2 = 0.8, because the muscle steers towards |u| = 0.5.
        // Using u itself would give -3.2 for u = -0.5.
        EXPECT_DOUBLE_EQ(muscle.k[1].qDDot, -4.0 * 0.1 - 4.0 * (0.2 - 0.5));
        EXPECT_EQ(muscle.k[1].qDot, 0.1);
    }
    muscle.q = 1.0;
    muscle.targetLength(0, l, lDot, lDDot);
    EXPECT_EQ(l, 1.0);
}

// Servo rows: C = |d|^2 - L(q)^2 with L = lMid + R q, so along a motion in which the masses
// stand still and q follows its own dynamics, C'' = -2 (L'^2 + L L'') is the whole quadTerm.
TEST(TTConstraint, ServoRowTermsCarryTheTargetsMotion) {
    CraftWorld w;
    auto craft = w.craft({{0, 0}, {2, 0}});
    craft->makeConstraints(1, 0);
    TTConstraint& servo = craft->constraints[0];
    servo.setTypeVarLength(&craft->masses[0], &craft->masses[1], 0, 1.0, 3.0, 9.0, 2.0);
    // The masses stay 2 m apart while q = 0.5 asks for 2.5 m, so the row is deliberately violated:
    // c = 4 - 6.25 = -2.25.
    servo.q = 0.5;
    servo.qDot = -0.4;
    servo.u = -1.0;
    servo.evalConstraint(0);
    const double l = 2.0 + 0.5;
    const double lDot = -0.4;
    // This is q'' = -damping * q' - stiffness * (q - u) = 0.8 - 13.5 = -12.7. With a half range of
    // 1 it is also the length's acceleration, and quadTerm becomes -2 * (0.16 - 31.75) = 63.18. No
    // calcActuatorRates() call comes first, so evalConstraint() has to obtain q'' on its own.
    const double lDDot = -2.0 * -0.4 - 9.0 * (0.5 + 1.0);
    EXPECT_DOUBLE_EQ(servo.c, 4.0 - l * l);
    EXPECT_DOUBLE_EQ(servo.cDot, -2.0 * l * lDot);
    EXPECT_DOUBLE_EQ(servo.quadTerm, -2.0 * (lDot * lDot + l * lDDot));
}

TEST(TTConstraint, ActuatorRefusals) {
    struct Case {
        const char* name;
        double lMin, lMax, stiffness;
        const char* message;
        bool typeSet;
    };
    const std::vector<Case> cases = {
        {"maximum below minimum", 3.0, 1.0, 1.0,
         "TTConstraint::setTypeVarLength: parameters out of range.\n", false},
        {"negative stiffness", 1.0, 3.0, -1.0,
         "TTConstraint::setTypeVarLength: parameters out of range.\n", false},
        {"equal lengths", 2.0, 2.0, 1.0,
         "TTConstraint::setTypeVarLength: minimum and maximum lengths must differ.\n", false},
        {"masses outside the range", 3.0, 4.0, 1.0,
         "TTConstraint::setTypeVarLength: length out of range.\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CraftWorld w;
        auto craft = w.craft({{0, 0}, {2, 0}});
        craft->makeConstraints(2, 0);
        zeltest::StdoutCapture out;
        craft->constraints[0].setTypeVarLength(&craft->masses[0], &craft->masses[1], 0, c.lMin,
                                               c.lMax, c.stiffness, 1.0);
        craft->constraints[1].setTypeMuscleLength(&craft->masses[0], &craft->masses[1], 0, c.lMin,
                                                  c.lMax, c.stiffness, 1.0);
        // The muscle is refused with the same text as the servo, and that text names
        // setTypeVarLength in both cases.
        EXPECT_EQ(out.text(), std::string(c.message) + c.message);
        for (int i = 0; i < 2; ++i) {
            const TTConstraint& actuator = craft->constraints[i];
            EXPECT_FALSE(actuator.active);
            // The check of the actual distance comes after the type is set, so masses 2 m apart
            // with a range of 3 to 4 leave a typed but inactive constraint. Even the muscle is
            // then left as a servo.
            EXPECT_EQ(actuator.type, c.typeSet ? TTConstraint::servo : TTConstraint::unset);
        }
    }
}

TEST(TTConstraint, GyroReadsTheRodsTurn) {
    CraftWorld w;
    auto craft = w.craft({{1, 1}, {3, 1}, {0, 3}});
    craft->makeConstraints(2, 2);
    TTConstraint& rod = craft->constraints[0];
    TTConstraint& servo = craft->constraints[1];
    rod.setTypeConstLength(&craft->masses[0], &craft->masses[1]);
    // These masses are sqrt(5), about 2.24 m, apart, which lies within 1 to 3. The servo is
    // therefore active, and the gyro is refused for the type alone.
    servo.setTypeVarLength(&craft->masses[0], &craft->masses[2], 0, 1.0, 3.0, 1.0, 1.0);
    GyroSensor& gyro = craft->gyros[0];
    {
        zeltest::StdoutCapture out;
        servo.addGyroSensor(&craft->gyros[1]);
        EXPECT_EQ(out.text(), "TTConstraint::addGyroSensor: cannot add a gyro sensor to a "
                              "constraint of type 4\n");
    }
    EXPECT_FALSE(craft->gyros[1].active);
    rod.addGyroSensor(&gyro);
    EXPECT_TRUE(gyro.active);
    // The rod lies along +x when the gyro is added, so its starting angle is zero.
    EXPECT_EQ(gyro.offset, 0.0);

    // Turn the rod a quarter turn about mass 0 while it spins at 1.5 rad/s: mass 1 at (1, 3)
    // moving at 1.5 * 2 m/s along -x.
    craft->masses[1].x = 1.0;
    craft->masses[1].y = 3.0;
    craft->masses[1].vx = -3.0;
    rod.evalConstraint(0);
    // The line from mass 0 to mass 1 is now (0, 2), a quarter turn from +x. The rate is cross(d,
    // dv) / |d|^2 = (0 * 0 - 2 * (-3)) / 4 = 1.5.
    EXPECT_DOUBLE_EQ(gyro.angle, std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(gyro.rate, 1.5);

    // A rod that loses a mass stops acting and takes its gyro with it.
    craft->masses[1].active = false;
    EXPECT_FALSE(craft->checkConstraint(0));
    rod.evalConstraint(0);
    EXPECT_FALSE(rod.active);
    EXPECT_FALSE(gyro.active);
    EXPECT_EQ(rod.jac[0].x, 0.0);
    // The evaluation before this one had 2 |dv|^2 = 2 * 9 = 18 here, so zero shows that the row is
    // cleared and not left stale.
    EXPECT_EQ(rod.quadTerm, 0.0);
    craft->masses[1].active = true;
    EXPECT_FALSE(craft->checkConstraint(0)) << "only a reassignment makes it act again";
    zeltest::StdoutCapture out;
    rod.addGyroSensor(&craft->gyros[1]);
    EXPECT_EQ(out.text(),
              "TTConstraint::addGyroSensor: cannot add a gyro sensor to an inactive constraint\n");
}

// A slot at angle theta holds its mass on a line along (cos, sin):
// C = n . (p - P) with n = (-sin, cos), C' = n . v, no velocity term.
TEST(TTConstraint, SwitchedSlotHoldsOnTheGripsPoint) {
    CraftWorld w;
    // The mass starts about 0.22 from this grip, well inside its reach of 1.
    w.addGrip(0.0, 0.0, 1.0);
    auto craft = w.craft({{0.2, 0.1}});
    craft->makeConstraints(2, 0);
    TTConstraint& slot = craft->constraints[1];
    slot.setTypeFixedSlot(&craft->masses[0], std::numbers::pi / 2, 9);
    EXPECT_EQ(slot.type, TTConstraint::switchedSlot);
    EXPECT_FALSE(slot.active);
    EXPECT_EQ(slot.switchChannel, 9);
    EXPECT_EQ(slot.nMassIds, 1);

    // setSwitch() returns whether the switch changed state, with all non-zero values counting as
    // the same state.
    EXPECT_FALSE(slot.setSwitch(0)) << "already open";
    EXPECT_TRUE(slot.setSwitch(1));
    EXPECT_FALSE(slot.setSwitch(1)) << "the same value twice changes nothing";
    EXPECT_FALSE(slot.setSwitch(2)) << "any non-zero byte holds";
    EXPECT_TRUE(slot.active);
    ASSERT_EQ(slot.grip, &w.boundary.grips[0]);
    // The grip records the constraint's index, 1, and not the mass's, which is 0. Using the second
    // constraint keeps the two apart.
    EXPECT_EQ(w.boundary.grips[0].held, std::vector<int>{1});

    // The line runs along y through the grip's point (0.2, 0.1): the row measures x only.
    TTMass& m = craft->masses[0];
    m.stage = {0.5, 7.0, -2.0, 3.0};
    slot.evalConstraint(1);
    EXPECT_TRUE(zeltest::near(slot.jac[0].x, -1.0, 1e-15));
    // The tolerance is needed because cos(pi/2) computed in double precision is about 6e-17 and
    // not exactly zero.
    EXPECT_TRUE(zeltest::near(slot.jac[0].y, 0.0, 1e-15));
    // The normal is (-1, 0), so c = -(0.5 - 0.2) = -0.3 and cDot = -(-2) = 2. The large move to y
    // = 7 has no effect beyond rounding.
    EXPECT_TRUE(zeltest::near(slot.c, -0.3, 1e-12));
    EXPECT_TRUE(zeltest::near(slot.cDot, 2.0, 1e-12));
    EXPECT_EQ(slot.quadTerm, 0.0);

    EXPECT_TRUE(slot.setSwitch(0));
    EXPECT_FALSE(slot.active);
    EXPECT_EQ(slot.grip, nullptr);
    EXPECT_TRUE(w.boundary.grips[0].held.empty());
}

TEST(TTConstraint, SwitchedSlotWithoutAGripInReachStaysIdle) {
    CraftWorld w;
    w.addGrip(10.0, 0.0, 1.0);
    auto craft = w.craft({{0, 0}});
    craft->makeConstraints(1, 0);
    TTConstraint& slot = craft->constraints[0];
    slot.setTypeFixedSlot(&craft->masses[0], 0.0, 0);
    // The result is true although no grip is 1 m or less from the mass: it reports the change of
    // the switch, not whether something is held. Whoever needs to know that must look at active or
    // grip.
    EXPECT_TRUE(slot.setSwitch(1));
    EXPECT_FALSE(slot.active);
    EXPECT_EQ(slot.grip, nullptr);
    EXPECT_TRUE(slot.setSwitch(0)); // releases nothing
    EXPECT_TRUE(w.boundary.grips[0].held.empty());
}

TEST(TTConstraint, FixedSlotHoldsTheLineThroughWhereItWasMade) {
    CraftWorld w;
    auto craft = w.craft({{4, 5}});
    craft->makeConstraints(1, 0);
    TTConstraint& slot = craft->constraints[0];
    // A negative channel makes a fixed slot that acts at once. Channel 0, used in the test above,
    // is a real channel and gives a switched one.
    slot.setTypeFixedSlot(&craft->masses[0], 0.0, -1);
    EXPECT_EQ(slot.type, TTConstraint::fixedSlot);
    EXPECT_TRUE(slot.active);
    EXPECT_FALSE(slot.setSwitch(1)) << "a fixed slot has no switch";

    TTMass& m = craft->masses[0];
    m.x = 9.0;
    m.y = 5.25;
    m.vy = -1.0;
    slot.evalConstraint(0);
    // At angle 0 the normal is (0, 1) and the line passes through (4, 5), so moving 5 m along x
    // costs nothing and c = 5.25 - 5 = 0.25.
    EXPECT_DOUBLE_EQ(slot.c, 0.25);
    EXPECT_DOUBLE_EQ(slot.cDot, -1.0);

    m.active = false;
    // The slot notices its lost mass during evaluation, and that call switches it off.
    slot.evalConstraint(0);
    EXPECT_FALSE(slot.active);
}

TEST(TTConstraint, ReassignedRodTakesItsNewMasses) {
    CraftWorld w;
    auto craft = w.craft({{0, 0}, {1, 0}, {0, 2}});
    craft->makeConstraints(1, 0);
    TTConstraint& rod = craft->constraints[0];
    rod.setTypeConstLength(&craft->masses[0], &craft->masses[1]);
    // The capture starts after the first set-up, so the first line expected below comes from the
    // reassignment to masses 1 and 2.
    zeltest::StdoutCapture out;
    craft->reassignConstraint(0, 1, 2);
    EXPECT_EQ(rod.massA, &craft->masses[1]);
    EXPECT_EQ(rod.massB, &craft->masses[2]);
    EXPECT_DOUBLE_EQ(rod.length, std::sqrt(5.0));
    EXPECT_TRUE(rod.changed);

    // A refused set-up leaves the type cleared and the masses as they were: the constraint
    // stops acting, still counts as changed, and cannot be reassigned again.
    rod.changed = false;
    craft->masses[0].active = false;
    craft->reassignConstraint(0, 0, 2);
    EXPECT_EQ(rod.type, TTConstraint::unset);
    EXPECT_EQ(rod.massA, &craft->masses[1]);
    EXPECT_TRUE(rod.changed);
    EXPECT_TRUE(rod.active);
    // The active flag alone is not enough to tell whether a constraint works: it is still true
    // here, and only isActive() takes the cleared type into account.
    EXPECT_FALSE(rod.isActive());
    craft->masses[0].active = true;
    // All masses are active again, yet the call is refused because the type is unset, which prints
    // as -1.
    craft->reassignConstraint(0, 0, 2);
    EXPECT_EQ(rod.type, TTConstraint::unset);

    // These three calls share one message: the same mass given twice, a constraint index past the
    // end, and a mass index past the end.
    craft->reassignConstraint(0, 2, 2);
    craft->reassignConstraint(1, 0, 1);
    craft->reassignConstraint(0, 0, 3);
    EXPECT_EQ(out.text(), "###########   1  0  0  2\n"
                          "TTConstraint::setTypeConstLength: both masses must be active\n"
                          "TTConstraint::reassign: Cannot reassign this type (-1)\n"
                          "TinkerToy::reassignConstraint: index out of range\n"
                          "TinkerToy::reassignConstraint: index out of range\n"
                          "TinkerToy::reassignConstraint: index out of range\n");

    // The step takes no force from it: the masses fall freely.
    craft->masses[1].vy = 0.0;
    craft->masses[2].vy = 0.0;
    {
        zeltest::StdoutCapture stepping;
        craft->step(0.0, 0.0);
    }
    // fCon would carry the rod's force, so zero on both axes shows the step left the untyped
    // constraint out.
    EXPECT_EQ(craft->masses[1].fCon.x, 0.0);
    EXPECT_EQ(craft->masses[1].fCon.y, 0.0);
}

TEST(TTConstraint, OnlyLengthConstraintsCanBeReassigned) {
    CraftWorld w;
    auto craft = w.craft({{0, 0}, {1, 0}});
    craft->makeConstraints(1, 0);
    // A slot holds one mass while a reassignment names two, and the call is refused with the
    // slot's type number in the message.
    craft->constraints[0].setTypeFixedSlot(&craft->masses[0], 0.0, 3);
    zeltest::StdoutCapture out;
    craft->reassignConstraint(0, 0, 1);
    EXPECT_EQ(out.text(), "TTConstraint::reassign: Cannot reassign this type (3)\n");
}

TEST(TinkerToy, ConstraintOperationsCheckTheirIndex) {
    CraftWorld w;
    auto craft = w.craft({{0, 0}, {1, 0}});
    craft->makeConstraints(1, 0);
    craft->constraints[0].setTypeVarLength(&craft->masses[0], &craft->masses[1], 0, 0.5, 2.0, 1, 1);
    // The travel is written directly, since no step runs in this test to build it up.
    craft->constraints[0].travel = 0.75;
    craft->setConstraintMaxTravel(0, 4.0);
    EXPECT_EQ(craft->constraints[0].maxTravel, 4.0);
    EXPECT_EQ(craft->getConstraintTravel(0), 0.75);
    EXPECT_TRUE(craft->checkConstraint(0));
    craft->deactivateConstraint(0);
    EXPECT_FALSE(craft->checkConstraint(0));

    zeltest::StdoutCapture out;
    // With one constraint, index 1 is the first past the end. Queries with a bad index print a
    // message and return a neutral value, false or 0.0, while setters print and return.
    EXPECT_FALSE(craft->checkConstraint(1));
    EXPECT_EQ(craft->getConstraintTravel(-1), 0.0);
    craft->setConstraintMaxTravel(2, 1.0);
    craft->deactivateConstraint(1);
    EXPECT_EQ(out.text(), "TinkerToy::checkConstraint: index (1) out of bounds.\n"
                          "TinkerToy::getConstraintTravel: index (-1) out of bounds.\n"
                          "TinkerToy::setConstraintMaxTravel: index (2) out of bounds.\n"
                          "TinkerToy::deactivateConstraint: index out of range\n");
}

} // namespace
