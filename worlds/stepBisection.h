#pragma once

#include <functional>

class TinkerToy;

// The frame step cut back to the moment an event condition becomes true.
//
// A world whose pilot acts on a condition of the craft's state (a release at a turning point, a
// trigger when an angle passes zero) steps the craft by the whole frame step and, when the
// condition holds at the end, searches the step for the instant it became true: the craft then
// ends the frame at (very nearly) that instant, and the world's next equation step sees the
// condition true and acts on it. The search halves an interval nine or ten times, so the answer
// lies at most dt/512 after the instant when the condition is monotone over the step.
//
// Every probe is a full craft step from the copy taken before the frame's step, with the
// frame's time. A copy keeps only each mass's position and velocity, so whatever a probe's step
// does beyond them stays done: a mass lost to the terrain stays lost (its death sound played), a
// patch entered or left has taken that transition with the frame's time, and a switch or a
// reassigned rod of this frame acted (with its impulse) in the first full step only. A craft
// destroyed inside a probe keeps the frame's intact answer and reports at the next step.
struct StepBisection {
    double step = 0.0;     // s: the step the frame goes on with (dt, or the shortened one)
    bool intact = true;    // the answer of the full step
    bool searched = false; // the condition held after the full step, so the step was searched
    bool found = false;    // the search's final test found the condition (false when unsearched)
    int steps = 0;         // craft steps taken, the full step included (at most 11)
    int tests = 0;         // calls of the condition (at most 11)
};

// Takes the craft's state copy, steps the craft by dt at the given time and, when the step left
// the craft intact and `holds` answers true, searches for the shortest step t (a multiple of
// dt/512) after which it holds, leaving the craft in the state of the last step taken. `holds`
// answers for the craft's present state and must change nothing the next call reads. The
// time passed to every step is `time`: the caller's clock advances by the whole dt.
StepBisection stepWithBisection(TinkerToy& craft, double dt, double time,
                                const std::function<bool()>& holds);
