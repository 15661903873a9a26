#pragma once

// A closed-loop pilot for Swingline's swing lines, for the scripted runs of the world: it grabs
// and releases with Enter as a student would, pinning the corner to swing and letting go at the
// bottom of a swing so that the craft slides the way the leg of the flight asks.
//
// While the corner slides freely the line pushes only upward, so the centre of mass keeps its x
// velocity; only a grab (the corner pinned) turns the craft's swing into a slide one way or the
// other. The pilot therefore grabs whenever the craft is not sliding the right way fast enough,
// at a moment when the corner stands still on the line (so the grab costs little energy), and
// lets go as the centre of mass passes below the pinned corner going the right way.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/ScriptedRun.h"
#include "worlds/wSwing2.h"

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace zeltest {

// A parse file of the pilot's own: the shipped one without its trigger, so that only Enter grabs
// and releases.
inline std::string swingPilotParseFile() {
    return "timeTag:0\n"
           "ctxFirst:Y\n"
           "nFunctionContexts:1\n"
           "nFunctionPerContext:4\n"
           "ctxFunc00:xP+0.8*(xS-xP)\n"
           "ctxFunc01:yP+0.8*(yM-yP)\n"
           "ctxFunc02:xP\n"
           "ctxFunc03:yP-0.8*(yM-yP)\n"
           "nPilotFuncs:0\n"
           "nInputs:0\n"
           "nCatInputs:1\n"
           "NewCatInput0:Grab\n"
           "nCats:2\n"
           "cat0:0:Release\n"
           "cat1:1:Hold\n"
           "default:0\n"
           "nTriggers:0\n"
           "nSwitches:0\n"
           "nDisplays:0\n"
           "nPlots:0\n"
           "defParabola:N\n";
}

class SwingPilot {
public:
    // One leg: slide this way (+1 right, -1 left) until the leg's end holds.
    // A craft still sliding the other way beyond brakeX is stopped by a grab at once, whatever
    // it costs; the release waits until ready holds (when given).
    struct Leg {
        int direction;
        std::function<bool(const Zelvane&)> done;
        double brakeX = std::nan("");
        std::function<bool(const Zelvane&)> ready = nullptr;
    };

    SwingPilot(ScriptedRun& run, std::vector<Leg> legs) : run_(run), legs_(std::move(legs)) {}

    // The slowest slide the pilot accepts before it swings again (m/s of the centre of mass).
    double slowest = 1.5;

    // Call once a frame while the level runs; answers whether every leg is done.
    bool fly(Zelvane& game) {
        const swing2::World& w = swing2::state();
        if (keyDown_) {
            run_.sendKey(false, SDLK_RETURN, '\r');
            keyDown_ = false;
            return finished();
        }
        if (finished() || game.worldState != 2 || game.crafts == nullptr || w.stage == 1 ||
            w.stage == 200 || w.missionDone) {
            return finished();
        }
        while (!finished() && legs_[static_cast<std::size_t>(leg_)].done(game)) {
            ++leg_;
        }
        if (finished()) {
            return true;
        }
        TinkerToy& craft = *game.crafts[0];
        double sx = 0, sy = 0, svx = 0, svy = 0, ax = 0, ay = 0;
        craft.getMassDat(0, 1, sx, sy, svx, svy, ax, ay);
        double cx = 0, cy = 0, cvx = 0, cvy = 0;
        craft.getCGDat(0, cx, cy, cvx, cvy, ax, ay);
        const Leg& leg = legs_[static_cast<std::size_t>(leg_)];
        const int d = leg.direction;
        const bool held = w.grabValue == 1;
        const double below = cx - sx; // the centre of mass right of the corner
        if (!held) {
            // A grab costs the corner's motion: wait for the corner to stand still on the line
            // (its x velocity changing sign), or grab anyway after a long wait or past the brake.
            const bool still = svx * lastSvx_ <= 0.0 || std::fabs(svx) < 0.02;
            const bool brake = !std::isnan(leg.brakeX) && (sx - leg.brakeX) * d < 0.0;
            if (cvx * d < slowest && (still || brake || ++waited_ > kLongWait)) {
                press();
                waited_ = 0;
            }
        } else if ((!leg.ready || leg.ready(game)) && cvx * d > 0.0 && below * d >= 0.0 &&
                   lastBelow_ * d < 0.0) {
            press(); // past the bottom, going the leg's way
        }
        lastBelow_ = below;
        lastSvx_ = svx;
        return false;
    }

    bool finished() const { return leg_ >= static_cast<int>(legs_.size()); }
    int leg() const { return leg_; }
    int presses = 0;

private:
    void press() {
        run_.sendKey(true, SDLK_RETURN, '\r');
        keyDown_ = true;
        ++presses;
    }

    ScriptedRun& run_;
    std::vector<Leg> legs_;
    int leg_ = 0;
    bool keyDown_ = false;
    double lastBelow_ = 0.0;
    double lastSvx_ = 0.0;
    int waited_ = 0;
    static constexpr int kLongWait = 1200; // frames
};

// A leg that ends when the level reaches `stage`.
inline SwingPilot::Leg untilStage(int direction, int stage, double brakeX = std::nan("")) {
    return {direction, [stage](const Zelvane&) { return swing2::state().stage == stage; }, brakeX};
}

// Bona Fide's bed has grown: every flower is out, and the last one's head has risen through its
// highest point (about 2 s after its release) and sways at its rest height, below the craft.
inline bool bonaFideBedGrown(const Zelvane& game) {
    const swing2::World& w = swing2::state();
    // After the last release no more flowers are picked, so the pick time is that release's.
    return w.slide.releasedCount == swing2::kFlowers &&
           game.playClock.playTime > w.slide.eventTimer + 2.5;
}

// Bona Fide flown to its goal: right past the right mark (flower 0 is let go 0.3 s later), back
// left past the left mark (the zapper goes off and the bed grows), held on the line left of the
// bed (pinned as the corner stands still near x 100) until the bed has grown, then right over
// it past x 215.
inline std::vector<SwingPilot::Leg> bonaFideRoute() {
    return {
        untilStage(+1, 33),
        untilStage(-1, 4, 172.0),
        {+1, [](const Zelvane&) { return swing2::state().missionDone; }, 100.0, bonaFideBedGrown}};
}

// The x of craft mass i.
inline double swingMassX(const Zelvane& game, int i) {
    double x = 0, y = 0, vx = 0, vy = 0, ax = 0, ay = 0;
    game.crafts[0]->getMassDat(0, i, x, y, vx, vy, ax, ay);
    return x;
}

} // namespace zeltest
