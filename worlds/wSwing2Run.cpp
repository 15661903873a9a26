// Swingline's frame (worlds/wSwing2.h): the level step while the menu shows, else the mission
// frame's fade-in, running step and fade-out. The running step does not move the craft yet: the
// equation step, the craft's step with the trigger-time bisection and the level rules plug in at
// runningStep below.
#include "game/Zelvane.h"
#include "worlds/wSwing2.h"

namespace {

// One running frame of the level; answers the craft step's result (false ends the run as a
// crash). The scene stands still until the level's rules are built.
bool runningStep(Zelvane& game, double step) {
    (void)game;
    (void)step;
    return true;
}

} // namespace

void Zelvane::wSwing2Update(double step) {
    swing2::World& w = swing2::state();
    if (w.menuActive) {
        wSwing2LevelSelect(step);
        return;
    }
    mission::FrameRules rules;
    rules.parseGated = true;
    rules.submenu = true;
    mission::FrameHooks hooks;
    hooks.enterRunning = [&w] { w.stage = 1; };
    // A failed parse holds the fade-in unstamped, so that the parse-error texts stay visible.
    if (worldState == 1 && !parseOk) {
        return;
    }
    mission::runUpdate(*this, rules, hooks, [this, step] { return runningStep(*this, step); });
    if (worldState == 4) {
        soundPlayer.stopAll();
    }
}
