#include "worlds/stepBisection.h"

#include "physics/TinkerToy.h"

namespace {

// Halvings after the first guess t = dt/2: the resolution is dt/2^9.
constexpr int kHalvings = 8;

} // namespace

StepBisection stepWithBisection(TinkerToy& craft, double dt, double time,
                                const std::function<bool()>& holds) {
    StepBisection r;
    r.step = dt;
    craft.makeStateCopy();
    r.intact = craft.step(dt, time);
    ++r.steps;
    if (!r.intact) {
        return r;
    }
    ++r.tests;
    if (!holds()) {
        return r;
    }
    r.searched = true;

    // The condition is false at 0 and true at dt. Each probe steps from the copy by t, and t
    // moves by h toward the crossing: back when the condition holds at t, on when it does not.
    // The probes' own answers are not used: the frame's intact flag is the full step's.
    const auto probe = [&](double t) {
        craft.restoreStateFromCopy();
        craft.step(t, time);
        ++r.steps;
        ++r.tests;
        return holds();
    };
    double h = dt * 0.5;
    double t = dt * 0.5;
    for (int i = 0; i < kHalvings; ++i) {
        craft.restoreStateFromCopy();
        craft.step(t, time);
        ++r.steps;
        h *= 0.5;
        ++r.tests;
        t += holds() ? -h : h;
    }
    r.found = probe(t);
    if (!r.found) {
        t += h;
        r.found = probe(t);
    }
    r.step = t;
    return r;
}
