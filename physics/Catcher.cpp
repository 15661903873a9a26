/*
 * Holds a craft by two springs, one anchored at each end of a line segment. setEndPoints and
 * setSpringInfo must both come before initialize, which checks them and binds the craft and its
 * two spring indices; until that succeeds, update does nothing and getStretchEnergy returns 0.
 */
#include "physics/Catcher.h"

#include "physics/TinkerToy.h"

#include <cmath>
#include <iostream>

void Catcher::setEndPoints(double newX1, double newY1, double newX2, double newY2) {
    x1 = newX1;
    y1 = newY1;
    x2 = newX2;
    y2 = newY2;
    // Dividing by the squared length makes both coordinates fractions of the segment, so the ends
    // must differ. From (1, 2) to (5, 2), the point (3, 4) gets 0.25 * 3 - 0.25 = 0.5 along and
    // 0.25 * 4 - 0.5 = 0.5 across; across is positive to the left of the direction from first end
    // to second.
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double q = dx * dx + dy * dy;
    alongX = dx / q;
    alongY = dy / q;
    alongOffset = -(dx * x1 + dy * y1) / q;
    acrossX = -dy / q;
    acrossY = dx / q;
    acrossOffset = (dy * x1 - dx * y1) / q;
    endPointsSet = true;
}

void Catcher::setSpringInfo(const std::string& newImageId, int newPixelLength, int newPixelWidth,
                            bool newInFront, double newStiffness, double newDamping,
                            double newWidthMetres) {
    imageId = newImageId;
    pixelLength = newPixelLength;
    pixelWidth = newPixelWidth;
    inFront = newInFront;
    stiffness = std::fabs(newStiffness);
    damping = std::fabs(newDamping);
    widthMetres = newWidthMetres;
    springInfoSet = true;
}

void Catcher::initialize(int newSpring1, int newSpring2, TinkerToy* newCraft) {
    if (!endPointsSet) {
        std::cout << "Catcher::initialize: End points must be set before initializing."
                  << std::endl;
        return;
    }
    if (!springInfoSet) {
        std::cout << "Catcher::initialize: Spring info must be set before initializing."
                  << std::endl;
        return;
    }
    if (newSpring1 < 0 || newSpring2 < 0 || newSpring1 == newSpring2) {
        std::cout << "Catcher::setSpringIndices:  indices out of range." << std::endl;
        return;
    }
    if (newCraft == nullptr) {
        std::cout << "Catcher::initialize: a craft must be given." << std::endl;
        return;
    }
    // The pointer is used later without another check, so the craft must outlive its use here. A
    // refused call returns before this point and leaves an earlier setup in force.
    spring1 = newSpring1;
    spring2 = newSpring2;
    craft = newCraft;
    craft->setSpringImg(spring1, imageId, pixelLength, pixelWidth, inFront, widthMetres);
    craft->setSpringImg(spring2, imageId, pixelLength, pixelWidth, inFront, widthMetres);
    initialised = true;
    engaged = false;
}

void Catcher::update(int m, double bumperLength, double bumperStiffness) {
    if (!initialised) {
        return;
    }
    craft->attachSpring(spring1, m, x1, y1, stiffness, damping);
    craft->attachSpring(spring2, m, x2, y2, stiffness, damping);
    // A length of zero or less skips the bumper calls altogether.
    if (bumperLength > 0.0) {
        craft->setSpringCompressionBumper(spring1, bumperLength, bumperStiffness);
        craft->setSpringCompressionBumper(spring2, bumperLength, bumperStiffness);
    }
    engaged = true;
}

double Catcher::getStretchEnergy() const {
    if (!initialised) {
        return 0.0;
    }
    double total = 0.0;
    for (const int s : {spring1, spring2}) {
        bool stretched = false;
        double energy = 0.0;
        craft->getSpringEnergy(s, stretched, energy);
        // A spring not reported as stretched adds nothing, whatever energy it returns.
        if (stretched) {
            total += energy;
        }
    }
    return total;
}
