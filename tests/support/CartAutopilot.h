#pragma once

// Scripted runs of the track's worlds flown by the tests' autopilot (its rows in
// tests/pilots/autopilot.c), which reads the world's sensor half: the cart world, whose anchors'
// target it steers, and Zig, whose two thrusters it fires.
#include "support/ScriptedRun.h"
#include "worlds/wCarts.h"
#include "worlds/wCarts2.h"
#include "worlds/wZagBalance.h"
#include "worlds/wZig.h"

#include <string>

namespace zeltest {

// Installs the autopilot with the level file's "Zag:<level>" line, gives the run a game pad (for
// the dump button) and enters the cart world from the hub at frame 1.
inline void flyCart(ScriptedRun& run, int level) {
    run.usePilot(PilotChoice::Autopilot);
    run.writePilotLevels("Zag:" + std::to_string(level) + "\n");
    run.pads = {FakePad::make("Generic USB Joystick", 4, 12, 1)};
    run.enterWorld(1, carts::kWorld);
}

// Installs the autopilot with the level file's "Zig:<level>" line, gives the run a game pad (for
// the dump button) and enters Zig from the hub at frame 1.
inline void flyZig(ScriptedRun& run, int level) {
    run.usePilot(PilotChoice::Autopilot);
    run.writePilotLevels("Zig:" + std::to_string(level) + "\n");
    run.pads = {FakePad::make("Generic USB Joystick", 4, 12, 1)};
    run.enterWorld(1, zig::kWorld);
}

// Installs the autopilot with the level file's "Zag2:<level>" line, gives the run a game pad (for
// the dump button) and enters the two-cart world from the hub at frame 1.
inline void flyZag2(ScriptedRun& run, int level) {
    run.usePilot(PilotChoice::Autopilot);
    run.writePilotLevels("Zag2:" + std::to_string(level) + "\n");
    run.pads = {FakePad::make("Generic USB Joystick", 4, 12, 1)};
    run.enterWorld(1, carts2::kWorld);
}

// Installs the autopilot with the level file's "ZagBalance:<level>" line, gives the run a game
// pad (for the dump button) and enters the cart-balance world from the hub at frame 1.
inline void flyZagBalance(ScriptedRun& run, int level) {
    run.usePilot(PilotChoice::Autopilot);
    run.writePilotLevels("ZagBalance:" + std::to_string(level) + "\n");
    run.pads = {FakePad::make("Generic USB Joystick", 4, 12, 1)};
    run.enterWorld(1, balance::kWorld);
}

} // namespace zeltest
