#pragma once

// A pilot for the turning wheel (world 15) on a generic game pad (zeltest::FakePad), flying the
// default parse file's right stick: stick x times 140 N pushes along x, stick y along y. It holds
// the hub mass on moving waypoints in the world's frame (a step from one point to the
// next, followed by a spring and damper on the error with the step's own acceleration fed
// forward), and times its dives through the turning hub wall so that the hub mass crosses the
// wall while a gap passes over it. The orbs come to it: it waits on their circle for them.
//
// The course: wait above the wheel, dive in at the top, pop the first orb that comes by, touch
// the middle, pop the second; dive out, let the wheel turn the ring's half under it, dive in
// again and pop both orbs; go down through the middle below the barriers' line, dive out at the
// bottom and fly round the ring into the exit corridor and out past its end.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/FakeJoysticks.h"
#include "worlds/wSpiro.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace zeltest {

class SpiroPilot {
public:
    static constexpr int kRightX = 2; // the pad's raw axes; the right stick's y reads up negative
    static constexpr int kRightY = 3;
    static constexpr double kPi = std::numbers::pi;
    static constexpr double kDive = 7.0; // seconds of a dive between radius 66 and radius 30
    // Where in a dive the hub mass crosses the middle of the hub wall (radius 56.25): the step
    // has gone 0.27 of the way at 0.372 of its time.
    static constexpr double kInwardLead = 0.372 * kDive;
    static constexpr double kOutwardLead = (1.0 - 0.372) * kDive;

    int phase = 0;
    bool stayInHub = false; // stop after the first two orbs (for a run that ends inside)
    // A route of its own in place of the course: points and the seconds to reach each.
    struct Waypoint {
        double x;
        double y;
        double seconds;
    };
    std::vector<Waypoint> route;

    static std::int16_t raw(double value) {
        return static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0));
    }

    // Once a frame while the world runs: the next step of the course and the stick.
    void fly(Zelvane& game, FakePad& pad) {
        if (game.currentWorld != spiro::kWorld || !game.worldLive || game.crafts == nullptr ||
            game.worldState != 2) {
            pad.axes[kRightX] = 0;
            pad.axes[kRightY] = 0;
            return;
        }
        const spiro::WorldValues& w = spiro::worldValues();
        const spiro::Mission& m = w.mission;
        const double t = game.playClock.playTime;
        const double wheel = game.playClock.rotators[spiro::kWheelRotator].angle;
        if (!started_) {
            started_ = true;
            holdX_ = spiro::kStartX;
            holdY_ = spiro::kStartY;
            from_ = {holdX_, holdY_, holdX_, holdY_, t, 0.0};
        }
        const double cx = spiro::kCentreX;
        const double cy = spiro::kCentreY;
        if (!route.empty()) {
            if (done(t) && static_cast<std::size_t>(phase) < route.size()) {
                const Waypoint& next = route[static_cast<std::size_t>(phase)];
                moveTo(next.x, next.y, t, next.seconds);
                ++phase;
            }
            steer(game, pad, t);
            return;
        }
        switch (phase) {
        case 0: // above the wheel, until a gap will pass over the top at the dive's crossing
            if (gapDue(wheel, kInwardLead)) {
                moveTo(cx, cy + 30.0, t, kDive);
                phase = 1;
            }
            break;
        case 1: // at the top of the orbs' circle: the first orb comes by
            if (m.stage == 0 && m.orbA != m.orbB && done(t)) {
                moveTo(cx, cy + 13.0, t, 3.5);
                phase = 2;
            }
            break;
        case 2: // through the middle and back for the second
            if (done(t)) {
                moveTo(cx, cy + 30.0, t, 3.5);
                phase = 3;
            }
            break;
        case 3:
            if (m.stage == 1 && !stayInHub && gapDue(wheel, kOutwardLead)) {
                moveTo(cx, cy + 66.0, t, kDive);
                phase = 4;
            }
            break;
        case 4: // out on the ring while the wheel turns its other half under the craft
            if (m.stage == 2 && done(t) && gapDue(wheel, kInwardLead)) {
                moveTo(cx, cy + 30.0, t, kDive);
                phase = 5;
            }
            break;
        case 5: // both orbs again
            if (m.stage == 3 && done(t)) {
                moveTo(cx, cy - 30.0, t, 8.0);
                phase = 6;
            }
            break;
        case 6: // below the barriers' line: out at the bottom
            if (done(t) && gapDue(wheel, kOutwardLead)) {
                moveTo(cx, cy - 66.0, t, kDive);
                phase = 7;
            }
            break;
        case 7:
            if (done(t)) {
                moveTo(106.9, 19.2, t, 5.0);
                phase = 8;
            }
            break;
        case 8:
            if (done(t)) {
                moveTo(115.0, 11.5, t, 3.0);
                phase = 9;
            }
            break;
        case 9:
            if (done(t)) {
                moveTo(178.0, 11.5, t, 12.0);
                phase = 10;
            }
            break;
        default:
            break;
        }
        steer(game, pad, t);
    }

