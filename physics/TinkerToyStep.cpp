// The craft's step: the pilot's commands, the impulse after a change of shape, the classical
// fourth-order Runge-Kutta step with the constraint forces solved at every stage, breaks, and
// the thrust loop. The contact pass and the intact test that end the step are in
// TinkerToyContacts.cpp.
//
// Constraint forces. Each constraint m supplies one row: Jacobian entries J_m,a for its masses a
// (one for a slot, two otherwise), position error C_m, rate error C'_m and the velocity-product
// term q_m of its second derivative, so that
//   C''_m = sum_a J_m,a . acc_a + q_m.
// With the external and spring forces F_a and the constraint forces sum_n lambda_n J_n,a, the
// masses accelerate by acc_a = (F_a + sum_n lambda_n J_n,a) / m_a. Each row asks for
// C'' = -errorGain C - rateGain C', which holds a constraint that is met and pulls a drifted one
// back, so the multipliers solve one dense symmetric system of one equation per constraint:
//   sum_n (sum_a J_m,a . J_n,a / m_a) lambda_n
//       = -q_m - errorGain C_m - rateGain C'_m - sum_a J_m,a . F_a / m_a.
// A constraint pushes its first mass with F = lambda J_m,A and its second with -F (for a rod
// J_B = -J_A). A rod's J_A = -2 d with d from A to B, so lambda < 0 pulls A towards B: tension.
//
// The impulse after a change of shape solves the same matrix for velocity changes
// dv_a = sum_n mu_n J_n,a / m_a that leave every acting constraint's rate at zero,
// J (v + dv) = 0: its right-hand side is -sum_a J_m,a . v_a.

#include "physics/CraftSounds.h"
#include "physics/PilotItfBlock.h"
#include "physics/TinkerToy.h"
#include "toolkit/Random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <limits>

namespace {

bool validChannel(int channel) {
    return channel >= 0 && channel < physics::commandChannels;
}

// The masses of a constraint's row in order; answers how many (0 while its type is unset).
int rowMasses(const TTConstraint& c, std::array<TTMass*, 2>& m) {
    m = {c.massA, c.massB};
    if (c.massA == nullptr) {
        return 0;
    }
    return c.nMassIds >= 2 && c.massB != nullptr ? 2 : 1;
}

// J_m . J_n / m summed over the masses the two rows share.
double coupling(const TTConstraint& cm, const TTConstraint& cn) {
    std::array<TTMass*, 2> am;
    std::array<TTMass*, 2> an;
    const int nm = rowMasses(cm, am);
    const int nn = rowMasses(cn, an);
    double sum = 0.0;
    for (int a = 0; a < nm; ++a) {
        for (int b = 0; b < nn; ++b) {
            if (am[static_cast<std::size_t>(a)] == an[static_cast<std::size_t>(b)]) {
                sum +=
                    dot(cm.jac[static_cast<std::size_t>(a)], cn.jac[static_cast<std::size_t>(b)]) /
                    am[static_cast<std::size_t>(a)]->mass;
            }
        }
    }
    return sum;
}

// Force over a limit; a zero limit is exceeded by any force.
double stressRatio(double force, double limit) {
    if (limit > 0.0) {
        return force / limit;
    }
    return force > 0.0 ? std::numeric_limits<double>::infinity() : 0.0;
}

} // namespace

bool TinkerToy::step(double dt, double newTime) {
    if (stalled) {
        return anyMassStillActive();
    }
    if (debugLevel >= 0) {
        std::cout << "BEGINNING OF STEP "
                     "++++++++++++++++++++++++++++++++++++++++++++++++++++++"
                  << std::endl;
        std::cout << "time = " << newTime << ";    dt = " << dt << std::endl;
    }
    startStep(newTime);
    const bool changed = commandConstraints();
    commandTrackers();
    if (changed) {
        momentumMap();
    }
    computeDerivatives(0, 0);
    advanceStage(dt / 2.0, 0, true);
    computeDerivatives(1, 1);
    advanceStage(dt / 2.0, 1, true);
    computeDerivatives(1, 2);
    advanceStage(dt, 2, true);
    computeDerivatives(1, 3);
    integrate(dt, true);
    // The fifth pass: accelerations, contact and constraint forces at the new state, and the
    // break test there.
    computeDerivatives(0, 0);
    return finishStep();
}

