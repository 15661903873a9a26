#pragma once

// A closed-loop pilot for Swingline's belt course (Stride and Glide), flown with the craft's own
// controls as a student would: Enter to grab and release the line, Space to throw the pellet, and
// game-pad buttons that arm the parse file's belt-matching triggers.
//
// The pilot's parse file places the pellet D and the halo sensor H both at the centre of mass of
// the triangle P, S, M, which is then the centre of mass of the whole craft. Whatever way the craft
// turns, H moves with the centre of mass; while the corner S slides freely on the line nothing
// pushes the craft sideways, so H keeps the centre of mass's x velocity. A pellet thrown from D
// leaves at that same x velocity and, on a belt running at that speed, rides right under H: the
// shield stays up over the whole belt.
//
// Matching a belt: with S pinned (the grab closed) the centre of mass's x velocity is
// (mP vPx + mM vMx) / (mP + mS + mM), S standing still and D, H moving with the centre of mass. A
// trigger on that value crossing the belt's speed opens the grab at the crossing; the equation
// step then gives the belt exactly the craft's speed, and the craft slides on at it.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/ScriptedRun.h"
#include "worlds/wSwing2.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace zeltest {

// The pilot's parse file: D and H at the triangle's centre of mass; the grab as the one discrete
// input; trigger 0 (pad button 2) matches belt 1 to the craft, trigger 1 (button 3) belt 2,
// trigger 2 (button 4) belt 3, each releasing the grab when the centre of mass's x velocity
// crosses the belt's speed the way `stridePilotParseFile`'s directions say (+1 rising, -1
// falling).
inline std::string stridePilotParseFile(int dir1, int dir2, int dir3) {
    const std::string cx = "(mP*xP+mS*xS+mM*xM)/(mP+mS+mM)";
    const std::string cy = "(mP*yP+mS*yS+mM*yM)/(mP+mS+mM)";
    const std::string vc = "(mP*vPx+mM*vMx)/(mP+mS+mM)";
    std::string file = "timeTag:0\n"
                       "ctxFirst:Y\n"
                       "nFunctionContexts:1\n"
                       "nFunctionPerContext:4\n"
                       "ctxFunc00:" +
                       cx + "\nctxFunc01:" + cy + "\nctxFunc02:" + cx + "\nctxFunc03:" + cy +
                       "\n"
                       "nPilotFuncs:0\n"
                       "nInputs:0\n"
                       "nCatInputs:1\n"
                       "NewCatInput0:Grab\n"
                       "nCats:2\n"
                       "cat0:0:Release\n"
                       "cat1:1:Hold\n"
                       "default:0\n"
                       "nTriggers:3\n";
    const int dirs[3] = {dir1, dir2, dir3};
    for (int b = 0; b < 3; ++b) {
        const std::string i = std::to_string(b);
        const std::string belt = std::to_string(b + 1);
        file += "NewTrigger" + i + ":" + std::to_string(b + 2) + "\n" + "eqn:MatchBelt" + belt +
                ":" + vc + (dirs[b] > 0 ? ">" : "<") + "vB" + belt + "\n" +
                "nActionsByType:0:1\n"
                "catAction0:0:0\n"
                "EndTrigger" +
                i + ":\n";
    }
    file += "nSwitches:0\n"
            "nDisplays:0\n"
            "nPlots:0\n"
            "defParabola:N\n";
    return file;
}

// Where a craft mass or the centre of mass is, and how it moves.
struct StrideMotion {
    double x = 0, y = 0, vx = 0, vy = 0;
};

inline StrideMotion strideMass(const Zelvane& game, int i) {
    StrideMotion m;
    double ax = 0, ay = 0;
    game.crafts[0]->getMassDat(0, i, m.x, m.y, m.vx, m.vy, ax, ay);
    return m;
}

inline StrideMotion strideCG(const Zelvane& game) {
    StrideMotion m;
    double ax = 0, ay = 0;
    game.crafts[0]->getCGDat(0, m.x, m.y, m.vx, m.vy, ax, ay);
    return m;
}

class StridePilot {
public:
    // One ride: match belt `belt` (0..2) to the craft once `ready` holds, throw the pellet over
    // it and ride under the shield until the pellet has left the belt, or until the centre of
    // mass has passed leaveAt (in the belt's direction) when given.
    // The grab waits for S to stand still on the line (costing the craft no energy), unless the
    // centre of mass passes brakeAt (in the way it moves) first.
    struct Ride {
        int belt;
        std::function<bool(const Zelvane&)> ready;
        double leaveAt = std::nan("");
        double brakeAt = std::nan("");
    };

    StridePilot(ScriptedRun& run, std::vector<Ride> rides) : run_(run), rides_(std::move(rides)) {
        run_.pads = {FakePad::make("Generic USB Joystick", 4, 12, 1)};
    }

    // What the pilot did, one word a step: "grab@x", "match@x:speed", "throw@x", "ride@x",
    // "off@x".
    std::string log;

