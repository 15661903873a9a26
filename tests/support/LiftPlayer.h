#pragma once

// The lift mission's closed-loop player for scripted runs (end-to-end and display suites).
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/FakeJoysticks.h"
#include "support/ScriptedRun.h"
#include "worlds/wLift.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zeltest {

// The player of the closed-loop runs: a game pad whose right stick drives the lift through the
// default parse file's stick script (the lift's target is 80 + 25 s for a stick s), and which
// keeps the moving lift's pad 5 m below the lowest point the pokey will reach.
struct LiftPlayer {
    explicit LiftPlayer(ScriptedRun& r) : run(r) {
        run.pads = {FakePad::make("Generic USB Joystick", 4, 12, 1)};
    }
    void press(int logical) { run.pad(0).buttons[static_cast<std::size_t>(logical - 1)] = true; }
    void release() {
        std::vector<bool>& buttons = run.pad(0).buttons;
        buttons.assign(buttons.size(), false);
    }
    void setStick(double value) {
        run.pad(0).axes[3] = static_cast<std::int16_t>(std::clamp(-value, -1.0, 1.0) * 32767.0);
    }
    // One frame of play in the legs' approaches (phases 2 and 21).
    void steer(Zelvane& game) {
        const lift::WorldValues& w = game.liftMission;
        TinkerToy& craft = *game.crafts[0];
        const int phase = game.playClock.phase;
        const bool first = phase < 20;
        const TTMass& pokey = craft.masses[lift::kPokey];
        const TTMass& pad = craft.masses[first ? lift::kLiftPad1 : lift::kLiftPad2];
        const double h = first ? w.lift1 : w.lift2;
        double lowest = pokey.y;
        if (phase == 2 || phase == 21) {
            // Slowing down under the balloons: the lowest point ahead, from the pokey's speed
            // and its deceleration (smoothed; the balloons wobble).
            const MassMotion motion = craft.getMassMotion(0, lift::kPokey);
            decel = decel <= 0.0 ? motion.ay : 0.9 * decel + 0.1 * motion.ay;
            if (pokey.vy < 0.0 && decel > 0.05) {
                lowest = pokey.y - pokey.vy * pokey.vy / (2.0 * decel);
            }
            const double target = lowest - 5.0 - (pad.y - h);
            setStick((target - 80.0) / 25.0);
        } else {
            decel = 0.0;
        }
    }
    ScriptedRun& run;
    double decel = 0.0;
};

} // namespace zeltest