void TinkerToy::stepStage1(double dt, double newTime) {
    if (stalled) {
        return;
    }
    startStep(newTime);
    if (commandConstraints()) {
        momentumMap();
    }
    computeDerivatives(0, 0);
    advanceStage(dt / 2.0, 0, false);
}

void TinkerToy::stepStage2(double dt) {
    if (stalled) {
        return;
    }
    computeDerivatives(1, 1);
    advanceStage(dt / 2.0, 1, false);
}

void TinkerToy::stepStage3(double dt) {
    if (stalled) {
        return;
    }
    computeDerivatives(1, 2);
    advanceStage(dt, 2, false);
}

bool TinkerToy::stepStage4(double dt, double /*time: the craft keeps the time of stage 1*/) {
    if (stalled) {
        return anyMassStillActive();
    }
    computeDerivatives(1, 3);
    integrate(dt, false);
    return finishStep();
}

void TinkerToy::startStep(double newTime) {
    time = newTime;
    for (int i = 0; i < nMasses; ++i) {
        TTMass& m = masses[static_cast<std::size_t>(i)];
        m.time = newTime;
        if (m.hasEyes) {
            m.updateEyes();
        }
    }
}

bool TinkerToy::commandConstraints() {
    bool changed = false;
    for (int i = 0; i < nConstraints; ++i) {
        TTConstraint& c = constraints[static_cast<std::size_t>(i)];
        if (c.switched && validChannel(c.switchChannel) && pilot != nullptr &&
            c.setSwitch(pilot->commandFlags[c.switchChannel])) {
            changed = true;
        }
        if (c.changed) {
            changed = true;
            c.changed = false;
        }
        if (c.commanded && validChannel(c.channel) && pilot != nullptr) {
            // An actuator that has travelled beyond its limit takes no more commands.
            c.u = c.maxTravel < c.travel ? 0.0 : std::clamp(pilot->commands[c.channel], -1.0, 1.0);
        }
    }
    return changed;
}

void TinkerToy::commandTrackers() {
    if (pilot == nullptr) {
        return;
    }
    for (int t = 0; t < nTrackers; ++t) {
        trackers[static_cast<std::size_t>(t)].takeCommand(*pilot);
    }
}

void TinkerToy::advanceStage(double h, int k, bool withTrackers) {
    const auto ki = static_cast<std::size_t>(k);
    for (int i = 0; i < nMasses; ++i) {
        TTMass& m = masses[static_cast<std::size_t>(i)];
        if (!m.active) {
            continue;
        }
        const MassRate& r = m.k[ki];
        m.stage = {m.x + h * r.vx, m.y + h * r.vy, m.vx + h * r.ax, m.vy + h * r.ay};
    }
    for (int i = 0; i < nConstraints; ++i) {
        TTConstraint& c = constraints[static_cast<std::size_t>(i)];
        if (c.dynamic) {
            c.qStage = c.q + h * c.k[ki].qDot;
            c.qDotStage = c.qDot + h * c.k[ki].qDDot;
        }
    }
    if (!withTrackers) {
        return;
    }
    for (int t = 0; t < nTrackers; ++t) {
        TrackedPosition& tr = trackers[static_cast<std::size_t>(t)];
        if (tr.dynamic) {
            tr.sStage = tr.s + h * tr.k[ki].sDot;
            tr.sDotStage = tr.sDot + h * tr.k[ki].sDDot;
        }
    }
}

namespace {

double rk4Sum(double k1, double k2, double k3, double k4) {
    return k1 + 2.0 * k2 + 2.0 * k3 + k4;
}

} // namespace

