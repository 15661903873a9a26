#pragma once

// The closed-loop pilot of Espoo's first challenge ("1. Ahchoo"): the hand is let go when the
// projectile path from its present state (gravity 4) crosses the finish net's span before it meets
// the floor (y -2.5), the tower (x 17.5 to 19.5 up to y 8) or the right-hand wall (x 38.6) of the
// level's boundary.

#include "physics/Catcher.h"

namespace zeltest {

inline bool espooPathReachesTheNet(double x, double y, double vx, double vy, const Catcher& net) {
    const double radius = 0.8, step = 0.002, gravity = 4.0;
    double prevSide = net.acrossX * x + net.acrossY * y + net.acrossOffset;
    for (int i = 0; i < 5000; ++i) {
        x += vx * step;
        vy -= gravity * step;
        y += vy * step;
        if (y - radius < -2.5 || x + radius > 38.6 ||
            (x + radius > 17.5 && x - radius < 19.5 && y - radius < 8.0)) {
            return false;
        }
        const double along = net.alongX * x + net.alongY * y + net.alongOffset;
        const double side = net.acrossX * x + net.acrossY * y + net.acrossOffset;
        if (along > 0.05 && along < 0.95 && side * prevSide < 0.0) {
            return true;
        }
        prevSide = side;
    }
    return false;
}

} // namespace zeltest
