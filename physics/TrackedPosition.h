#pragma once

#include <array>

struct PilotItfBlock;

// A point that moves along a straight line under a second-order servo driven by one command real
// of the pilot block: s'' = -stiffness (s - u) - damping s', with u the clamped command. The
// point is (originX + gainX s, originY + gainY s); without a trajectory it runs along the
// diagonal x = y. The carts worlds pull their carts with a spring whose other end is such a point.
//
// Like a mass it keeps state slot 0 (s, sDot), the stage slot and derivative slots k1..k4; the
// step integrates it only while it is dynamic, so a tracker that was never set up stays put.
struct TrackedPosition {
    struct Rate {
        double sDot = 0.0;
        double sDDot = 0.0;
    };

    // Takes the command u from the pilot block (held to [-1, 1], or [0, 1] when one-sided); a
    // tracker that was never set up reads nothing.
    void takeCommand(const PilotItfBlock& pilot);
    // Derivative slot k (0..3) from state slot 0 or the stage slot (slot 1).
    void calcDerivatives(int slot, int kIdx);
    // The tracked point, and its velocity, from state slot 0.
    void getPosition(double& px, double& py) const;
    void getState(double& px, double& py, double& pvx, double& pvy) const;

    double s = 0.0;
    double sDot = 0.0;
    double sStage = 0.0;
    double sDotStage = 0.0;
    std::array<Rate, 4> k{};
    bool dynamic = false;
    double u = 0.0;
    double stiffness = 0.0;
    double damping = 0.0;
    int channel = -1; // command real; -1 until set up
    bool oneSided = false;
    bool hasTrajectory = false;
    double originX = 0.0;
    double originY = 0.0;
    double gainX = 1.0;
    double gainY = 1.0;
};
