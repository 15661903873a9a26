#pragma once

// Scripted runs of the cart world flown by the tests' autopilot (its cart row in
// tests/pilots/autopilot.c), which reads the world's sensor half and steers the anchors' target.
#include "support/ScriptedRun.h"
#include "worlds/wCarts.h"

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

} // namespace zeltest
