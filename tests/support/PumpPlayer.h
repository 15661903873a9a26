#pragma once

// A player of Pump (world 17) for the scripted runs: with a game pad, watching the bob, the arm
// and the catcher, it pumps the swing with the right stick until it is big enough, lets the arm
// come back to the middle, and presses button 1 when the bob let go would fly into the
// catcher's reach. It works through the default parse file (the stick is the pump, button 1
// lets go, button 2 toggles the ramp).
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/ScriptedRun.h"
#include "worlds/wPump.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace zeltest {

class PumpPlayer {
public:
    static constexpr int kPump = 17;
    static constexpr double kGravity = 4.0;
    static constexpr double kCatcherX = 20.0;
    static constexpr double kCatcherY = 12.0;

    // The game pad attached and the world entered at the first frame: Pump unless another
    // world of the family is named (Pump2 and RotaTool are played with the same pad).
    explicit PumpPlayer(ScriptedRun& r, int world = kPump) : run(r) {
        run.pads = {FakePad::make("Generic USB Joystick", 4, 12, 1)};
        run.enterWorld(1, world);
    }

    static bool running(const Zelvane& game, int world = kPump) {
        return game.currentWorld == world && game.worldState == 2 && game.worldLive &&
               game.crafts != nullptr;
    }

    // The right stick's y as the equations read it: +1 swings the arm's end left.
    void setStick(double value) {
        run.pad(0).axes[3] = static_cast<std::int16_t>(-value * 32767.0);
    }
    // Buttons are held for one frame: every one is let go at the start of the next.
    void releaseButtons() {
        std::vector<bool>& buttons = run.pad(0).buttons;
        buttons.assign(buttons.size(), false);
    }
    void tap(int logical) { run.pad(0).buttons[static_cast<std::size_t>(logical - 1)] = true; }
    // The auxiliary stick's x (the left stick in this pad's layout), -1 to 1.
    void setAuxX(double value) { run.pad(0).axes[0] = static_cast<std::int16_t>(value * 32767.0); }

    // What the player sees of the bob on the arm.
    struct Swing {
        double angle = 0.0;     // rad from straight below the arm's end, positive to the right
        double amplitude = 0.0; // rad, from the swing's energy about the arm's end
        double vx = 0.0;        // the bob's velocity
        double vy = 0.0;
        double x = 0.0;
        double y = 0.0;
        double armSpeed = 0.0;
    };
    static Swing look(const Zelvane& game) {
        const pump::BobCycle& cycle = game.pumpWorld.cycle;
        const TTMass& bob = game.crafts[0]->masses[static_cast<std::size_t>(cycle.currentBob)];
        const TTMass& end = game.crafts[0]->masses[pump::kArmEnd];
        Swing s;
        const double dx = bob.x - end.x;
        const double dy = bob.y - end.y;
        const double length = std::hypot(dx, dy);
        s.angle = std::atan2(dx, -dy);
        const double rvx = bob.vx - end.vx;
        const double rvy = bob.vy - end.vy;
        const double energy =
            0.5 * (rvx * rvx + rvy * rvy) + kGravity * length * (1.0 - std::cos(s.angle));
        s.amplitude = std::acos(std::clamp(1.0 - energy / (kGravity * length), -1.0, 1.0));
        s.vx = bob.vx;
        s.vy = bob.vy;
        s.x = bob.x;
        s.y = bob.y;
        s.armSpeed = std::hypot(end.vx, end.vy);
        return s;
    }

    // How close a bob let go now passes to the catcher (a free flight under gravity).
    static double miss(const Swing& s) {
        double nearest = 1e9;
        for (double t = 0.0; t < 4.0; t += 0.01) {
            const double x = s.x + s.vx * t;
            const double y = s.y + s.vy * t - 0.5 * kGravity * t * t;
            nearest = std::min(nearest, std::hypot(x - kCatcherX, y - kCatcherY));
        }
        return nearest;
    }

    enum class Event { None, Released, NewBob, AllCaught };

    // One frame of play while the world runs; answers what happened at this frame.
    Event play(Zelvane& game, int frame) {
        releaseButtons();
        if (!running(game)) {
            return Event::None;
        }
        const pump::BobCycle& cycle = game.pumpWorld.cycle;
        if (cycle.allBobsUsed) {
            if (stage != Stage::Done) {
                setStick(0.0);
                stage = Stage::Done;
                return Event::AllCaught;
            }
            return Event::None; // the stick is the test's from here
        }
        if (!cycle.bobOnArm) {
            setStick(0.0);
            stage = Stage::Flying;
            return Event::None;
        }
        if (stage == Stage::Flying) {
            stage = Stage::Pumping;
            target = kTarget;
            amplitude = 0.0;
            return Event::NewBob;
        }
        const Swing s = look(game);
        const double rad = M_PI / 180.0;
        switch (stage) {
        case Stage::Pumping: {
            // The swing's energy tells its amplitude only while the arm's end stands still.
            if (s.armSpeed < 0.05) {
                amplitude = s.amplitude;
            }
            if (amplitude >= target - 3.0 * rad) {
                setStick(0.0);
                stage = Stage::Settling;
                mark = frame;
                break;
            }
            // The arm's end toward the side the bob moves to: each swing gains.
            const double size = std::clamp((target - amplitude) / 0.5, 0.15, 1.0);
            setStick(s.vx > 0.0 ? -size : size);
            break;
        }
        case Stage::Settling:
            setStick(0.0);
            if (frame - mark > 300 && s.armSpeed < 1e-3) {
                stage = s.amplitude < target - 6.0 * rad ? Stage::Pumping : Stage::Aiming;
                best = 1e9;
            }
            break;
        case Stage::Aiming:
            setStick(0.0);
            if (s.angle > 0.0 && s.vx > 0.0 && s.vy > 0.0) {
                const double m = miss(s);
                best = std::min(best, m);
                if (m < 1.0) {
                    tap(1);
                    ++releases;
                    return Event::Released;
                }
            } else if (s.vx < 0.0 && best < 1e8) {
                // A whole rise to the right without a good moment: swing higher.
                target += 4.0 * rad;
                stage = Stage::Pumping;
            }
            break;
        default:
            break;
        }
        return Event::None;
    }

    static constexpr double kTarget = 68.0 * M_PI / 180.0;
    enum class Stage { Pumping, Settling, Aiming, Flying, Done };
    ScriptedRun& run;
    Stage stage = Stage::Pumping;
    double target = kTarget;
    double best = 1e9;
    double amplitude = 0.0; // the last seen with the arm's end still
    int mark = 0;
    int releases = 0;
};

} // namespace zeltest
