#pragma once

// A pilot for the practice circle (world 6) on a generic game pad (zeltest::FakePad): pushes
// the craft (2 kg, 5 N a channel) toward the circle of radius 5 m about (10, 7.5) and along it
// anticlockwise at a speed (2 m/s unless told). The wanted acceleration has a radial part (spring
// and damper on the radius error, plus the centripetal pull) and a tangential one (toward the
// speed, stiff enough that the sticks' dead zone leaves less than 0.1 m/s); the sticks give it
// along x and y (auxiliary x, right stick y), or, in polar mode, along the outward radius (right
// stick up) and the clockwise tangent (auxiliary x to the right).
#include "physics/TTMass.h"
#include "support/FakeJoysticks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zeltest {

struct CirclePilot {
    static constexpr double kMass = 2.0;
    static constexpr double kThrust = 5.0;
    static constexpr double kSpeed = 2.0;
    static constexpr int kAuxX = FakePad::kAuxX;
    static constexpr int kRightY = FakePad::kRightY;

    static void steer(FakePad& pad, const TTMass& m, bool polar, double speed = kSpeed) {
        const double dx = m.x - 10.0;
        const double dy = m.y - 7.5;
        const double r = std::hypot(dx, dy);
        const double cx = dx / r;
        const double cy = dy / r;
        const double vr = m.vx * cx + m.vy * cy;
        const double vt = -m.vx * cy + m.vy * cx;
        const double radial = -2.0 * (r - 5.0) - 2.5 * vr - vt * vt / r;
        const double tangential = 3.0 * (speed - vt);
        double inRadial = kMass * radial / kThrust;
        double inTangential = kMass * tangential / kThrust;
        const double length = std::hypot(inRadial, inTangential);
        if (length > 1.0) {
            inRadial /= length;
            inTangential /= length;
        }
        if (polar) {
            pad.axes[kRightY] = FakePad::reading(-inRadial);
            pad.axes[kAuxX] = FakePad::reading(-inTangential);
        } else {
            pad.axes[kAuxX] = FakePad::reading(inRadial * cx - inTangential * cy);
            pad.axes[kRightY] = FakePad::reading(-(inRadial * cy + inTangential * cx));
        }
    }
};

} // namespace zeltest
