#pragma once

// A player of the sandbox (world 10) for scripted runs with the shipped module, whose lander
// (two masses on a stick, a thruster at the lower one) falls from 45 m: it turns the lander left
// with Left and back upright with Right, then works Up in a closed loop on the lander's height
// and speed, as the module writes them into the exchange buffers, so it meets the floor slowly.
// The end-to-end and the display suites share it.
#include "game/Zelvane.h"
#include "support/Capture.h"
#include "support/ScriptedRun.h"
#include "worlds/wScratch.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace scratchtest {

constexpr int kWorld = scratch::kWorld;
constexpr double kLowerRadius = 0.5; // m, the module's lower mass
// The frame from load complete at which the lander touches down (the flight is the same in every
// run: the clock moves 5 ms a frame and the player reads only the game).
constexpr int kTouchdownFrame = 3319;

struct Player {
    explicit Player(zeltest::ScriptedRun& r) : run(r) { run.enterWorld(1, kWorld); }

    bool running(const Zelvane& game) const {
        return game.currentWorld == kWorld && game.worldState == 2 && game.worldLive;
    }
    static int result(const Zelvane& game) {
        return game.pilotItf.blocks[0].commandInts[scratch::kResultInt];
    }
    // The lander's tilt (0 upright, positive to the left) from its two masses.
    static double tilt(const Zelvane& game) {
        const double* s = game.scratchWorld.simState.data();
        return std::atan2(-(s[2] - s[0]), s[3] - s[1]);
    }

    // A key held (or none), changed only when it differs; one key at a time.
    void hold(SDLKey key) {
        if (key == held) {
            return;
        }
        if (held != SDLK_UNKNOWN) {
            run.sendKey(false, held);
        }
        if (key != SDLK_UNKNOWN) {
            run.sendKey(true, key);
        }
        held = key;
    }

    // One frame of flying: the turn first (Left for 0.2 s, then Right back to upright), then
    // thrust whenever the lower mass falls faster than the speed wanted at its height.
    void fly(const Zelvane& game) {
        const double* s = game.scratchWorld.simState.data();
        const double height = s[1] - kLowerRadius;
        const double time = game.playClock.gameTime;
        const double vy = time > lastTime ? (s[1] - lastY) / (time - lastTime) : 0.0;
        lastY = s[1];
        lastTime = time;
        speedBefore = speedNow;
        speedNow = std::abs(vy);
        mostTilt = std::max(mostTilt, tilt(game));
        ++frames;
        if (turn == 0) {
            hold(SDLK_LEFT);
            if (frames >= 40) {
                turn = 1;
            }
            return;
        }
        if (turn == 1) {
            hold(SDLK_RIGHT);
            if (tilt(game) <= 0.0) {
                turn = 2;
                hold(SDLK_UNKNOWN);
            }
            return;
        }
        const double wanted = -std::min(6.0, 0.8 + 0.6 * std::sqrt(std::max(height, 0.0)));
        hold(vy < wanted ? SDLK_UP : SDLK_UNKNOWN);
    }

    // The whole run: fly until the module reports its result, keep what the test checks ("down":
    // the result, the lower mass's height, the tilt and the speed over the frame before), a
    // moment to look at the result, then Q; it ends back in the hub.
    void flyToTouchdownThenQuit(int lookFrames = 100) {
        run.everyFrame = [this, lookFrames](Zelvane& game, int frame) {
            if (step == 0 && running(game)) {
                step = 1;
            }
            if (step == 1) {
                fly(game);
                if (turn == 2 && !turnKept) {
                    run.keep("turn", std::to_string(mostTilt));
                    turnKept = true;
                }
                if (result(game) != 0) {
                    hold(SDLK_UNKNOWN);
                    const double* s = game.scratchWorld.simState.data();
                    std::ostringstream seen;
                    seen << result(game) << " " << s[1] << " " << tilt(game) << " " << speedBefore;
                    run.keep("down", seen.str());
                    run.keep("downFrame", std::to_string(frame));
                    step = 2;
                    mark = frame;
                }
            } else if (step == 2 && frame == mark + lookFrames) {
                run.sendKey(true, SDLK_q, 'q');
                step = 3;
            } else if (step == 3) {
                run.sendKey(false, SDLK_q);
                step = 4;
            }
        };
        run.endWhen = [this](Zelvane& game) {
            return step == 4 && game.currentWorld == 0 && game.worldLive;
        };
    }

    zeltest::ScriptedRun& run;
    SDLKey held = SDLK_UNKNOWN;
    int step = 0;
    int mark = 0;
    int turn = 0;
    int frames = 0;
    bool turnKept = false;
    double mostTilt = 0.0;
    double lastY = 0.0;
    double lastTime = 0.0;
    double speedNow = 0.0; // of the lower mass, m/s, over the last frame
    double speedBefore = 0.0;
};

} // namespace scratchtest