    // Call once a frame while the level runs; answers whether every ride is done.
    bool fly(Zelvane& game) {
        releaseControls();
        const swing2::World& w = swing2::state();
        if (finished() || game.worldState != 2 || game.crafts == nullptr || w.stage < 3 ||
            w.missionDone) {
            return finished();
        }
        const Ride& ride = rides_[static_cast<std::size_t>(ride_)];
        const swing2::Belt& belt = w.belts[static_cast<std::size_t>(ride.belt)];
        const StrideMotion s = strideMass(game, 1);
        const StrideMotion cg = strideCG(game);
        const bool still = s.vx * lastSvx_ <= 0.0 || std::fabs(s.vx) < 0.02;
        lastSvx_ = s.vx;
        switch (step_) {
        case Step::Wait:
            if (ride.ready(game) && w.grabHeld) {
                step_ = Step::Arm; // already swinging on the line
            } else if (ride.ready(game) && !w.grabHeld &&
                       (still ||
                        (!std::isnan(ride.brakeAt) && (cg.x - ride.brakeAt) * cg.vx > 0.0))) {
                press(SDLK_RETURN, '\r');
                note("grab", cg.x);
                step_ = Step::Arm;
            }
            break;
        case Step::Arm:
            if (w.grabHeld) {
                armedSpeed_ = belt.speed;
                run_.pad(0).buttons[static_cast<std::size_t>(ride.belt + 1)] = true;
                padDown_ = true;
                step_ = Step::Match;
            }
            break;
        case Step::Match:
            if (!w.grabHeld) {
                note("match", cg.x, belt.speed);
                matched_ += belt.speed != armedSpeed_ ? '1' : '0';
                step_ = Step::Throw;
            }
            break;
        case Step::Throw: {
            // Thrown as soon as it would land on the belt: it leaves D at D's velocity and
            // falls at 8 m/s^2 to the belt tops.
            const StrideMotion d = strideMass(game, 3);
            const double drop = std::max(d.y - kBeltTop, 0.0);
            const double flight = (d.vy + std::sqrt(d.vy * d.vy + 16.0 * drop)) / 8.0;
            const double land = d.x + flight * d.vx;
            if (w.pelletState == 0 && land > belt.startX + 1.0 && land < belt.endX - 1.0) {
                press(SDLK_SPACE, ' ');
                note("throw", cg.x);
                step_ = Step::Ride;
            }
            break;
        }
        case Step::Ride:
            if (!std::isnan(ride.leaveAt) && (cg.x - ride.leaveAt) * belt.speed > 0.0) {
                note("leave", cg.x);
                riding_ = false;
                step_ = Step::Wait;
                ++ride_;
            } else if (w.pelletState == 2 && !riding_) {
                riding_ = true;
                note("ride", cg.x);
            } else if (riding_ && w.pelletState != 2) {
                note("off", cg.x);
                riding_ = false;
                step_ = Step::Wait;
                ++ride_;
            } else if (!riding_ && w.pelletState == 0) {
                step_ = Step::Throw; // lost in flight: throw again
            }
            break;
        }
        return finished();
    }

    bool finished() const { return ride_ >= static_cast<int>(rides_.size()); }
    // Whether the pilot has begun its first ride.
    bool started() const { return ride_ > 0 || step_ != Step::Wait; }
    // Per ride: "1" when the trigger's release gave the belt the craft's speed (a new value),
    // else "0"; one character a ride.
    const std::string& matched() const { return matched_; }

private:
    enum class Step { Wait, Arm, Match, Throw, Ride };
    static constexpr double kBeltTop = 10.48;

    void press(SDLKey key, char typed) {
        run_.sendKey(true, key, typed);
        keyDown_ = key;
        typed_ = typed;
    }

    void releaseControls() {
        if (keyDown_ != SDLK_UNKNOWN) {
            run_.sendKey(false, keyDown_, typed_);
            keyDown_ = SDLK_UNKNOWN;
        }
        if (padDown_) {
            std::vector<bool>& buttons = run_.pad(0).buttons;
            buttons.assign(buttons.size(), false);
            padDown_ = false;
        }
    }

    void note(const char* what, double x, double value = std::nan("")) {
        char text[64];
        if (std::isnan(value)) {
            std::snprintf(text, sizeof text, "%s@%.1f ", what, x);
        } else {
            std::snprintf(text, sizeof text, "%s@%.1f:%.3f ", what, x, value);
        }
        log += text;
    }

    ScriptedRun& run_;
    std::vector<Ride> rides_;
    int ride_ = 0;
    Step step_ = Step::Wait;
    bool riding_ = false;
    SDLKey keyDown_ = SDLK_UNKNOWN;
    char typed_ = 0;
    bool padDown_ = false;
    double lastSvx_ = 0.0;
    double armedSpeed_ = 0.0;
    std::string matched_;
};

} // namespace zeltest
