#pragma once

// A closed-loop pilot for any Espoo challenge: from the hand's present state it flies the hand's
// free path ahead (gravity 4, less the balloon's lift) against the game's own boundary chains, the
// rings' catch circles, the slide bar and the finish net, and says what the path meets first. A
// script presses Space while the hand holds something and the path meets the goal of its route.
//
// Also the seeded world file and the shipped default parse file of the scripted runs.

#include "game/Zelvane.h"
#include "physics/BoundaryDef.h"
#include "physics/Catcher.h"
#include "physics/PilotItfBlock.h"
#include "physics/TinkerToy.h"
#include "support/ScriptedRun.h"
#include "toolkit/Wave.h"
#include "worlds/wTarzan.h"
#include "worlds/wTarzanRun.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace zeltest {

// What a free path meets first.
struct EspooPath {
    enum End { None, Ring, Bar, Net, Crash } end = None;
    int ring = 0;      // the ring caught
    double time = 0.0; // when
    double x = 0.0, y = 0.0;
    double tangential = 0.0; // at a ring: the speed across the line to its centre
    bool clockwise = false;  // at a ring: the catch turns the hand clockwise about it
    double vx = 0.0;         // at the end
};

// The hand's free path from (x, y, vx, vy) with the balloon at `lift` (0 to 1 of its weight),
// in steps of h for at most `seconds`. The wall margin keeps the path this far clear of the
// rock; a ring counts when the path enters its catch circle on a line of flight passing within
// r - inset of its centre.
inline EspooPath espooFreePath(Zelvane& game, double x, double y, double vx, double vy, double lift,
                               double margin = 0.3, double inset = 0.6, double seconds = 8.0,
                               double h = 0.005) {
    const tarzan::WorldValues& w = tarzan::worldValues();
    const double g = tarzan::kGravity * (1.0 - lift);
    std::vector<unsigned char> inside(w.ringInside[0]);
    std::vector<double> barSide(w.barPrevSide);
    std::vector<double> netSide(w.netPrevSide);
    std::vector<unsigned char> netSpan(w.netInSpan);
    const bool zapper = w.tarzanLevel == 10 && !w.waves.empty() && w.waves[0]->shown;
    EspooPath path;
    for (double t = 0.0; t < seconds; t += h) {
        x += vx * h;
        y += vy * h - 0.5 * g * h * h;
        vy -= g * h;
        path.time = t;
        path.x = x;
        path.y = y;
        path.vx = vx;
        for (auto& chain : game.boundary.chains) {
            int flags = 0;
            if (chain.active && !chain.checkCircle(x, y, tarzan::kHandRadius + margin, flags)) {
                path.end = EspooPath::Crash;
                return path;
            }
        }
        if (zapper && std::fabs(y) < 8.5 && x > 112.0) {
            path.end = EspooPath::Crash;
            return path;
        }
        for (int j = 1; j < w.massCount; ++j) {
            const std::size_t m = static_cast<std::size_t>(j);
            if (w.massCatchable[m] == 0) {
                continue;
            }
            const double dx = x - w.massX[m], dy = y - w.massY[m];
            const double d = std::sqrt(dx * dx + dy * dy);
            const double r = std::sqrt(w.ringCatchRadiusSq[m]);
            if (d >= r) {
                inside[m] = 0;
            } else if (inside[m] == 0) {
                // The catch is at the circle; a path that only grazes it is a near miss. The
                // line of flight must pass within `inset` of the circle's depth.
                const double across = std::fabs(dx * vy - dy * vx);
                const double speed = std::hypot(vx, vy);
                if (across < (r - inset) * speed) {
                    path.end = EspooPath::Ring;
                    path.ring = j;
                    path.tangential = across / d;
                    path.clockwise = dx * vy - dy * vx < 0.0;
                    return path;
                }
                // Entering at the edge only: a near miss counts as nothing good.
                path.end = EspooPath::None;
                return path;
            }
        }
        for (int k = 0; k < w.barCount; ++k) {
            const std::size_t b = static_cast<std::size_t>(k);
            if (tarzan::barCrossing(x, y, w.barStartX[b], w.barStartY[b], w.barDirX[b],
                                    w.barDirY[b], barSide[b])) {
                path.end = EspooPath::Bar;
                return path;
            }
        }
        for (int n = 0; n < w.netCount; ++n) {
            const std::size_t k = static_cast<std::size_t>(n);
            const Catcher& net = *w.nets[k];
            const double along = net.alongX * x + net.alongY * y + net.alongOffset;
            const double side = net.acrossX * x + net.acrossY * y + net.acrossOffset;
            const bool wasIn = netSpan[k] != 0;
            const double before = netSide[k];
            if (tarzan::netCrossing(net.initialised, along, side, netSide[k], netSpan[k])) {
                path.end = along > 0.1 && along < 0.9 && wasIn && before * side < 0.0
                               ? EspooPath::Net
                               : EspooPath::None;
                return path;
            }
        }
    }
    return path;
}

// The same from the hand of the running game.
inline EspooPath espooHandPath(Zelvane& game, double margin = 0.3, double inset = 0.6) {
    const TTMass& hand = game.crafts[0]->masses[0];
    const tarzan::WorldValues& w = tarzan::worldValues();
    const double lift =
        w.handBalloon[0] != 0 ? game.pilotItf.blocks[0].commands[tarzan::kBuoyancyReal] : 0.0;
    return espooFreePath(game, hand.x, hand.y, hand.vx, hand.vy, lift, margin, inset);
}