// A state that is no longer finite (a stiff actuator at a large step can make one) would make
// every later step NaN: the craft keeps the state it had, says so once and stops moving.
bool TinkerToy::integrationFinite(double dt, bool withTrackers) const {
    const double h = dt / 6.0;
    const auto finite = [h](double v, double k1, double k2, double k3, double k4) {
        return std::isfinite(v + h * rk4Sum(k1, k2, k3, k4));
    };
    for (int i = 0; i < nMasses; ++i) {
        const TTMass& m = masses[static_cast<std::size_t>(i)];
        const auto& k = m.k;
        if (m.active && !(finite(m.x, k[0].vx, k[1].vx, k[2].vx, k[3].vx) &&
                          finite(m.y, k[0].vy, k[1].vy, k[2].vy, k[3].vy) &&
                          finite(m.vx, k[0].ax, k[1].ax, k[2].ax, k[3].ax) &&
                          finite(m.vy, k[0].ay, k[1].ay, k[2].ay, k[3].ay))) {
            return false;
        }
    }
    for (int i = 0; i < nConstraints; ++i) {
        const TTConstraint& c = constraints[static_cast<std::size_t>(i)];
        const auto& k = c.k;
        if (c.dynamic && !(finite(c.q, k[0].qDot, k[1].qDot, k[2].qDot, k[3].qDot) &&
                           finite(c.qDot, k[0].qDDot, k[1].qDDot, k[2].qDDot, k[3].qDDot))) {
            return false;
        }
    }
    for (int t = 0; withTrackers && t < nTrackers; ++t) {
        const TrackedPosition& tr = trackers[static_cast<std::size_t>(t)];
        const auto& k = tr.k;
        if (tr.dynamic && !(finite(tr.s, k[0].sDot, k[1].sDot, k[2].sDot, k[3].sDot) &&
                            finite(tr.sDot, k[0].sDDot, k[1].sDDot, k[2].sDDot, k[3].sDDot))) {
            return false;
        }
    }
    return true;
}

bool TinkerToy::anyMassStillActive() const {
    for (int i = 0; i < nMasses; ++i) {
        if (masses[static_cast<std::size_t>(i)].active) {
            return true;
        }
    }
    return false;
}

void TinkerToy::integrate(double dt, bool withTrackers) {
    if (!integrationFinite(dt, withTrackers)) {
        std::cout << "TinkerToy::step: the craft's state is no longer finite; it stops."
                  << std::endl;
        stalled = true;
        intact = false;
        return;
    }
    const double h = dt / 6.0;
    const auto sum = [](double k1, double k2, double k3, double k4) {
        return k1 + 2.0 * k2 + 2.0 * k3 + k4;
    };
    for (int i = 0; i < nMasses; ++i) {
        TTMass& m = masses[static_cast<std::size_t>(i)];
        if (!m.active) {
            continue;
        }
        const auto& k = m.k;
        m.x += h * sum(k[0].vx, k[1].vx, k[2].vx, k[3].vx);
        m.y += h * sum(k[0].vy, k[1].vy, k[2].vy, k[3].vy);
        m.vx += h * sum(k[0].ax, k[1].ax, k[2].ax, k[3].ax);
        m.vy += h * sum(k[0].ay, k[1].ay, k[2].ay, k[3].ay);
    }
    for (int i = 0; i < nConstraints; ++i) {
        TTConstraint& c = constraints[static_cast<std::size_t>(i)];
        if (!c.dynamic) {
            continue;
        }
        const auto& k = c.k;
        const double dq = h * sum(k[0].qDot, k[1].qDot, k[2].qDot, k[3].qDot);
        c.q += dq;
        c.qDot += h * sum(k[0].qDDot, k[1].qDDot, k[2].qDDot, k[3].qDDot);
        c.travel += std::fabs(dq);
    }
    if (!withTrackers) {
        return;
    }
    for (int t = 0; t < nTrackers; ++t) {
        TrackedPosition& tr = trackers[static_cast<std::size_t>(t)];
        if (!tr.dynamic) {
            continue;
        }
        const auto& k = tr.k;
        tr.s += h * sum(k[0].sDot, k[1].sDot, k[2].sDot, k[3].sDot);
        tr.sDot += h * sum(k[0].sDDot, k[1].sDDot, k[2].sDDot, k[3].sDDot);
    }
}

