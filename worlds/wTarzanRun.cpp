// Espoo's frame: the running step with the release-time search, the equation step and its
// releases, the catches, the finish net, the score and the mission record.

#include "worlds/wTarzanRun.h"

#include "equations/SimpleItf.h"
#include "physics/PilotItfBlock.h"
#include "physics/TinkerToy.h"

#include <cmath>

namespace tarzan {

// ---- Catches ----

bool ringCatch(double dx, double dy, double catchBox, double radiusSq, int kind,
               unsigned char& inside) {
    const double box = 1.1 * catchBox;
    if (!(std::fabs(dx) < box && std::fabs(dy) < box)) {
        return false;
    }
    const double d2 = dx * dx + dy * dy;
    if (kind > 0) {
        if (d2 <= radiusSq) {
            inside = 1;
            return false;
        }
        if (inside != 0) {
            inside = 0;
            return true;
        }
        return false;
    }
    if (kind < 0) {
        if (d2 >= radiusSq) {
            inside = 0;
            return false;
        }
        if (inside == 0) {
            inside = 1;
            return true;
        }
    }
    return false;
}

bool barCrossing(double x, double y, double startX, double startY, double dirX, double dirY,
                 double& prevSide) {
    const double px = x - startX;
    const double py = y - startY;
    const double along = px * dirX + py * dirY;
    if (along <= 0.0 || along >= 1.0) {
        prevSide = kNoSide;
        return false;
    }
    const double side = py * dirX - px * dirY;
    const bool crossed = prevSide > -9999.0 && prevSide * side <= 0.0;
    prevSide = side;
    return crossed;
}

// ---- Releases ----

bool directionCondition(Direction d, double vx, double vy, double prevVx, double prevVy) {
    switch (d) {
    case Up:
        return vy > 0.0 && prevVx * vx < 0.0;
    case Down:
        return vy < 0.0 && prevVx * vx < 0.0;
    case Left:
        return vx < 0.0 && prevVy * vy < 0.0;
    case Right:
        return vx > 0.0 && prevVy * vy < 0.0;
    }
    return false;
}

bool stepDirection(bool asked, bool& armed, bool condition) {
    if (!asked) {
        armed = false;
        return false;
    }
    if (!armed) {
        armed = true;
        return false;
    }
    return condition;
}

int directionReleases(DirectionControls& c, bool holding, double vx, double vy, double prevVx,
                      double prevVy) {
    int released = -1;
    for (int d = 0; d < 4 && holding && released < 0; ++d) {
        const std::size_t i = static_cast<std::size_t>(d);
        const bool asked = c.keyHeld[i] || (c.padBit[i] && !c.padLatch[i]);
        const bool condition =
            directionCondition(static_cast<Direction>(d), vx, vy, prevVx, prevVy);
        if (stepDirection(asked, c.armed[i], condition)) {
            released = d;
            c.padLatch[i] = true;
            c.keyHeld[i] = false;
            c.arrowDown[i] = false;
        }
    }
    for (std::size_t i = 0; i < 4; ++i) {
        if (!c.padBit[i]) {
            c.padLatch[i] = false;
        }
    }
    return released;
}

bool directionWouldRelease(const DirectionControls& c, double vx, double vy, double prevVx,
                           double prevVy) {
    for (int d = 0; d < 4; ++d) {
        const std::size_t i = static_cast<std::size_t>(d);
        if ((c.keyHeld[i] || c.padBit[i]) && c.armed[i] &&
            directionCondition(static_cast<Direction>(d), vx, vy, prevVx, prevVy)) {
            return true;
        }
    }
    return false;
}

bool aimCrossed(double aimDiff, double aimPrev, bool aimValid) {
    return aimValid && std::fabs(aimDiff - aimPrev) < kAimJumpLimit && aimDiff * aimPrev < 0.0;
}

// ---- The finish net ----

bool netCrossing(bool ready, double along, double side, double& prevSide, unsigned char& inSpan) {
    if (!ready || along < 0.0 || along > 1.0) {
        inSpan = 0;
        return false;
    }
    const bool crossed = inSpan != 0 && side * prevSide < 0.0;
    prevSide = side;
    inSpan = 1;
    return crossed;
}

// ---- Energy ----

double energyPerMass(double y, double vx, double vy, double refHeight, double gravity) {
    return 0.5 * (vx * vx + vy * vy) + (y - refHeight) * gravity;
}

bool energyTick(bool refTaken, double energyStart, double energyNow, double& tick) {
    if (!refTaken || energyStart == 0.0) {
        return false;
    }
    tick = energyNow / energyStart;
    return true;
}

// ---- The equation values ----

std::array<double, kProjectileValues> projectileValues(double x, double y, double vx, double vy) {
    return {x, y, vx, vy, x, x, x, y, y, y, vx, vx, vx, vy, vy, vy};
}

std::array<double, kPendulumValues> pendulumValues(double x, double y, double vx, double vy,
                                                   double xB, double yB) {
    const double dx = x - xB;
    const double dy = y - yB;
    const double r = std::sqrt(dx * dx + dy * dy);
    const double theta = std::atan2(dy, dx);
    const double thetaDot = (dx * vy - dy * vx) / (r * r);
    return {xB, yB, r, theta, thetaDot, xB, xB, yB, yB, r, theta, thetaDot, thetaDot};
}

void pointItfValues(SimpleVarVals& values, double* context, std::array<double, 2>& b,
                    double buoyancyCommand) {
    b = {buoyancyCommand, buoyancyCommand};
    values.ctxVals = context;
    values.funcVals = b.data();
    values.pblaVals = b.data();
    values.dispVals = b.data();
    values.inpVals = nullptr;
    values.trigVals = nullptr;
}

// ---- Words, songs and tokens ----

const char* levelSong(int level) {
    switch (level) {
    case 1:
    case 3:
    case 9:
        return "PixieA";
    case 2:
    case 8:
    case 10:
        return "PixieB";
    case 4:
    case 6:
        return "PixieC";
    case 5:
    case 7:
        return "PixieD";
    default:
        return "";
    }
}

const char* crashCry(double r) {
    if (r < 0.25) {
        return "Ouch!";
    }
    if (r < 0.5) {
        return "Ooof!";
    }
    if (r < 0.75) {
        return "Yeow!";
    }
    return "Yikes!";
}

const char* cheerWord(double u) {
    static const char* const words[] = {"Hooray!", "Bravo!", "Wahoo!", "Whoopee!", "Yippee!"};
    // k = the integer part of 1 + 5u, 1 to 5; a u of 1 or more (never drawn) keeps the last.
    int k = static_cast<int>(1.0 + 5.0 * u);
    k = k < 1 ? 1 : (k > 5 ? 5 : k);
    return words[k - 1];
}

int tokensInMask(int mask) {
    int n = 0;
    for (int j = 0; j < 8; ++j) {
        n += (mask & (1 << j)) != 0 ? 1 : 0;
    }
    return n;
}

LevelLogic& levelLogic() {
    static LevelLogic hooks;
    return hooks;
}

} // namespace tarzan