// Presses the mouse's left button at the world point (x, y) as the window shows it: the click
// that puts the aimed release's cross-hair there (let the button go in a later frame).
inline void espooPressAt(ScriptedRun& run, const Zelvane& game, double x, double y) {
    run.sendMouseMove(static_cast<int>(std::lround(game.view.screenX(x))),
                      static_cast<int>(std::lround(game.view.screenY(y))));
    run.sendMouseLeft(true);
}

// The goals of a route: a ring (1 and up), the net or the bar.
constexpr int kEspooNet = 0;
constexpr int kEspooBar = -1;

// The release rule of a closed-loop script for one hold at a time. The net: a path into it is
// taken at once. A ring is caught at its best: each span of `learn` seconds on a hold learns the
// most the catch could keep (half the square of the speed along the circle, plus g times the
// height), and in the next span the script lets go when a path keeps nearly as much. The bar:
// a path that crosses it moving right.
class EspooRoutePilot {
public:
    // `inset`: how far inside a ring's catch circle a path must pass to count (espooFreePath).
    explicit EspooRoutePilot(double learn = 4.0, double inset = 0.6)
        : learn_(learn), inset_(inset) {}

    // Whether to let go now, holding what the hand holds, toward `goal`; a path into the net is
    // also taken from any hold when netFirst is set. `path` receives the path looked at.
    // A ring catch that `accept` (when given) turns down does not count as meeting the ring.
    bool letGo(Zelvane& game, int goal, bool netFirst, EspooPath* seen = nullptr,
               const std::function<bool(const EspooPath&, double kept)>& accept = nullptr) {
        const tarzan::WorldValues& w = tarzan::worldValues();
        const EspooPath path = espooHandPath(game, 0.3, inset_);
        if (seen != nullptr) {
            *seen = path;
        }
        const double kept = 0.5 * path.tangential * path.tangential + tarzan::kGravity * path.y;
        const bool meets = goal == kEspooNet   ? path.end == EspooPath::Net
                           : goal == kEspooBar ? path.end == EspooPath::Bar && path.vx > 0.0
                                               : path.end == EspooPath::Ring && path.ring == goal &&
                                                     (!accept || accept(path, kept));
        const double t = game.playClock.playTime;
        if (w.handHold[0] != hold_ || goal != goal_) {
            hold_ = w.handHold[0];
            goal_ = goal;
            windowStart_ = t;
            best_ = bestBefore_ = kNone;
        }
        if (t - windowStart_ > learn_) {
            bestBefore_ = best_;
            best_ = kNone;
            windowStart_ = t;
        }
        if (meets && goal > 0) {
            best_ = std::max(best_, kept);
        }
        const bool toNet = path.end == EspooPath::Net && (goal == kEspooNet || netFirst);
        const bool toGoal =
            meets && (goal <= 0 || (bestBefore_ > kNone && kept >= bestBefore_ - 0.5));
        return toNet || toGoal;
    }

private:
    static constexpr double kNone = -2e9;
    double learn_, inset_;
    int hold_ = -99, goal_ = -99;
    double windowStart_ = 0.0, best_ = kNone, bestBefore_ = kNone;
};

// The shipped default parse file.
inline std::string espooShippedDefault() {
    std::ifstream in(std::string(ZEL_PROGRAM_DIR) + "/parseDefaults/espoo.txt");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A student's parse file: the shipped one with the guide parabola flattened by the balloon's
// lift (B, 0 to 1 of the hand's weight), so a full balloon's guide is the straight path.
inline std::string espooBalloonParse() {
    std::string text = espooShippedDefault();
    const std::string from = "pblaCoeff00:";
    text.erase(text.find(from));
    return text + "pblaCoeff00:yNow-vyNow*xNow/vxNow-g*(1-B)*xNow^2/(2*vxNow^2)\n"
                  "pblaCoeff01:vyNow/vxNow+g*(1-B)*xNow/vxNow^2\n"
                  "pblaCoeff02:-g*(1-B)/(2*vxNow^2)\n";
}

// An Espoo world file of an earlier visit: the levels whose success was achieved, the stored
// event level (integer score 0), and token masks (integer score, mask).
inline std::vector<std::string> espooWorldRecord(const std::string& user,
                                                 const std::set<int>& levelsDone, int level,
                                                 const std::vector<std::pair<int, int>>& masks) {
    std::vector<std::string> lines = {user,
                                      "locNPlay:1",
                                      "locPlayTimeTag: 0",
                                      "locParseTimeTag:0",
                                      "locPrevParseTimeTag:0",
                                      "locLastSurvey:0",
                                      "nLocMS:27"};
    const std::vector<std::string> names = tarzan::eventNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool done = i >= 2 && levelsDone.count(static_cast<int>(i) - 1) != 0;
        lines.push_back("locDescr:" + std::to_string(i) + ":" + names[i]);
        lines.push_back(std::string("locNAchieved:") + (done ? "1" : "0"));
        lines.push_back("locNSvy:0");
        lines.push_back("locSvyTime:0");
    }
    lines.push_back("nLocDScore:26");
    for (int i = 0; i < 26; ++i) {
        lines.push_back("val:0");
    }
    std::vector<int> scores(27, 0);
    scores[0] = level;
    for (const auto& [score, mask] : masks) {
        scores[static_cast<std::size_t>(score)] = mask;
    }
    lines.push_back("nLocIScore:27");
    for (const int value : scores) {
        lines.push_back("val:" + std::to_string(value));
    }
    return lines;
}

} // namespace zeltest
