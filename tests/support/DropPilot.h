#pragma once

// A player of the drop mission (world 23) for scripted runs, shared by the end-to-end and the
// display suites.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/ScriptedRun.h"
#include "worlds/wDrop.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zeltest {

// A player with a game pad who watches the pokey's data (sensor reals 128 to 133) and the mass
// (254) through the default "drop.txt": thrust m g (1 + stick) on the right stick (axis 3, up
// negative). Hovers down into the spark patch and waits for the spark, lands on the bridge and
// lets go so the craft settles, falls when the bridge opens, and brakes to the upper piers.
struct DropPilot {
    static constexpr double kPatchY = 328.0;    // the pokey hovering in the spark patch
    static constexpr double kPokeyAbove = 6.45; // the pokey's height over the feet's rims
    static constexpr double kBridgeTop = 245.45;

    explicit DropPilot(zeltest::ScriptedRun& r) : run(r) {}

    void stick(double s) {
        if (std::fabs(s) > 0.02 && std::fabs(s) < 0.11) {
            s = s > 0.0 ? 0.11 : -0.11;
        }
        s = std::clamp(s, -1.0, 1.0);
        run.pad(0).axes[3] = static_cast<std::int16_t>(std::lround(-s * 32767.0));
    }
    // The stick for an upward acceleration over the weight: m g (1 + s) - m g = m a.
    void accelerate(double a) { stick(a / drop::kGravity); }

    // Once a frame while the world runs; answers true once the mission is over.
    bool fly(Zelvane& game) {
        const DropMission& w = *game.dropMission;
        const int stage = w.stage;
        const double* sensors = game.pilotItf.blocks[0].sensors;
        const double y = sensors[129];
        const double vy = sensors[131];
        if (stage != lastStage) {
            lastStage = stage;
            stages += "stage " + std::to_string(stage) + " at " +
                      std::to_string(game.playClock.playTime) + " s, pokey y " + std::to_string(y) +
                      " vy " + std::to_string(vy) + "\n";
            run.keep("stages", stages);
        }
        const bool touching = game.crafts[0]->nLandContacts > 0;
        if (stage <= 4) {
            touched = false;
            const double vRef = std::clamp(0.5 * (kPatchY - y), -6.0, 6.0);
            accelerate(std::clamp(1.5 * (vRef - vy), -1.8, 1.8));
        } else if (stage <= 10) {
            touched = touched || touching;
            if (touched) {
                stick(-1.0);
            } else {
                const double h = y - kPokeyAbove - kBridgeTop;
                const double vRef = -std::clamp(0.4 * h, 0.4, 6.0);
                accelerate(std::clamp(1.5 * (vRef - vy), -1.8, 1.8));
            }
        } else if (stage <= 12) {
            // Falling: a descent speed that the thrust (at most g over the weight) can still
            // take off before the pier line, with a margin; slow through it.
            const double toGo = y - (drop::kUpperPierY + 2.0);
            const double vRef = -std::clamp(std::sqrt(2.0 * 1.2 * std::max(toGo, 0.0)), 1.0, 14.0);
            accelerate(std::clamp(1.5 * (vRef - vy), -1.8, 1.8));
        } else {
            stick(-1.0);
        }
        return stage == 99;
    }

    zeltest::ScriptedRun& run;
    int lastStage = -1;
    std::string stages;
    bool touched = false;
};

} // namespace zeltest