private:
    struct Segment {
        double x0, y0, x1, y1, t0, length;
    };

    // True on the frame at which the spoke line, at the wheel's rate, will be upright (a gap
    // over the top and the bottom) `lead` seconds from now.
    bool gapDue(double wheel, double lead) {
        const double at = std::fmod(wheel + spiro::kOmega * lead - kPi / 2.0 + 4.0 * kPi, kPi);
        const bool crossed = havePhase_ && at < lastPhase_;
        lastPhase_ = at;
        havePhase_ = true;
        if (crossed) {
            havePhase_ = false;
        }
        return crossed;
    }
    bool done(double t) const { return t >= from_.t0 + from_.length; }
    void moveTo(double x, double y, double t, double length) {
        from_ = {holdX_, holdY_, x, y, t, length};
        holdX_ = x;
        holdY_ = y;
        havePhase_ = false;
    }

    void steer(Zelvane& game, FakePad& pad, double t) {
        const Segment& s = from_;
        double u = s.length > 0.0 ? (t - s.t0) / s.length : 1.0;
        u = std::clamp(u, 0.0, 1.0);
        // A step whose acceleration starts and ends at 0 (10u^3 - 15u^4 + 6u^5): a thrust that
        // jumped at a waypoint would add to the slosh.
        const double along = u * u * u * (10.0 - 15.0 * u + 6.0 * u * u);
        const bool moving = s.length > 0.0 && u < 1.0;
        const double rate = moving ? 30.0 * u * u * (1.0 - u) * (1.0 - u) / s.length : 0.0;
        const double turn =
            moving ? 60.0 * u * (1.0 - u) * (1.0 - 2.0 * u) / (s.length * s.length) : 0.0;
        const double dx = s.x1 - s.x0;
        const double dy = s.y1 - s.y0;
        // The centre of mass (where the hub mass sits in the symmetric craft) moves smoothly;
        // the hub mass itself shakes a little with the balloons' wobble.
        MassMotion cg;
        game.crafts[0]->getCGDat(0, cg.x, cg.y, cg.vx, cg.vy, cg.ax, cg.ay);
        const double ex = s.x0 + dx * along - cg.x;
        const double ey = s.y0 + dy * along - cg.y;
        const double evx = dx * rate - cg.vx;
        const double evy = dy * rate - cg.vy;
        double ax = dx * turn + kSpring * ex + kDamper * evx;
        double ay = dy * turn + kSpring * ey + kDamper * evy;
        // A popped balloon's lift is made up by the thrusters.
        const double* commands = game.pilotItf.blocks[0].commands;
        double lost = 0.0;
        for (int b = 0; b < 4; ++b) {
            lost += 10.0 * (1.0 - std::clamp(commands[spiro::kBalloonFirst + b], 0.0, 1.0));
        }
        ay += lost / spiro::kCraftMass;
        const double scale = spiro::kCraftMass / spiro::kMaxThrust;
        pad.axes[kRightX] = raw(beyondDeadZone(ax * scale, onX_));
        pad.axes[kRightY] = raw(-beyondDeadZone(ay * scale, onY_));
    }

    // The stick's dead zone (0.08) turns a small push into none; a push that flickers across it
    // changes the thrust level by 0.08 each time, and the slosh adds up its squares. So an axis
    // starts pushing only at 0.1, stops only below 0.05, and pushes at least 0.085 between.
    static double beyondDeadZone(double wanted, bool& on) {
        const double size = std::fabs(wanted);
        on = on ? size >= 0.05 : size >= 0.1;
        return on ? std::copysign(std::max(size, 0.085), wanted) : 0.0;
    }

    static constexpr double kSpring = 1.5;
    static constexpr double kDamper = 2.2;
    bool started_ = false;
    double holdX_ = 0.0;
    double holdY_ = 0.0;
    Segment from_{};
    double lastPhase_ = 0.0;
    bool onX_ = false;
    bool onY_ = false;
    bool havePhase_ = false;
};

} // namespace zeltest
