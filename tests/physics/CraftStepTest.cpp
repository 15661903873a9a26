// The craft's step against closed forms: free fall, a spinning rod, a rod pendulum released
// from the horizontal, a double pendulum, a spring pad's rebound and slide, a slot grabbing a
// moving craft, and the split step against the whole step.

#include "CraftFixture.h"
#include "physics/TinkerToy.h"
#include "scenes/CraftScenes.h"
#include "support/Approx.h"
#include "support/Capture.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace {

using zeltest::CraftWorld;

const TTMass& massOf(const TinkerToy& craft, int i) {
    return craft.masses[static_cast<std::size_t>(i)];
}

double energyOf(const TinkerToy& craft) {
    double kinetic = 0.0;
    double potential = 0.0;
    craft.getBodyEnergy(0, kinetic, potential);
    return kinetic + potential;
}

double distance(const TTMass& a, const TTMass& b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Fourth-order Runge-Kutta integrates constant acceleration exactly: what is left is rounding.
TEST(CraftStep, FreeFallIsExactToRounding) {
    CraftWorld w;
    const double g = -3.7;
    auto craft = w.emptyCraft(g);
    scenes::freeMass(*craft, 1.0, 20.0, 2.0, 3.0);
    const double dt = 0.01;
    for (int n = 1; n <= 200; ++n) {
        ASSERT_TRUE(craft->step(dt, n * dt));
        const double t = n * dt;
        const TTMass& m = massOf(*craft, 0);
        ASSERT_TRUE(zeltest::near(m.x, 1.0 + 2.0 * t, 1e-13));
        ASSERT_TRUE(zeltest::near(m.y, 20.0 + 3.0 * t + 0.5 * g * t * t, 1e-13));
        ASSERT_TRUE(zeltest::near(m.vx, 2.0, 1e-13));
        ASSERT_TRUE(zeltest::near(m.vy, 3.0 + g * t, 1e-13));
        // The fifth pass leaves the acceleration at the new state in k1.
        ASSERT_EQ(m.k[0].ay, g);
    }
}

// Two masses on a rod spinning freely about their centre of mass: the rod carries the
// centripetal force m0 m1 / (m0 + m1) omega^2 L, and keeps its length, its spin and its centre.
TEST(CraftStep, SpinningRodHoldsItsLengthSpinAndTension) {
    CraftWorld w;
    const double m0 = 1.0;
    const double m1 = 3.0;
    const double length = 2.0;
    const double omega = 3.0;
    auto craft = w.emptyCraft(0.0);
    scenes::spinningRod(*craft, m0, m1, length, omega);
    const double tension = m0 * m1 / (m0 + m1) * omega * omega * length;
    const double dt = 0.005;
    const int steps = 1000;
    for (int n = 1; n <= steps; ++n) {
        ASSERT_TRUE(craft->step(dt, n * dt));
        const TTMass& a = massOf(*craft, 0);
        const TTMass& b = massOf(*craft, 1);
        ASSERT_TRUE(zeltest::near(distance(a, b), length, 1e-8)) << "step " << n;
        ASSERT_TRUE(zeltest::near(craft->constraints[0].force, tension, 1e-7)) << "step " << n;
        ASSERT_NEAR((m0 * a.x + m1 * b.x) / (m0 + m1), 0.0, 1e-12);
        ASSERT_NEAR((m0 * a.y + m1 * b.y) / (m0 + m1), 0.0, 1e-12);
    }
    // The rod turned by omega t.
    const TTMass& a = massOf(*craft, 0);
    const TTMass& b = massOf(*craft, 1);
    const double turned = std::atan2(b.y - a.y, b.x - a.x);
    const double expected = std::remainder(omega * steps * dt, 2.0 * std::numbers::pi);
    EXPECT_NEAR(std::remainder(turned - expected, 2.0 * std::numbers::pi), 0.0, 1e-7);
}

// A point bob on a massless rod released at rest from the horizontal swings with the period
// 4 sqrt(L/g) K(sin 45 deg) (K the complete elliptic integral of the first kind); with
// v^2 = 2 g L cos(theta) the rod pulls with 3 m g cos(theta), 3 m g at the bottom; and the
// energy stays what it was.
TEST(CraftStep, RodPendulumFromTheHorizontal) {
    CraftWorld w;
    const double g = 7.5;
    const double length = 1.5;
    const double bob = 2.0;
    auto craft = w.emptyCraft(-g);
    scenes::rodPendulum(*craft, length, bob);
    const double period =
        4.0 * std::sqrt(length / g) * std::comp_ellint_1(std::sin(std::numbers::pi / 4.0));
    const double energy = energyOf(*craft);
    const double energyScale = bob * g * length;

    const double dt = 0.005;
    std::vector<double> bottoms; // times the bob passes the bottom moving left
    double worstTension = 0.0;
    double worstEnergy = 0.0;
    double bottomTension = 0.0;
    for (int n = 1; n * dt <= 20.0; ++n) {
        const double xBefore = massOf(*craft, 1).x;
        ASSERT_TRUE(craft->step(dt, n * dt));
        const TTMass& p = massOf(*craft, 0);
        const TTMass& m = massOf(*craft, 1);
        ASSERT_NEAR(p.x, 0.0, 1e-9);
        ASSERT_NEAR(p.y, 0.0, 1e-9);
        ASSERT_TRUE(zeltest::near(distance(p, m), length, 1e-9));
        const double cosTheta = -m.y / length;
        const double force = craft->constraints[0].force;
        worstTension = std::max(worstTension, std::fabs(force - 3.0 * bob * g * cosTheta));
        worstEnergy = std::max(worstEnergy, std::fabs(energyOf(*craft) - energy));
        if (xBefore > 0.0 && m.x <= 0.0) {
            // Linear interpolation of the crossing; the bob moves nearly straight there.
            bottoms.push_back((n - 1) * dt + dt * xBefore / (xBefore - m.x));
            bottomTension = std::fabs(m.x) < std::fabs(xBefore) ? force : bottomTension;
        }
    }
    ASSERT_GE(bottoms.size(), 6u);
    EXPECT_NEAR(bottoms.front(), period / 4.0, 1e-5 * period);
    for (std::size_t i = 1; i < bottoms.size(); ++i) {
        EXPECT_NEAR(bottoms[i] - bottoms[i - 1], period, 1e-5 * period) << "swing " << i;
    }
    EXPECT_TRUE(zeltest::near(bottomTension, 3.0 * bob * g, 1e-3));
    EXPECT_LT(worstTension, 1e-6 * bob * g);
    EXPECT_LT(worstEnergy, 1e-6 * energyScale);
}

// A double pendulum released from a bent, raised pose: its motion is chaotic, its energy is not.
TEST(CraftStep, DoublePendulumKeepsItsEnergy) {
    CraftWorld w;
    const double g = 9.0;
    auto craft = w.emptyCraft(-g);
    scenes::doublePendulum(*craft, 1.0, 1.0, std::numbers::pi / 2.0, 0.8, 0.5,
                           3.0 * std::numbers::pi / 4.0);
    const double energy = energyOf(*craft);
    const double energyScale = 1.5 * g * 1.8;
    const double dt = 0.005;
    double worst = 0.0;
    for (int n = 1; n * dt <= 20.0; ++n) {
        ASSERT_TRUE(craft->step(dt, n * dt));
        ASSERT_TRUE(zeltest::near(distance(massOf(*craft, 0), massOf(*craft, 1)), 1.0, 1e-5));
        ASSERT_TRUE(zeltest::near(distance(massOf(*craft, 1), massOf(*craft, 2)), 0.8, 1e-5));
        worst = std::max(worst, std::fabs(energyOf(*craft) - energy));
    }
    EXPECT_LT(worst, 1e-5 * energyScale);
}

// The pad's penetration d obeys d'' + (c/m) d' + (k/m) d = g from d = 0, d' = v0 until d
// returns to 0; the rebound then rises u^2 / 2g with u the speed it leaves with. Without
// damping u = v0 and the contact lasts (pi + 2 phi) / omega, tan(phi) = (g/omega^2) / (v0/omega).
TEST(CraftStep, SpringPadRebound) {
    const double g = 6.0;
    const double m = 2.0;
    const double k = 5000.0;
    const double drop = 0.8;
    const double omega = std::sqrt(k / m);
    const double v0 = std::sqrt(2.0 * g * drop);
    for (const double c : {0.0, 20.0}) {
        SCOPED_TRACE(c);
        // The penetration in contact, from the closed form of the damped oscillator.
        const double zeta = c / (2.0 * m * omega);
        const double omegaD = omega * std::sqrt(1.0 - zeta * zeta);
        const double rest = g / (omega * omega);
        const double a = -rest;
        const double b = (v0 + zeta * omega * a) / omegaD;
        const auto depth = [&](double t) {
            return rest + std::exp(-zeta * omega * t) *
                              (a * std::cos(omegaD * t) + b * std::sin(omegaD * t));
        };
        const auto depthRate = [&](double t) {
            const double e = std::exp(-zeta * omega * t);
            return -zeta * omega * (depth(t) - rest) +
                   e * omegaD * (-a * std::sin(omegaD * t) + b * std::cos(omegaD * t));
        };
        // Contact ends at the root of d after its maximum (bisection on a bracketing half
        // period).
        double lo = 0.5 * std::numbers::pi / omegaD;
        double hi = 1.5 * std::numbers::pi / omegaD;
        for (int i = 0; i < 200; ++i) {
            const double mid = 0.5 * (lo + hi);
            (depth(mid) > 0.0 ? lo : hi) = mid;
        }
        const double contact = lo;
        const double leaving = -depthRate(contact);
        if (c == 0.0) {
            const double phi = std::atan2(rest, v0 / omega);
            ASSERT_NEAR(contact, (std::numbers::pi + 2.0 * phi) / omega, 1e-12);
            ASSERT_NEAR(leaving, v0, 1e-9);
        }

        CraftWorld w;
        auto craft = w.emptyCraft(-g);
        scenes::padDrop(*craft, physics::terrain::landSmooth, k, c, m, drop);
        const double touch = std::sqrt(2.0 * drop / g);
        const double dt = 0.0005;
        double left = -1.0;
        double apex = -1.0;
        int landings = 0;
        for (int n = 1; n * dt < touch + contact + 0.05; ++n) {
            const double before = massOf(*craft, 1).y - scenes::massRadius;
            ASSERT_TRUE(craft->step(dt, n * dt));
            const TTMass& pad = massOf(*craft, 1);
            const double height = pad.y - scenes::massRadius;
            landings += craft->nLandContacts;
            if (before <= 0.0 && height > 0.0 && left < 0.0) {
                left = (n - 1) * dt + dt * -before / (height - before);
                // Free flight from here: the apex follows from the present height and speed.
                apex = height + pad.vy * pad.vy / (2.0 * g);
            }
        }
        ASSERT_GT(left, 0.0);
        EXPECT_GT(landings, 0);
        EXPECT_NEAR(left - touch, contact, 2e-5);
        EXPECT_TRUE(zeltest::near(apex, leaving * leaving / (2.0 * g), 1e-4));
        EXPECT_TRUE(craft->intact);
    }
}

// Sliding on rough landing terrain the pad's friction is mu m g down to the sliding speed vs and
// viscous below it, so it stops after (v0^2 - vs^2) / (2 mu g) + m vs / viscosity. While it
// slides the deceleration is constant and the step follows it to rounding; below vs the speed
// decays exponentially and the distance still to go is m v / viscosity, which the step's own
// geometric sum keeps exactly. The one step that crosses vs mixes the two laws: its error in
// speed, at most mu g dt, carries over the viscous time m / viscosity into the distance.
TEST(CraftStep, SpringPadSlidesToAStop) {
    const double g = 6.0;
    const double m = 2.0;
    const double speed = 4.0;
    CraftWorld w;
    auto craft = w.emptyCraft(-g);
    scenes::padSlide(*craft, physics::terrain::landRough, 20000.0, 200.0, m, speed);
    const TTMass& pad = massOf(*craft, 1);
    const double decel = pad.padFriction * g;
    const double vs = pad.padSlideSpeed;
    const double tau = m / pad.padViscosity;
    const double slide = (speed * speed - vs * vs) / (2.0 * decel) + vs * tau;
    const double start = pad.x;
    const double dt = 0.002;
    int slowFrom = -1;
    double slowX = 0.0;
    double slowV = 0.0;
    for (int n = 1; n * dt <= 25.0; ++n) {
        ASSERT_TRUE(craft->step(dt, n * dt));
        const double t = n * dt;
        ASSERT_NEAR(pad.vy, 0.0, 1e-12);
        if (pad.vx > vs) {
            ASSERT_TRUE(zeltest::near(pad.x - start, speed * t - 0.5 * decel * t * t, 1e-12));
            ASSERT_TRUE(zeltest::near(pad.vx, speed - decel * t, 1e-12));
        } else if (slowFrom < 0) {
            slowFrom = n;
            slowX = pad.x;
            slowV = pad.vx;
        } else {
            ASSERT_TRUE(zeltest::near(pad.vx, slowV * std::exp(-(n - slowFrom) * dt / tau), 1e-9));
        }
    }
    ASSERT_GT(slowFrom, 0);
    EXPECT_TRUE(zeltest::near(pad.x, slowX + slowV * tau, 1e-11));
    EXPECT_NEAR(pad.x - start, slide, decel * dt * tau);
    EXPECT_EQ(craft->nLandContacts, 1);
    EXPECT_TRUE(craft->intact);
}

// Closing a slot on a moving craft gives it the impulse that stops its mass moving across the
// slot. With the rod across the slot both masses stop moving across it, and the velocities
// along it are kept: the craft loses (m0 + m1) v_n^2 / 2.
TEST(CraftStep, SlotGrabAtSpeedAcrossTheRod) {
    CraftWorld w;
    const double m0 = 2.0;
    const double m1 = 1.0;
    const Vec2 v0{8.0, -3.0};
    const Vec2 v1{6.0, -3.0};
    auto craft = w.emptyCraft(0.0);
    scenes::slotGrab(*craft, m0, m1, 1.5, std::numbers::pi / 2.0, v0, v1);
    const double before = energyOf(*craft);
    ASSERT_TRUE(craft->step(0.0, 0.0));
    EXPECT_FALSE(craft->constraints[1].active) << "open until the pilot closes it";

    w.pilot.commandFlags[scenes::grabSwitch] = 1;
    zeltest::StdoutCapture out;
    ASSERT_TRUE(craft->step(0.0, 0.0));
    EXPECT_NE(out.text().find("Entering TinkerToy::momentumMap\n"), std::string::npos);
    EXPECT_TRUE(craft->constraints[1].active);
    const TTMass& a = massOf(*craft, 0);
    const TTMass& b = massOf(*craft, 1);
    EXPECT_NEAR(a.vy, 0.0, 1e-12);
    EXPECT_NEAR(b.vy, 0.0, 1e-12);
    EXPECT_NEAR(a.vx, v0.x, 1e-12);
    EXPECT_NEAR(b.vx, v1.x, 1e-12);
    const double lost = 0.5 * (m0 + m1) * v1.y * v1.y;
    EXPECT_NEAR(craft->impactEnergyLoss, lost, 1e-12);
    EXPECT_NEAR(before - energyOf(*craft), lost, 1e-12);
    EXPECT_EQ(w.sounds.calls, std::vector<std::string>{"rollover 1.000000"});
}

// With the rod at 45 degrees to the slot the rod passes part of the grab on to mass 0. By hand,
// with u the rod's direction and n the slot's normal, impulses P n + Q u on mass 1 and -Q u on
// mass 0 that stop mass 1 across the slot and keep the rod's length:
//   n . v1 + (P + Q (u . n)) / m1 = 0,   (u . n) P / m1 + Q (1/m1 + 1/m0) = 0.
TEST(CraftStep, SlotGrabAtSpeedAtAnAngle) {
    CraftWorld w;
    const double m0 = 2.0;
    const double m1 = 1.0;
    const double angle = std::numbers::pi / 4.0;
    const Vec2 u{std::cos(angle), std::sin(angle)};
    const Vec2 across{-u.y, u.x};
    const Vec2 v1{5.0, -4.0};
    const Vec2 v0 = v1 - 2.0 * across;
    auto craft = w.emptyCraft(0.0);
    scenes::slotGrab(*craft, m0, m1, 1.5, angle, v0, v1);
    const double before = energyOf(*craft);

    const Vec2 n{0.0, 1.0};
    const double un = dot(u, n);
    // Q = -un P / m1 / (1/m1 + 1/m0); substituted into the first condition.
    const double qPerP = -un / m1 / (1.0 / m1 + 1.0 / m0);
    const double p = -dot(n, v1) * m1 / (1.0 + qPerP * un);
    const double q = qPerP * p;
    const Vec2 v1After = v1 + (1.0 / m1) * (p * n + q * u);
    const Vec2 v0After = v0 - (q / m0) * u;
    const double after = 0.5 * m0 * dot(v0After, v0After) + 0.5 * m1 * dot(v1After, v1After);

    w.pilot.commandFlags[scenes::grabSwitch] = 1;
    ASSERT_TRUE(craft->step(0.0, 0.0));
    const TTMass& a = massOf(*craft, 0);
    const TTMass& b = massOf(*craft, 1);
    EXPECT_NEAR(b.vy, 0.0, 1e-12);
    EXPECT_NEAR(b.vx, v1After.x, 1e-12);
    EXPECT_NEAR(a.vx, v0After.x, 1e-12);
    EXPECT_NEAR(a.vy, v0After.y, 1e-12);
    EXPECT_NEAR(craft->impactEnergyLoss, before - after, 1e-12);
    EXPECT_GT(before - after, 0.0);
}

// The split step does the whole step's work in four calls, without the fifth pass: the states
// agree to the last bit, the accelerations left in k1 are those of the old state, and an
// overload is found one step later.
TEST(CraftStep, SplitStepMatchesTheWholeStep) {
    const double g = 9.0;
    CraftWorld whole;
    CraftWorld split;
    auto a = whole.emptyCraft(-g);
    auto b = split.emptyCraft(-g);
    for (TinkerToy* craft : {a.get(), b.get()}) {
        scenes::doublePendulum(*craft, 1.0, 1.0, std::numbers::pi / 2.0, 0.8, 0.5, 2.0);
        // The inner rod carries 3 m g at the bottom of the swing and more with the outer bob
        // swinging: it breaks on the way down.
        craft->constraints[0].setMaxForceAbsolute(40.0, 40.0);
    }
    const double dt = 0.005;
    int n = 1;
    for (; n <= 400 && a->intact; ++n) {
        ASSERT_TRUE(a->step(dt, n * dt));
        b->stepStage1(dt, n * dt);
        b->stepStage2(dt);
        b->stepStage3(dt);
        ASSERT_TRUE(b->stepStage4(dt, n * dt));
        for (int i = 0; i < 3; ++i) {
            const TTMass& p = massOf(*a, i);
            const TTMass& q = massOf(*b, i);
            ASSERT_EQ(p.x, q.x);
            ASSERT_EQ(p.y, q.y);
            ASSERT_EQ(p.vx, q.vx);
            ASSERT_EQ(p.vy, q.vy);
        }
        ASSERT_NE(massOf(*a, 2).k[0].ay, massOf(*b, 2).k[0].ay);
    }
    ASSERT_FALSE(a->intact) << "the rod should have broken";
    EXPECT_FALSE(a->constraints[0].active);
    EXPECT_TRUE(b->intact);
    EXPECT_TRUE(b->constraints[0].active);
    b->stepStage1(dt, n * dt);
    EXPECT_FALSE(b->intact);
    EXPECT_FALSE(b->constraints[0].active);
    EXPECT_EQ(whole.sounds.count("break"), 1);
    EXPECT_EQ(split.sounds.count("break"), 1);
}

// Equal and opposite thrusts T along a rod pull it with +T (tension) or push it with -T; a
// breakable rod breaks beyond its limit for that direction, and one that holds records how close
// it came.
TEST(CraftStep, RodForcesAndBreaks) {
    struct BreakCase {
        const char* name;
        double thrust; // N on each mass, outward (> 0) or inward (< 0)
        bool breakable;
        double maxTension;
        double maxCompression;
        bool breaks;
        double stress; // maxStressRatio afterwards
    };
    const std::vector<BreakCase> cases{
        {"pulled", 30.0, false, 0.0, 0.0, false, 0.0},
        {"pushed", -30.0, false, 0.0, 0.0, false, 0.0},
        {"pulled, holds", 30.0, true, 40.0, 60.0, false, 0.75},
        {"pushed, holds", -30.0, true, 60.0, 40.0, false, 0.75},
        {"pulled too hard", 50.0, true, 40.0, 60.0, true, 0.0},
        {"pushed too hard", -30.0, true, 60.0, 20.0, true, 0.0},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        CraftWorld w;
        auto craft = w.craft({{0.0, 0.0}, {2.0, 0.0}});
        craft->makeConstraints(1, 0);
        TTConstraint& rod = craft->constraints[0];
        rod.setTypeConstLength(&craft->masses[0], &craft->masses[1]);
        if (c.breakable) {
            rod.setMaxForceAbsolute(c.maxTension, -c.maxCompression);
        }
        for (int i = 0; i < 2; ++i) {
            TTMass& m = craft->masses[static_cast<std::size_t>(i)];
            m.setTypeThruster(1);
            m.setThrustDirection(0, i == 0 ? std::numbers::pi : 0.0, true);
            m.setThrust2WayLinMap(0, c.thrust > 0.0 ? 1.0 : -1.0, std::fabs(c.thrust), 1.0);
            m.setThrustChannel(0, 7);
        }
        w.pilot.commands[7] = 1.0;
        zeltest::StdoutCapture out;
        const bool alive = craft->step(0.01, 0.0);
        const std::string printed = out.text();
        EXPECT_TRUE(alive);
        EXPECT_EQ(rod.active, !c.breaks);
        EXPECT_EQ(craft->intact, !c.breaks);
        EXPECT_EQ(w.sounds.count("break"), c.breaks ? 1 : 0);
        if (c.breaks) {
            EXPECT_EQ(printed.rfind("+++++++ TO BREAK +++++++  ", 0), 0u) << printed;
            EXPECT_NEAR(std::stod(printed.substr(26)), std::fabs(c.thrust), 1e-3);
        } else {
            EXPECT_TRUE(zeltest::near(rod.force, c.thrust, 1e-9));
            EXPECT_TRUE(zeltest::near(craft->masses[0].k[0].ax, 0.0, 1e-9));
        }
        EXPECT_TRUE(zeltest::near(craft->maxStressRatio, c.stress, 1e-9));
    }
}

// A pinned mass and a free one on a servo between 1 and 3 m, starting at 2 m (q = 0). With
// stiffness 25 and damping 10 the coordinate is critically damped: driven to u = 1 it follows
// q(t) = 1 - (1 + 5 t) exp(-5 t), and the masses follow its length 2 + q.
TEST(CraftStep, ServoFollowsItsCommand) {
    CraftWorld w;
    auto craft = w.craft({{0.0, 0.0}, {2.0, 0.0}});
    craft->makeConstraints(3, 0);
    TTConstraint& servo = craft->constraints[0];
    servo.setTypeVarLength(&craft->masses[0], &craft->masses[1], 3, 1.0, 3.0, 25.0, 10.0);
    craft->constraints[1].setTypeFixedSlot(&craft->masses[0], 0.0, -1);
    craft->constraints[2].setTypeFixedSlot(&craft->masses[0], std::numbers::pi / 2.0, -1);
    w.pilot.commands[3] = 3.0;
    const double dt = 0.005;
    for (int n = 1; n * dt <= 3.0; ++n) {
        ASSERT_TRUE(craft->step(dt, n * dt));
        ASSERT_EQ(servo.u, 1.0);
        const double t = n * dt;
        const double q = 1.0 - (1.0 + 5.0 * t) * std::exp(-5.0 * t);
        ASSERT_NEAR(servo.q, q, 1e-8);
        ASSERT_NEAR(servo.travel, servo.q, 1e-12) << "q only grows";
        ASSERT_NEAR(craft->masses[1].x, 2.0 + servo.q, 1e-6);
    }
    w.pilot.commands[3] = -3.0;
    craft->step(dt, 3.0);
    EXPECT_EQ(servo.u, -1.0);
    // Beyond its travel limit the actuator takes no command.
    craft->setConstraintMaxTravel(0, 0.5);
    craft->step(dt, 3.0);
    EXPECT_EQ(servo.u, 0.0);
}

// A muscle with lMin 1 and lMax 3 between masses 2 m apart keeps the q its set-up gave it, 0, so
// it wants L = lMax - 2 q = 3: with u = 0 the rod's error feedback pushes the masses out to 3 m.
// Under u = 1, q follows the critically damped 1 - (1 + 5 t) exp(-5 t) and the masses are pulled
// in to 1 m.
TEST(CraftStep, MusclePushesToItsLongestAndPullsToItsShortest) {
    CraftWorld w;
    auto craft = w.craft({{0.0, 0.0}, {2.0, 0.0}});
    craft->makeConstraints(3, 0);
    TTConstraint& muscle = craft->constraints[0];
    muscle.setTypeMuscleLength(&craft->masses[0], &craft->masses[1], 4, 1.0, 3.0, 25.0, 10.0);
    craft->constraints[1].setTypeFixedSlot(&craft->masses[0], 0.0, -1);
    craft->constraints[2].setTypeFixedSlot(&craft->masses[0], std::numbers::pi / 2.0, -1);
    ASSERT_EQ(muscle.type, TTConstraint::muscle);
    ASSERT_EQ(muscle.q, 0.0);
    const double dt = 0.005;
    const auto length = [&] {
        return std::hypot(craft->masses[1].x - craft->masses[0].x,
                          craft->masses[1].y - craft->masses[0].y);
    };
    int n = 0;
    w.pilot.commands[4] = 0.0;
    for (; n * dt < 8.0; ++n) {
        ASSERT_TRUE(craft->step(dt, n * dt));
    }
    EXPECT_EQ(muscle.q, 0.0);
    EXPECT_NEAR(length(), 3.0, 1e-4);

    // A muscle follows |u|: -1 pulls as 1 does.
    w.pilot.commands[4] = -1.0;
    const int start = n;
    for (; (n - start) * dt < 8.0; ++n) {
        ASSERT_TRUE(craft->step(dt, n * dt));
        const double t = (n - start + 1) * dt;
        ASSERT_NEAR(muscle.q, 1.0 - (1.0 + 5.0 * t) * std::exp(-5.0 * t), 1e-8);
    }
    EXPECT_NEAR(length(), 1.0, 1e-4);
    EXPECT_NEAR(craft->masses[0].x, 0.0, 1e-9) << "held by its slots";
}

// A tracker on the line from (10, -2) to (35, -2), critically damped like the servo above,
// moves along it as s(t) = 1 - (1 + 5 t) exp(-5 t) under command 1; one-sided it ignores a
// negative command; the split step leaves it where it is.
TEST(CraftStep, TrackersFollowTheirChannel) {
    CraftWorld w;
    auto craft = w.craft({{0.0, 0.0}});
    craft->setNumberOfPositionTrackers(2);
    for (int t = 0; t < 2; ++t) {
        craft->initPositionTracker(t, 25.0, -10.0);
        craft->setPositionTrackerLinearTrajectory(t, 10.0, 35.0, -2.0, -2.0);
    }
    craft->trackers[1].channel = 9;
    craft->trackers[1].oneSided = true;
    w.pilot.commands[physics::trackerChannel] = 1.0;
    w.pilot.commands[9] = -1.0;
    const double dt = 0.005;
    for (int n = 1; n * dt <= 10.0; ++n) {
        ASSERT_TRUE(craft->step(dt, n * dt));
        const double t = n * dt;
        ASSERT_NEAR(craft->trackers[0].s, 1.0 - (1.0 + 5.0 * t) * std::exp(-5.0 * t), 1e-8);
    }
    double x = 0.0;
    double y = 0.0;
    craft->getPositionTracked(0, x, y);
    EXPECT_NEAR(x, 35.0, 1e-6);
    EXPECT_NEAR(y, -2.0, 1e-12);
    craft->getPositionTracked(1, x, y);
    EXPECT_EQ(x, 10.0);

    CraftWorld other;
    auto split = other.craft({{0.0, 0.0}});
    split->setNumberOfPositionTrackers(1);
    split->initPositionTracker(0, 25.0, 10.0);
    other.pilot.commands[physics::trackerChannel] = 1.0;
    split->stepStage1(dt, 0.0);
    split->stepStage2(dt);
    split->stepStage3(dt);
    split->stepStage4(dt, 0.0);
    EXPECT_EQ(split->trackers[0].s, 0.0);
    EXPECT_EQ(split->trackers[0].u, 0.0);
}

// A mass on a spring to a fixed point, pulled 0.5 m out and let go: x(t) = 1 + 0.5 cos(2 t)
// with k = 8 N/m and m = 2 kg.
TEST(CraftStep, SpringOscillates) {
    CraftWorld w;
    auto craft = w.craft({{1.0, 0.0}});
    craft->masses[0].setMass(2.0);
    craft->setNumberOfSprings(1);
    craft->attachSpring(0, 0, 0.0, 0.0, 8.0, 0.0);
    craft->masses[0].x = 1.5;
    const double dt = 0.005;
    for (int n = 1; n * dt <= 10.0; ++n) {
        ASSERT_TRUE(craft->step(dt, n * dt));
        ASSERT_NEAR(craft->masses[0].x, 1.0 + 0.5 * std::cos(2.0 * n * dt), 1e-8);
    }
}

// A step of no time moves nothing but refreshes the forces: the pivot's slots carry its weight
// and the bob, level with the pivot and at rest, falls freely for the moment. With debugLevel 0
// the step prints its banner and the solver's dumps of the k1 passes.
TEST(CraftStep, StepOfNoTimeAndTheDebugDumps) {
    CraftWorld w;
    auto craft = w.emptyCraft(-4.0);
    scenes::rodPendulum(*craft, 1.5, 2.0);
    craft->debugLevel = 0;
    zeltest::StdoutCapture out;
    ASSERT_TRUE(craft->step(0.0, 1.5));
    const std::string printed = out.text();
    EXPECT_EQ(printed.rfind("BEGINNING OF STEP "
                            "++++++++++++++++++++++++++++++++++++++++++++++++++++++\n"
                            "time = 1.5;    dt = 0\n",
                            0),
              0u);
    int dumps = 0;
    for (std::size_t at = printed.find("Coefficient Matrix"); at != std::string::npos;
         at = printed.find("Coefficient Matrix", at + 1)) {
        ++dumps;
    }
    EXPECT_EQ(dumps, 2);
    EXPECT_NE(printed.find("Solution\n"), std::string::npos);
    const TTMass& pivot = craft->masses[0];
    const TTMass& bob = craft->masses[1];
    EXPECT_EQ(pivot.x, 0.0);
    EXPECT_EQ(bob.x, 1.5);
    EXPECT_EQ(bob.y, 0.0);
    EXPECT_EQ(bob.vy, 0.0);
    EXPECT_NEAR(pivot.fCon.y, 4.0, 1e-12);
    EXPECT_NEAR(pivot.k[0].ay, 0.0, 1e-12);
    EXPECT_NEAR(bob.k[0].ay, -4.0, 1e-12);
    EXPECT_EQ(craft->time, 1.5);
}

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// Two rods between the same masses make the system singular. The solution is reported once,
// when its first entry is not a number, and the craft stops where it was, no longer intact;
// later steps leave it there and say nothing more.
TEST(CraftStep, ASolutionThatIsNotANumberStopsTheCraft) {
    struct Case {
        const char* name;
        bool firstRowOff; // a first rod that has lost a mass: its entry is not solved
        int reports;
    };
    const std::vector<Case> cases{{"singular", false, 1}, {"singular behind a row off", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CraftWorld w;
        auto craft = w.craft({{0.0, 0.0}, {2.0, 0.0}, {5.0, 0.0}, {6.0, 0.0}});
        craft->makeConstraints(3, 0);
        craft->constraints[0].setTypeConstLength(&craft->masses[2], &craft->masses[3]);
        for (int r = 1; r < 3; ++r) {
            craft->constraints[r].setTypeConstLength(&craft->masses[0], &craft->masses[1]);
        }
        craft->masses[3].active = !c.firstRowOff;
        zeltest::StdoutCapture out;
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(craft->step(0.01, 0.01 * i));
        }
        const std::string printed = out.text();
        EXPECT_EQ(occurrences(printed, "Got a NAN in the constraint solution:"), c.reports);
        if (c.reports > 0) {
            const std::size_t at =
                printed.find("Got a NAN in the constraint solution:\n\nCoefficient");
            ASSERT_NE(at, std::string::npos) << printed;
            EXPECT_NE(
                printed.find("0  0  0  0\n2  0  0  0\n5  0  0  0\n6  0  0  0\n--------\n", at),
                std::string::npos);
        }
        EXPECT_EQ(occurrences(printed, "the craft's state is no longer finite"), 1);
        EXPECT_TRUE(craft->stalled);
        EXPECT_FALSE(craft->intact);
        const std::vector<std::pair<double, double>> start{{0, 0}, {2, 0}, {5, 0}, {6, 0}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(craft->masses[i].x, start[i].first);
            EXPECT_EQ(craft->masses[i].y, start[i].second);
            EXPECT_EQ(craft->masses[i].vy, 0.0);
        }
    }
}

// With every constraint off the solver keeps its last row and says so at each pass (five a
// step, one more for the impulse of a change); nothing is solved and the masses fall freely.
TEST(CraftStep, NothingToSolveWhenEveryConstraintIsOff) {
    CraftWorld w;
    auto craft = w.craft({{0.0, 0.0}, {2.0, 0.0}});
    craft->makeConstraints(2, 0);
    for (int r = 0; r < 2; ++r) {
        craft->constraints[r].setTypeConstLength(&craft->masses[0], &craft->masses[1]);
    }
    craft->deactivateConstraint(0);
    craft->deactivateConstraint(1);
    craft->setGravity(-2.0);
    zeltest::StdoutCapture out;
    EXPECT_TRUE(craft->step(0.1, 0.0));
    EXPECT_EQ(occurrences(out.text(), "LinAlgEq::ignoreRowColumn:  cannot eliminate any more "
                                      "eqns.\n"),
              5);
    EXPECT_EQ(occurrences(out.text(), "Got a NAN"), 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(craft->masses[i].y, 0.5 * -2.0 * 0.1 * 0.1, 1e-12);
        EXPECT_EQ(craft->masses[i].fCon.y, 0.0);
    }
}

// A rod reassigned to two masses flying apart stops them moving apart at the next step; the
// mass it left keeps its motion.
TEST(CraftStep, ReassignedRodGivesAnImpulse) {
    CraftWorld w;
    auto craft = w.craft({{-1.0, 1.0}, {-1.0, 0.0}, {1.0, 0.0}});
    craft->masses[0].vx = -1.0;
    craft->masses[1].vx = -1.0;
    craft->masses[2].vx = 1.0;
    craft->nBodies = 1;
    craft->bodyLast[0] = 2;
    craft->makeConstraints(1, 0);
    craft->constraints[0].setTypeConstLength(&craft->masses[0], &craft->masses[1]);
    craft->reassignConstraint(0, 1, 2);
    ASSERT_TRUE(craft->step(0.0, 0.0));
    EXPECT_EQ(craft->masses[0].vx, -1.0);
    EXPECT_NEAR(craft->masses[1].vx, 0.0, 1e-12);
    EXPECT_NEAR(craft->masses[2].vx, 0.0, 1e-12);
    EXPECT_NEAR(craft->impactEnergyLoss, 1.0, 1e-12);
    EXPECT_FALSE(craft->constraints[0].changed);
}

// The sound of a grab: nothing for a barely noticeable loss, otherwise a rollover; with emotive
// impacts a fast, nearly lossless catch sometimes cheers and a loss of most of the energy
// usually groans, by a uniform draw of the craft's generator.
TEST(CraftStep, ImpactSounds) {
    struct ImpactCase {
        const char* name;
        bool emotive;
        Vec2 v1;              // the grabbed mass; the other moves 2 m/s faster along the slot
        const char* likely;   // played when the draw is below the chance
        const char* unlikely; // played otherwise
        float chance;
    };
    const std::vector<ImpactCase> cases{
        {"barely noticeable", true, {6.0, -0.01}, nullptr, nullptr, 1.0f},
        {"plain", false, {0.5, -6.0}, "rollover", "rollover", 1.0f},
        {"emotive, some loss", true, {6.0, -3.0}, "rollover", "rollover", 1.0f},
        {"emotive, most lost", true, {0.5, -6.0}, "groan", "rollover", 0.8f},
        {"emotive, fast and nearly lossless", true, {20.0, -1.0}, "glee long", "rollover", 0.3f},
    };
    for (const ImpactCase& c : cases) {
        for (std::int32_t seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            CraftWorld w;
            auto craft = w.emptyCraft(0.0);
            scenes::slotGrab(*craft, 2.0, 1.0, 1.5, std::numbers::pi / 2.0, c.v1 + Vec2{2.0, 0.0},
                             c.v1);
            craft->emotiveImpacts = c.emotive;
            w.random.reseed(-seed);
            const float draw = w.random.uniform();
            w.random.reseed(-seed);
            w.pilot.commandFlags[scenes::grabSwitch] = 1;
            zeltest::StdoutCapture out;
            craft->step(0.0, 0.0);
            out.text();
            if (c.likely == nullptr) {
                EXPECT_TRUE(w.sounds.calls.empty());
                continue;
            }
            const std::string expected = draw < c.chance ? c.likely : c.unlikely;
            EXPECT_EQ(w.sounds.calls, std::vector<std::string>{expected + " 1.000000"});
        }
    }
}

// Eyes blink at once (the first blink is due at -1 s), open again after the blink's length, and
// blink next |3 g + 8| seconds later, winking one eye when a uniform draw falls below 0.1 or
// above 0.9.
TEST(CraftStep, EyesBlinkOnTheirTiming) {
    CraftWorld w;
    auto craft = w.craft({{0.0, 0.0}});
    TTMass& m = craft->masses[0];
    m.setPokey(nullptr, nullptr, nullptr);
    w.random.reseed(-5);
    const float g = w.random.gaussDev();
    const float u = w.random.uniform();
    w.random.reseed(-5);
    const int look = u < 0.1f ? 1 : (u > 0.9f ? 2 : 0);

    craft->step(0.01, 0.0);
    EXPECT_TRUE(m.blinking);
    craft->step(0.01, -0.85);
    EXPECT_TRUE(m.blinking) << "a blink lasts 0.15 s";
    craft->step(0.01, 0.1);
    EXPECT_FALSE(m.blinking);
    const double next = 0.1 + static_cast<double>(std::fabs(3.0f * g + 8.0f));
    EXPECT_EQ(m.nextBlink, next);
    EXPECT_EQ(m.look, look);
    craft->step(0.01, next);
    EXPECT_FALSE(m.blinking);
    craft->step(0.01, next + 0.001);
    EXPECT_TRUE(m.blinking);
    EXPECT_EQ(m.time, next + 0.001);
}

} // namespace
