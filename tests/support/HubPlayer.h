#pragma once

// A player in the hub holding one arrow key per axis: toward the target, braking early enough
// for the craft's 1.3 m/s^2 (the key is chosen on where the craft will be after a second and a
// half at its present speed), none within a few centimetres. The scripted runs fly the hub's
// craft into a door with it.
#include "physics/TTMass.h"
#include "support/ScriptedRun.h"

#include <SDL.h>

namespace zeltest {

struct HubPlayer {
    ScriptedRun* run = nullptr;
    SDLKey held[2] = {SDLK_UNKNOWN, SDLK_UNKNOWN};

    void press(int axis, SDLKey key) {
        SDLKey& now = held[axis];
        if (now == key) {
            return;
        }
        if (now != SDLK_UNKNOWN) {
            run->sendKey(false, now);
        }
        if (key != SDLK_UNKNOWN) {
            run->sendKey(true, key);
        }
        now = key;
    }
    void releaseAll() {
        press(0, SDLK_UNKNOWN);
        press(1, SDLK_UNKNOWN);
    }
    void steer(const TTMass& m, double x, double y) {
        const double ahead[2] = {x - (m.x + 1.5 * m.vx), y - (m.y + 1.5 * m.vy)};
        const SDLKey plus[2] = {SDLK_RIGHT, SDLK_UP};
        const SDLKey minus[2] = {SDLK_LEFT, SDLK_DOWN};
        for (int axis = 0; axis < 2; ++axis) {
            press(axis, ahead[axis] > 0.05    ? plus[axis]
                        : ahead[axis] < -0.05 ? minus[axis]
                                              : SDLK_UNKNOWN);
        }
    }
};

} // namespace zeltest
