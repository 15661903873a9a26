#pragma once

// The closed-loop flights of the Espoo challenges (world 26): each level's route (the goal while
// the hand holds a ring or the slide bar) and the script that flies it through the real game.
// While the hand holds something the script presses Space when the hand's free path meets the
// route's next goal (EspooRoutePilot); on an aimed leg it clicks the goal ring as the target and
// holds R, so the game itself lets go at the instant the guide path passes the ring's centre.
// The level's own effects (lasers, fireworks, zappers, balloon) do the rest.
//
// The script runs inside the game's process: what a test wants of the flight it keeps with
// ScriptedRun::keep ("stages", "trace", "crashes", "record").

#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/EspooFlight.h"
#include "support/ScriptedRun.h"
#include "worlds/wTarzan.h"

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zeltest {

constexpr int kEspooWait = -99; // hold on

// A level's route: the goal while the hand holds `hold` (a ring, or kEspooBar for the bar).
struct EspooRoute {
    int level = 0;
    std::function<int(const tarzan::WorldValues& w, int hold)> goal;
    int frames = 12000;
    bool netFirst = false; // a path into the net is taken from any hold
    // A leg flown by the aimed release rather than by Space: the path then meets the ring's
    // centre, so the catch keeps no speed across the ring.
    std::function<bool(const tarzan::WorldValues& w, int hold)> aimed = nullptr;
    double learn = 4.0; // the release rule's learning span on a hold
    double inset = 0.6; // how deep into a ring's catch circle a path must reach
    // Which catches of the goal ring count (see EspooRoutePilot::letGo); all when not set.
    std::function<bool(int goal, const EspooPath& path, double kept)> accept = nullptr;
};

inline int espooFixedRoute(const std::vector<std::pair<int, int>>& legs, int hold) {
    for (const auto& [from, to] : legs) {
        if (from == hold) {
            return to;
        }
    }
    return kEspooWait;
}

// Levels 6 and 7: each zapper switch is worked from its own ring (ring 2 swung up past its
// height on the right, ring 3 swung through its bottom), then the net once the barrier is gone.
inline int espooVoodooRoute(const tarzan::WorldValues& w, int h) {
    if (h == 1) {
        return 2;
    }
    if (h == 2) {
        return w.zapperA ? kEspooWait : (w.zapperB ? 3 : kEspooNet);
    }
    return w.zapperB ? kEspooWait : (w.zapperA ? 2 : kEspooNet);
}

// Level 10: the balloon inflated on ring 2 carries the hand straight to ring 3, deflated there
// it drops onto the slide bar, from the bar to ring 4 (inflated again at its bottom); from ring 4
// the straight path to ring 5's centre, so the hand hangs still there until the zapper goes off;
// once the balloon is full again, the net.
inline int espooShampooRoute(const tarzan::WorldValues& w, int h) {
    switch (h) {
    case 1:
        return 2;
    case 2:
        return w.ring2State == 2 ? 3 : kEspooWait;
    case 3:
        return w.ring3State == 2 ? kEspooBar : kEspooWait;
    case kEspooBar:
        return 4;
    case 4:
        return w.ring4State == 2 ? 5 : kEspooWait;
    case 5:
        return w.ring5State == 5 ? kEspooNet : kEspooWait;
    default:
        return kEspooWait;
    }
}

// The route of each flown challenge by event level.
inline EspooRoute espooRoute(int level) {
    const auto fixed = [](std::vector<std::pair<int, int>> legs) {
        return [legs](const tarzan::WorldValues&, int h) { return espooFixedRoute(legs, h); };
    };
    const int net = kEspooNet;
    EspooRoute r;
    r.level = level;
    switch (level) {
    case 1:
        r.goal = fixed({{1, net}});
        r.frames = 6000;
        break;
    case 2:
        r.goal = fixed({{1, 2}, {2, net}});
        r.frames = 8000;
        break;
    case 3:
        r.goal = fixed({{1, 2}, {2, 3}, {3, net}});
        r.frames = 10000;
        break;
    case 4:
    case 9:
        r.goal = fixed({{1, 2}, {2, 3}, {3, net}});
        break;
    case 6:
    case 7:
        r.goal = espooVoodooRoute;
        break;
    case 8:
        r.goal = fixed({{1, 2}, {2, 3}, {3, 4}, {4, net}});
        break;
    case 5:
        // Ring 1's long toss passes between rings 2 and 3 onto ring 5, and ring 5's onto the
        // net: the energy left is tight, so each catch must keep nearly all of the speed, grazing
        // the ring's circle.
        r.goal = fixed({{1, 5}, {5, net}});
        r.inset = 0.2;
        break;
    case 10:
        r.goal = espooShampooRoute;
        r.frames = 30000;
        r.aimed = [](const tarzan::WorldValues& w, int h) { return h == 4 && w.ring4State == 2; };
        r.learn = 0.0; // the balloon carries the hand: any catch will do
        break;
    default:
        break;
    }
    return r;
}

// "4. Gentoo" flown to its fireworks: ring 3 caught so that the hand swings on it (not looping
// over it anticlockwise, which has no far turn), and held there until the third firework.
inline EspooRoute espooFireworksRoute() {
    EspooRoute r = espooRoute(4);
    r.goal = [](const tarzan::WorldValues& w, int h) {
        if (h == 3) {
            return w.ring3State >= 2 && !w.fireworkPending[2] ? kEspooNet : kEspooWait;
        }
        return espooFixedRoute({{1, 2}, {2, 3}}, h);
    };
    r.accept = [](int goal, const EspooPath& path, double kept) {
        // Below the top of ring 3's circle (y 8) the hand cannot loop over it.
        return goal != 3 || path.clockwise || kept < tarzan::kGravity * 7.5;
    };
    r.learn = 0.0;
    return r;
}

// The closed loop of one flight. prepare() places the files and enters the world; step() runs
// after every frame (ScriptedRun::everyFrame).
class EspooScript {
public:
    EspooScript(ScriptedRun& run, EspooRoute route)
        : run_(run), route_(std::move(route)), pilot_(route_.learn, route_.inset) {}

    // The shipped default parse file (and a student's one with a balloon-aware guide for an aimed
    // route), the world file with the level stored, and the entry through the registry.
    void prepare() {
        run_.writeProgram("parseDefaults/espoo.txt", espooShippedDefault());
        if (route_.aimed) {
            run_.writeData(std::string("parseFiles/") + tarzan::kParseFile, espooBalloonParse());
        }
        run_.writeCodedData("persistence/espoo.zvp",
                            espooWorldRecord(run_.profile.userName, {}, route_.level, {}));
        run_.enterWorld(1, tarzan::kWorld);
    }

    bool done() const { return done_; }

    void step(Zelvane& game, int frame) {
        if (spaceDown_) {
            run_.sendKey(false, SDLK_SPACE, ' ');
            spaceDown_ = false;
        }
        if (game.currentWorld != tarzan::kWorld || game.crafts == nullptr || game.worldState != 2) {
            if (wasRunning_ && game.worldState == 3) {
                ++crashes_;
                run_.keep("crashes", std::to_string(crashes_));
                const tarzan::WorldValues& w = tarzan::worldValues();
                trace_ +=
                    " crash(" + std::to_string(w.crashX) + "," + std::to_string(w.crashY) + ")";
                run_.keep("trace", trace_);
                wasRunning_ = false;
            }
            return;
        }
        wasRunning_ = true;
        const tarzan::WorldValues& w = tarzan::worldValues();
        if (w.tarzanStage != lastStage_) {
            lastStage_ = w.tarzanStage;
            stages_ += (stages_.empty() ? "" : " ") + std::to_string(lastStage_) + "@" +
                       std::to_string(frame);
            run_.keep("stages", stages_);
        }
        if (w.missionLogged && !done_) {
            keepRecord(game, w);
            done_ = true;
            wasRunning_ = false;
            return;
        }
        if (frame % 400 == 0) {
            traceHand(game, w, frame);
        }
        if (mouseDown_) {
            run_.sendMouseLeft(false);
            mouseDown_ = false;
        }
        if (aimDown_ && (w.handFlying[0] != 0 || !game.keyState.held(KeyState::R))) {
            run_.sendKey(false, SDLK_r, 'r');
            aimDown_ = false;
        }
        if (w.goalReached || w.handFlying[0] != 0 || spaceDown_) {
            return;
        }
        const int hold = w.handHold[0] >= 0 ? w.handHold[0] : kEspooBar;
        const int goal = route_.goal(w, hold);
        if (goal == kEspooWait) {
            return;
        }
        if (route_.aimed && route_.aimed(w, hold)) {
            aim(game, w, goal);
            return;
        }
        EspooPath path;
        std::function<bool(const EspooPath&, double)> accept = nullptr;
        if (route_.accept) {
            accept = [this, goal](const EspooPath& p, double kept) {
                return route_.accept(goal, p, kept);
            };
        }
        const bool release = pilot_.letGo(game, goal, route_.netFirst, &path, accept);
        if (frame % 200 == 0) {
            trace_ += " [" + std::to_string(w.handHold[0]) + ":" + std::to_string(goal) + ":" +
                      std::to_string(static_cast<int>(path.end)) + ":" + std::to_string(path.ring) +
                      ":" + std::to_string(static_cast<int>(path.x)) + "," +
                      std::to_string(static_cast<int>(path.y)) + "]";
            run_.keep("trace", trace_);
        }
        if (release) {
            run_.sendKey(true, SDLK_SPACE, ' ');
            spaceDown_ = true;
        }
    }

private:
    // The goal ring clicked as the target (at its place on the screen), then R held.
    void aim(Zelvane& game, const tarzan::WorldValues& w, int goal) {
        if (w.selectedRing != goal) {
            const std::size_t m = static_cast<std::size_t>(goal);
            espooPressAt(run_, game, w.massX[m], w.massY[m]);
            mouseDown_ = true;
        } else if (!aimDown_) {
            run_.sendKey(true, SDLK_r, 'r');
            aimDown_ = true;
        }
    }

    // The milestone record after the M entry: success count, stored mask, earned mask, whether
    // the best score is the run's, whether the run scored.
    void keepRecord(Zelvane& game, const tarzan::WorldValues& w) {
        const int level = w.tarzanLevel;
        std::ostringstream seen;
        seen << game.mileStone
                    .getMilestones()[static_cast<std::size_t>(tarzan::successEvent(level))]
                    .achieved
             << " " << game.mileStone.getLocIScore(tarzan::tokenMaskScore(level)) << " "
             << (w.tokenBadge ? w.tokenBadge->earnedMask : -1) << " "
             << (game.mileStone.getLocDScore(level) == w.tarzanScore) << " "
             << (w.tarzanScore > 0.0);
        run_.keep("record", seen.str());
    }

    void traceHand(Zelvane& game, const tarzan::WorldValues& w, int frame) {
        const TTMass& hand = game.crafts[0]->masses[0];
        std::ostringstream line;
        line << " {" << frame << " h" << w.handHold[0] << " f" << int(w.handFlying[0]) << " "
             << hand.x << "," << hand.y << " v" << hand.vx << "," << hand.vy << " s" << w.ring2State
             << "," << w.ring3State << "," << w.bungeeState << "," << w.ring4State << ","
             << w.ring5State << "}";
        trace_ += line.str();
        run_.keep("trace", trace_);
    }

    ScriptedRun& run_;
    EspooRoute route_;
    EspooRoutePilot pilot_;
    bool spaceDown_ = false, mouseDown_ = false, aimDown_ = false, done_ = false;
    bool wasRunning_ = false;
    int lastStage_ = -2, crashes_ = 0;
    std::string stages_, trace_;
};

} // namespace zeltest
