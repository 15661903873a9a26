#pragma once

// The cart world's closed-loop autopilot for scripted runs: it reads the world's sensor half and
// writes the anchors' target, as a pilot module flying the world would.
#include "game/Zelvane.h"
#include "support/ScriptedRun.h"
#include "worlds/wCarts.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace zeltest {

// The autopilot. The cart (8 kg on two 20 N/m springs, so a half period of 1.4 s) hangs from
// anchors whose mid-point m = 30 + 25 u follows the command within about 0.3 s. A step of m from
// a cart at rest swings the cart to twice the step in half a period, where it stops: so each new
// flower is reached by input shaping, m first halfway (at most 15 m ahead, so that no tracker
// comes near the driver on its own side) and, half a period later, on to the next such stop or to
// the flower. There a small correction from the remaining distance and the driver's speed holds
// the cart still. It reads only the sensor half: sensor reals 64 (flower x - 30), 128 (driver
// x - 30), 130 (driver vx) and 255 (the run time); it answers command real 4.
struct CartPilot {
    // The springs' dampers (0.5 N s/m each) give the swing a damping ratio of 1 / (2 sqrt(40 x 8))
    // = 0.028: a swing from rest stops short, at K = exp(-pi zeta / sqrt(1 - zeta^2)) = 0.916 of
    // its mirror point, after half a damped period. So the first step is d / (1 + K) of the move d.
    static constexpr double kHalfPeriod = 1.40550; // s: pi / (sqrt(5) sqrt(1 - zeta^2))
    static constexpr double kShortfall = 0.91596;  // K
    static constexpr double kMaxStep = 15.0;       // m of m ahead of the cart at rest
    static constexpr double kHoldGain = 0.5;
    static constexpr double kHoldDamping = 0.5; // s
    static constexpr double kSettle = 0.4;      // s after the last step, when the hold begins

    double flower = 1e9;     // the flower planned for
    double rest = 0.0;       // where the cart stops at the end of the current half period
    double stageStart = 0.0; // the run time may start again below it once the run begins
    bool holding = true;
    double mid = 0.0;

    double fly(double flowerX, double driverX, double driverVx, double time) {
        stageStart = std::min(stageStart, time);
        if (flowerX != flower) {
            flower = flowerX;
            rest = driverX;
            holding = false;
            nextStage(time);
        } else if (!holding) {
            if (time - stageStart >= kHalfPeriod) {
                nextStage(time);
            }
        }
        if (holding && time - stageStart >= kSettle) {
            mid = flower + kHoldGain * (flower - driverX) - kHoldDamping * driverVx;
            mid = std::clamp(mid, driverX - kMaxStep, driverX + kMaxStep);
        }
        return std::clamp(mid / carts::kTrackerHalfSpan, -1.0, 1.0);
    }
    void nextStage(double time) {
        const double remaining = flower - rest;
        if (std::fabs(remaining) < 1e-9) {
            holding = true;
            mid = flower;
            stageStart = time;
            return;
        }
        const double step = std::clamp(remaining / (1.0 + kShortfall), -kMaxStep, kMaxStep);
        mid = rest + step;
        rest += (1.0 + kShortfall) * step;
        stageStart = time;
    }
};

// Enters the cart world from the hub (frame 1) and flies it with the autopilot from the sensor
// half alone. The run's module (the recording one) writes nothing; the level goes into command
// integer 127 before the world's first Update, as a module's level file would put it.
inline void flyCart(zeltest::ScriptedRun& run, int level) {
    run.usePilot(zeltest::PilotChoice::Recording);
    run.pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
    run.enterWorld(1, carts::kWorld);
    auto pilot = std::make_shared<CartPilot>();
    run.everyFrame = [level, pilot](Zelvane& game, int) {
        if (game.currentWorld != carts::kWorld || !game.worldLive ||
            game.pilotItf.blocks == nullptr) {
            return;
        }
        PilotItfBlock& block = game.pilotItf.blocks[0];
        if (game.worldUpdates == 0) {
            block.commandInts[carts::kLevelInt] = level;
            *pilot = CartPilot{};
        }
        if (game.worldState == 2) {
            block.commands[carts::kCommand] = pilot->fly(block.sensors[64], block.sensors[128],
                                                         block.sensors[130], block.sensors[255]);
        }
    };
}

} // namespace zeltest
