/*
 * Turns a pilot command into a servo target and the acceleration towards it; TinkerToy::step takes
 * the command before the first derivative pass, so u stays constant through the Runge-Kutta
 * stages.
 */
#include "physics/TrackedPosition.h"

#include "physics/PhysicsConstants.h"
#include "physics/PilotItfBlock.h"

#include <algorithm>

void TrackedPosition::takeCommand(const PilotItfBlock& pilot) {
    if (!dynamic || channel < 0 || channel >= physics::commandChannels) {
        return;
    }
    u = std::clamp(pilot.commands[channel], oneSided ? 0.0 : -1.0, 1.0);
}

void TrackedPosition::calcDerivatives(int slot, int kIdx) {
    if (kIdx < 0 || kIdx > 3) {
        return;
    }
    const double sNow = slot == 0 ? s : sStage;
    const double sDotNow = slot == 0 ? sDot : sDotStage;
    Rate& rate = k[static_cast<std::size_t>(kIdx)];
    rate.sDot = sDotNow;
    // At rest with stiffness 4, s = 0 and u = 0.5 this gives 2, towards the target.
    rate.sDDot = -stiffness * (sNow - u) - damping * sDotNow;
}

void TrackedPosition::getPosition(double& px, double& py) const {
    px = originX + gainX * s;
    py = originY + gainY * s;
}

void TrackedPosition::getState(double& px, double& py, double& pvx, double& pvy) const {
    getPosition(px, py);
    // The origin drops out of the derivative.
    pvx = gainX * sDot;
    pvy = gainY * sDot;
}