void TinkerToy::computeDerivatives(int s, int k) {
    for (int i = 0; i < nConstraints; ++i) {
        TTConstraint& c = constraints[static_cast<std::size_t>(i)];
        if (c.dynamic) {
            c.calcActuatorRates(s, k);
        }
        c.evalConstraint(s);
    }
    for (int t = 0; t < nTrackers; ++t) {
        TrackedPosition& tr = trackers[static_cast<std::size_t>(t)];
        if (tr.dynamic && validChannel(tr.channel)) {
            tr.calcDerivatives(s, k);
        }
    }
    for (int i = 0; i < nMasses; ++i) {
        TTMass& m = masses[static_cast<std::size_t>(i)];
        if (pilot != nullptr) {
            m.applyCommands(*pilot);
        }
        m.calcExternalForces(s);
    }
    for (int p = 0; p < nPortaPads; ++p) {
        PortaPad& pad = portaPads[static_cast<std::size_t>(p)];
        if (!padCarried(pad)) {
            continue;
        }
        pad.updateFrame(s);
        for (int i = 0; i < nMasses; ++i) {
            pad.applyContact(masses[static_cast<std::size_t>(i)], s);
        }
    }
    for (int i = 0; i < nSprings; ++i) {
        TTSpringDamper& spring = springs[static_cast<std::size_t>(i)];
        if (spring.attached) {
            spring.evalForce(s);
        }
    }

    if (nConstraints > 0) {
        fillConstraintMatrix();
        for (int i = 0; i < nConstraints; ++i) {
            const TTConstraint& c = constraints[static_cast<std::size_t>(i)];
            std::array<TTMass*, 2> m;
            const int n = rowMasses(c, m);
            double b = -c.quadTerm - errorGain * c.c - rateGain * c.cDot;
            for (int a = 0; a < n; ++a) {
                const TTMass& mass = *m[static_cast<std::size_t>(a)];
                b -= dot(c.jac[static_cast<std::size_t>(a)], mass.fExt + mass.fSpring) / mass.mass;
            }
            solver.setB(i, b);
        }
        if (keepActingRows() > 0) {
            solver.solve();
            if (debugLevel >= k) {
                solver.printSystem();
                solver.printSolution();
            }
            applyConstraintForces(s, k);
        }
    }

    for (int i = 0; i < nMasses; ++i) {
        masses[static_cast<std::size_t>(i)].calcAccelerations(s, k);
    }
}

void TinkerToy::applyConstraintForces(int s, int k) {
    // The first entry is the one checked: back substitution computes it last, from the others.
    // Reported once per craft; the integration then keeps the state from taking the failure.
    if (std::isnan(solver.getSol(0)) && !nanReported) {
        reportNonFiniteSolution(s);
    }
    for (int i = 0; i < nConstraints; ++i) {
        TTConstraint& c = constraints[static_cast<std::size_t>(i)];
        if (!c.isActive()) {
            continue;
        }
        const double lambda = solver.getSol(i);
        const Vec2 f = lambda * c.jac[0];
        std::array<TTMass*, 2> m;
        const int n = rowMasses(c, m);
        m[0]->fCon += f;
        if (n == 2) {
            m[1]->fCon -= f;
        }
        if (k == 0) {
            const double magnitude = norm(f);
            c.force = lambda < 0.0 ? magnitude : -magnitude;
            if (c.breakable) {
                breakTest(c, lambda, magnitude);
            }
        }
    }
}

void TinkerToy::reportNonFiniteSolution(int s) {
    nanReported = true;
    std::cout << "Got a NAN in the constraint solution:" << std::endl;
    solver.printSystem();
    for (int i = 0; i < nMasses; ++i) {
        const MassState st = masses[static_cast<std::size_t>(i)].stateAt(s);
        std::cout << st.x << "  " << st.y << "  " << st.vx << "  " << st.vy << std::endl;
    }
    std::cout << "--------" << std::endl;
}

// A breakable constraint breaks beyond its tension limit while it pulls (lambda <= 0) and
// beyond its compression limit while it pushes.
void TinkerToy::breakTest(TTConstraint& c, double lambda, double magnitude) {
    const double limit = lambda <= 0.0 ? c.maxTension : c.maxCompression;
    if (magnitude > limit) {
        c.active = false;
        std::cout << "+++++++ TO BREAK +++++++  " << magnitude << std::endl;
        if (sound != nullptr) {
            sound->playRandomBreak(1.0f);
        }
        intact = false;
        return;
    }
    maxStressRatio = std::max({maxStressRatio, stressRatio(magnitude, c.maxTension),
                               stressRatio(magnitude, c.maxCompression)});
}

bool TinkerToy::padCarried(const PortaPad& pad) const {
    return pad.active && validConstraint(pad.constraint) &&
           constraints[static_cast<std::size_t>(pad.constraint)].isActive() &&
           pad.massA != nullptr && pad.massB != nullptr;
}

void TinkerToy::fillConstraintMatrix() {
    solver.restoreAll();
    for (int i = 0; i < nConstraints; ++i) {
        const TTConstraint& ci = constraints[static_cast<std::size_t>(i)];
        solver.setA(i, i, coupling(ci, ci));
        for (int j = i + 1; j < nConstraints; ++j) {
            const double a = coupling(ci, constraints[static_cast<std::size_t>(j)]);
            solver.setA(i, j, a);
            solver.setA(j, i, a);
        }
    }
}

