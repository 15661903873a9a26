#pragma once

// Scripted runs of the humming-bird world flown by the tests' autopilot (its humming-bird row in
// tests/pilots/autopilot.c), which reads the world's sensor half and drives the bird's thrusters.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/ScriptedRun.h"
#include "worlds/wHBird.h"

#include <string>

namespace zeltest {

// Installs the autopilot with the level file's "HumBird:<level>" line and enters the world from
// the hub at frame 1.
inline void flyHBird(ScriptedRun& run, int level) {
    run.usePilot(PilotChoice::Autopilot);
    run.writePilotLevels("HumBird:" + std::to_string(level) + "\n");
    run.enterWorld(1, hbird::kWorld);
}

inline bool inHBird(const Zelvane& game) {
    return game.currentWorld == hbird::kWorld && game.worldLive;
}

// The height of the bird's centre of mass.
inline double hbirdHeight(Zelvane& game) {
    double x = 0, y = 0, vx = 0, vy = 0, ax = 0, ay = 0;
    game.crafts[0]->getCGDat(0, x, y, vx, vy, ax, ay);
    return y;
}

} // namespace zeltest
