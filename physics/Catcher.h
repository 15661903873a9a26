#pragma once

#include "physics/PhysicsConstants.h"

#include <string>

class TinkerToy;

// An arrestor of a world: two fixed anchor points and two springs of a craft that, when the
// world lets it catch, both take hold of one mass of the craft; the world reads the energy
// stored in the stretched springs. The world keeps the catchers, sets their anchors and spring
// data, initialises them with the craft and two spring indices each, and decides when and which
// mass is caught.
//
// For a point p, u(p) = along . p + alongOffset is the share of the way from anchor 1 to
// anchor 2 of p's projection on the line between them, and v(p) = across . p + acrossOffset its
// offset from that line (positive to its left) in units of the anchors' distance.
class Catcher {
public:
    void setEndPoints(double x1, double y1, double x2, double y2);
    // The springs' picture (a resource id), stiffness and damping (stored as absolute values).
    void setSpringInfo(const std::string& imageId, int pixelLength, int pixelWidth, bool inFront,
                       double stiffness, double damping, double widthMetres);
    // Needs the end points and the spring data first, and two different spring indices of 0 or
    // more; gives both springs their picture.
    void initialize(int spring1, int spring2, TinkerToy* craft);
    // Attaches both springs from their anchors to mass m at its present distance, with a
    // compression bumper when bumperLength > 0.
    void update(int m, double bumperLength, double bumperStiffness);
    // The energy (J) of those of the two springs that are stretched.
    double getStretchEnergy() const;

    bool initialised = false;
    bool endPointsSet = false;
    bool springInfoSet = false;
    bool engaged = false;
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    double alongX = 0.0;
    double alongY = 0.0;
    double alongOffset = 0.0;
    double acrossX = 0.0;
    double acrossY = 0.0;
    double acrossOffset = 0.0;
    double stiffness = physics::catcherStiffness; // N/m
    double damping = 0.0;                         // N s/m
    double widthMetres = 0.0;
    std::string imageId;
    int pixelLength = 0;
    int pixelWidth = 0;
    bool inFront = true;
    TinkerToy* craft = nullptr;
    int spring1 = -1; // runs from anchor 1
    int spring2 = -1; // runs from anchor 2
};