int TinkerToy::keepActingRows() {
    int kept = 0;
    for (int i = 0; i < nConstraints; ++i) {
        kept += constraints[static_cast<std::size_t>(i)].isActive() ? 1 : 0;
    }
    // With nothing acting the solver keeps its last row (and says so); nothing is solved.
    for (int i = 0; i < nConstraints; ++i) {
        if (!constraints[static_cast<std::size_t>(i)].isActive()) {
            solver.ignoreRowColumn(i, i);
        }
    }
    return kept;
}

void TinkerToy::momentumMap() {
    std::cout << "Entering TinkerToy::momentumMap" << std::endl;
    double before = 0.0;
    double potential = 0.0;
    getBodyEnergy(0, before, potential);

    if (nConstraints > 0) {
        for (int i = 0; i < nConstraints; ++i) {
            constraints[static_cast<std::size_t>(i)].evalConstraint(0);
        }
        fillConstraintMatrix();
        for (int i = 0; i < nConstraints; ++i) {
            const TTConstraint& c = constraints[static_cast<std::size_t>(i)];
            std::array<TTMass*, 2> m;
            const int n = rowMasses(c, m);
            double b = 0.0;
            for (int a = 0; a < n; ++a) {
                const TTMass& mass = *m[static_cast<std::size_t>(a)];
                b -= dot(c.jac[static_cast<std::size_t>(a)], Vec2{mass.vx, mass.vy});
            }
            solver.setB(i, b);
        }
        if (keepActingRows() > 0) {
            solver.solve();
            for (int i = 0; i < nConstraints; ++i) {
                const TTConstraint& c = constraints[static_cast<std::size_t>(i)];
                if (!c.isActive()) {
                    continue;
                }
                const Vec2 impulse = solver.getSol(i) * c.jac[0];
                std::array<TTMass*, 2> m;
                const int n = rowMasses(c, m);
                m[0]->vx += impulse.x / m[0]->mass;
                m[0]->vy += impulse.y / m[0]->mass;
                if (n == 2) {
                    m[1]->vx -= impulse.x / m[1]->mass;
                    m[1]->vy -= impulse.y / m[1]->mass;
                }
            }
        }
    }

    double after = 0.0;
    getBodyEnergy(0, after, potential);
    impactEnergyLoss = before - after;
    playImpactSound(before > 0.0 ? impactEnergyLoss / before : 0.0, before);
}

void TinkerToy::playImpactSound(double lostShare, double kineticBefore) {
    if (!(lostShare > physics::impact::audibleLoss) || sound == nullptr) {
        return;
    }
    const auto draw = [this] { return random != nullptr ? random->uniform() : 1.0f; };
    if (!emotiveImpacts) {
        sound->playRandomRollover(1.0f);
    } else if (lostShare < physics::impact::gleeLossBelow &&
               kineticBefore > physics::impact::gleeEnergyAbove &&
               draw() < physics::impact::gleeChance) {
        sound->playRandomGleeLong(1.0f);
    } else if (lostShare < physics::impact::groanLoss) {
        sound->playRandomRollover(1.0f);
    } else if (lostShare > physics::impact::groanLoss) {
        if (draw() < physics::impact::groanChance) {
            sound->playRandomGroan(1.0f);
        } else {
            sound->playRandomRollover(1.0f);
        }
    }
}

void TinkerToy::driveThrustSound() {
    if (!thrustSound) {
        return;
    }
    const bool enabled = sound != nullptr && sound->thrustEnabled();
    if (!thrustSoundOn) {
        if (enabled) {
            sound->startThrustLoop();
        }
        thrustSoundOn = true;
    }
    thrustSum = 0.0;
    for (int i = 0; i < nMasses; ++i) {
        thrustSum += masses[static_cast<std::size_t>(i)].getThrustSum();
    }
    if (enabled && sound->thrustLoopPlaying()) {
        // The share of the craft's maximum thrust in use, as it is: the sound engine holds a
        // volume to [0, 1] itself. Silent for a craft that cannot thrust.
        const double share = maxThrustSum > 0.0 ? thrustSum / maxThrustSum : 0.0;
        sound->setThrustLoopVolume(static_cast<float>(share));
    }
}

bool TinkerToy::finishStep() {
    driveThrustSound();
    processContacts();
    if (!anyMassActive()) {
        std::cout << "craft destroyed" << std::endl;
        return false;
    }
    return true;
}
