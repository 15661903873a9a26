#pragma once

// A player of the docking mission (world 1) for scripted runs: the arrow keys and a game pad's
// left stick, worked in a closed loop on the world's inputs, fly the craft into the docking port,
// hold it there until the port is done, and land it on the pad; then Q or the pad's Back button
// leaves. The end-to-end and the display suites share it.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/ScriptedRun.h"
#include "toolkit/MxCrypt2.h"
#include "worlds/wFFall.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace freefalltest {

constexpr int kBackButton = 8; // logical button 9 of the generic pad

// A player with the arrow keys (up and down) and a game pad's left stick (sideways). It reads the
// block's inputs 64 to 67 (mass 1 from the target, the centre of mass's velocity), flies to the
// docking target, holds there until the port is done, then goes down to the pad and lets go of
// everything just before the feet touch.
struct Player {
    explicit Player(zeltest::ScriptedRun& r) : run(r) {
        run.pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
        run.enterWorld(1, freefall::kWorld);
    }
    // The player of a free flight (worlds 5 and 7): the target is the pad from the start.
    Player(zeltest::ScriptedRun& r, int index) : run(r), world(index), alwaysToPad(true) {
        run.pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
        run.enterWorld(1, index);
    }

    bool running(const Zelvane& game) const {
        return game.currentWorld == world && game.worldState == 2 && game.worldLive;
    }
    static int stage(const Zelvane& game) { return game.freeFall.stages.stage; }

    // Up or Down held (or neither), changed only when it differs.
    void vertical(SDLKey key) {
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
    // The stick's x, -1 to 1.
    void sideways(double x) {
        run.pad(0).axes[0] = static_cast<std::int16_t>(std::clamp(x, -1.0, 1.0) * 32767.0);
    }
    void letGo() {
        vertical(SDLK_UNKNOWN);
        sideways(0.0);
    }

    // One frame of flying toward the target (the inputs are relative to it).
    void fly(const Zelvane& game) {
        const double* in = game.pilotItf.blocks[0].sensors;
        const double dx = in[64];
        const double dy = in[65];
        const double vx = in[66];
        const double vy = in[67];
        const bool toPad = alwaysToPad || stage(game) >= freefall::undocking;
        if (toPad && dy < 0.08) {
            letGo(); // the feet are on the pad: engines idle
            return;
        }
        // Braking at 1.5 of the 2 m/s^2 that full thrust leaves over the weight; gently at the
        // pad, so the feet meet it slowly.
        double wanted = -std::copysign(std::min(8.0, std::sqrt(3.0 * std::fabs(dy))), dy);
        if (toPad) {
            wanted = std::max(wanted, dy < 6.0 ? -0.4 : -8.0);
        }
        vertical(vy < wanted - 0.05 ? SDLK_UP : vy > wanted + 0.6 ? SDLK_DOWN : SDLK_UNKNOWN);
        sideways(-0.8 * dx - 1.5 * vx);
    }

    // "passcode.txt" of the working folder (the program folder), deciphered.
    std::string passCode() const {
        std::ifstream in(run.programFolder() / "passcode.txt", std::ios::binary);
        std::string line;
        std::getline(in, line);
        MxCrypt2 cipher(1);
        return cipher.decode(line) ? cipher.getResult() : line;
    }

    zeltest::ScriptedRun& run;
    int world = freefall::kWorld;
    bool alwaysToPad = false;
    SDLKey held = SDLK_UNKNOWN;
    int step = 0;
    int mark = 0;
};

// Flies the mission to "Mission Complete", then leaves by Q or by the pad's Back button.
inline void flyToTheEnd(zeltest::ScriptedRun& run, Player& p, bool byBack) {
    run.everyFrame = [&run, &p, byBack](Zelvane& game, int frame) {
        switch (p.step) {
        case 0:
            if (p.running(game)) {
                p.step = 1;
            }
            break;
        case 1:
            p.fly(game);
            if (Player::stage(game) == freefall::docked && p.mark == 0) {
                const BdyPatch& port = game.boundary.patches[0];
                run.keep("docked", std::to_string(port.timed) + " " +
                                       std::to_string(game.freeFall.stages.dockTimer));
                run.keep("dockedFrame", std::to_string(frame));
                p.mark = 1;
            }
            if (Player::stage(game) == freefall::complete) {
                const FreeFallMission& w = game.freeFall;
                std::ostringstream seen;
                seen << w.stages.failedAttempts << "\n"
                     << w.peakLoading << "\n"
                     << w.elapsed << "\n"
                     << (w.passCodeWritten ? 1 : 0) << "\n"
                     << game.crafts[0]->masses[1].y << "\n"
                     << game.crafts[0]->nLandContacts << "\n"
                     << game.crafts[0]->nMassesLost << "\n"
                     << w.displayCount << "\n";
                for (int i = 0; i < w.displayCount; ++i) {
                    seen << game.pilotItf.names.displays[i].label << "\n";
                }
                run.keep("complete", seen.str());
                run.keep("completeFrame", std::to_string(frame));
                p.letGo();
                p.step = 2;
                p.mark = frame;
            }
            break;
        case 2: // a moment to look at the results, then leave
            if (frame == p.mark + 100) {
                if (byBack) {
                    run.pad(0).buttons[kBackButton] = true;
                } else {
                    run.sendKey(true, SDLK_q, 'q');
                }
                p.step = 3;
            }
            break;
        case 3:
            run.pad(0).buttons[kBackButton] = false;
            run.sendKey(false, SDLK_q);
            p.step = 4;
            break;
        }
    };
    run.endWhen = [&p](Zelvane& game) {
        return p.step == 4 && game.currentWorld == 0 && game.worldLive;
    };
}

} // namespace freefalltest
